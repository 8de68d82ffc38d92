#pragma once

#include <functional>
#include <string>

#include "Engine/Core/Ref.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

class Transform;

// A recipe for an object tree, set up once and instantiated as often as needed (a tile of a
// list, say). The builder receives the new root and adds components and children to it.
// A default-made template is empty.
class Template {
public:
    using Builder = std::function<void(SceneObject& root)>;

    Template() = default;
    Template(std::string name, Builder build);

    bool IsEmpty() const { return !m_build; }
    explicit operator bool() const { return !IsEmpty(); }
    const std::string& Name() const { return m_name; }

    // Builds a new tree whose root is called Name(), made a child of parent (none: at the
    // scene's root) with the builder's local pose. Its components wake once the whole tree
    // stands, as they would for a tree loaded in one piece. When the builder throws, the
    // part built so far is destroyed at once and the error goes on to the caller.
    // Throws std::logic_error("Template::Instantiate(): the template is empty").
    Ref<SceneObject> Instantiate(Transform* parent = nullptr) const;

private:
    std::string m_name;
    Builder m_build;
};

} // namespace Engine
