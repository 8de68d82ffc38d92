#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

// The UI's current-selection service and the entry point of pointer clicks. The scene
// carries one; the most recently enabled one is current.
class EventSystem : public Component {
public:
    // None when the scene has no enabled event system.
    static EventSystem* Current();

    // None when nothing is selected or the selected object was destroyed.
    SceneObject* CurrentSelectedGameObject() const { return m_selected.Get(); }
    // Moves the selection, telling the selectables on the old object and then those on the
    // new one. A change requested from inside those notifications is refused.
    void SetSelectedGameObject(SceneObject* object);

    // A pointer click on object, as the host's pointer or a test delivers it: the press
    // selects the nearest interactable selectable at or above object (or clears the
    // selection when there is none), then the click goes to the handlers on the nearest
    // object at or above it that has any. Raises for an object inactive in hierarchy.
    void PointerClick(SceneObject& object);

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<SceneObject> m_selected;
    bool m_selecting = false;
};

} // namespace Engine
