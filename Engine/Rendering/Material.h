#pragma once

#include <set>
#include <string>

#include "Engine/Core/DataObject.h"
#include "Engine/Core/Ref.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Engine/Rendering/Shader.h"

namespace Engine {

// A draw program with its switched-on keywords, a render queue and default values.
// Transparent queues start at 3000; draws of a camera run in ascending queue order.
class Material : public DataObject {
public:
    static constexpr int kTransparentQueue = 3000;

    explicit Material(Ref<Shader> shader);
    // An independent copy: the same program, keywords, queue and values.
    explicit Material(const Material& source);

    Ref<Shader> GetShader() const { return m_shader; }

    void EnableKeyword(const std::string& keyword) { m_keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { m_keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return m_keywords.count(keyword) != 0; }
    const std::set<std::string>& EnabledKeywords() const { return m_keywords; }

    int RenderQueue() const { return m_renderQueue; }
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

    // Values every draw of the material sees unless its property block overrides them.
    MaterialPropertyBlock& Properties() { return m_properties; }
    const MaterialPropertyBlock& Properties() const { return m_properties; }

private:
    Ref<Shader> m_shader;
    std::set<std::string> m_keywords;
    int m_renderQueue = kTransparentQueue;
    MaterialPropertyBlock m_properties;
};

} // namespace Engine
