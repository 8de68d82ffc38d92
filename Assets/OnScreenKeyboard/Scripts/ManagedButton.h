#pragma once

#include <functional>

#include "Engine/Core/Ref.h"
#include "Engine/Scene/Component.h"
#include "Engine/Tasks/Task.h"
#include "Engine/UI/Button.h"

namespace Kelvane::OnScreenKeyboard {

// Sits beside a button and, when asked to, makes it the UI's current selection each time
// it is enabled: at once, or after 0.15 s of real time so that paused or scaled time does
// not hold it up.
class ManagedButton : public Engine::Component {
public:
    static constexpr float kSelectDelay = 0.15f;

    bool SelectOnStart() const { return selectOnStart; }
    void SetSelectOnStart(bool select) { selectOnStart = select; }
    bool DelayInteractionOnStart() const { return delayInteractionOnStart; }
    void SetDelayInteractionOnStart(bool delay) { delayInteractionOnStart = delay; }

    // Makes go the current selection. Raises when the scene has no event system.
    void OnSelect(Engine::SceneObject* go);

    void Awake() override;
    void OnEnable() override;

private:
    // Waits f seconds of real time, then runs a if it is set.
    Engine::Task IDelayedAction(std::function<void()> a, float f);
    // The button's object, read when the selection is taken. Raises when there is none.
    Engine::SceneObject* ButtonObject() const;

    Engine::Ref<Engine::Button> button;
    bool selectOnStart = false;
    bool delayInteractionOnStart = false;
};

} // namespace Kelvane::OnScreenKeyboard
