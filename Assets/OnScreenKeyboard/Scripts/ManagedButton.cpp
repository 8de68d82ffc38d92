/*
 * Takes the UI selection for a button when the component is enabled. Awake caches the button;
 * OnEnable, if selectOnStart is set, passes the button's object to OnSelect, directly or through
 * the IDelayedAction task.
 */
#include "Assets/OnScreenKeyboard/Scripts/ManagedButton.h"

#include <stdexcept>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/EventSystem.h"

namespace Kelvane::OnScreenKeyboard {

void ManagedButton::Awake() { button = Engine::Ref<Engine::Button>(GetSceneObject().GetComponent<Engine::Button>()); }

void ManagedButton::OnEnable() {
    if (!GetSceneObject().ActiveInHierarchy() || !selectOnStart)
        return;
    // ButtonObject is called inside the lambda, so on the delayed path a missing button raises
    // when the wait ends, not in OnEnable.
    if (delayInteractionOnStart)
        StartTask(IDelayedAction([this] { OnSelect(ButtonObject()); }, kSelectDelay));
    else
        OnSelect(ButtonObject());
}

Engine::SceneObject* ManagedButton::ButtonObject() const {
    if (!button)
        throw std::runtime_error("ManagedButton: no button beside the component");
    return &button->GetSceneObject();
}

void ManagedButton::OnSelect(Engine::SceneObject* go) {
    Engine::EventSystem* events = Engine::EventSystem::Current();
    if (!events)
        throw std::runtime_error("ManagedButton::OnSelect(): the scene has no event system");
    events->SetSelectedGameObject(go);
}

Engine::Task ManagedButton::IDelayedAction(std::function<void()> a, float f) {
    co_await Engine::WaitForSecondsRealtime{f};
    if (a)
        a();
}

} // namespace Kelvane::OnScreenKeyboard
