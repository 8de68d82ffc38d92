#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Scene/Component.h"
#include "Engine/XR/InputActionProperty.h"
#include "Assets/Scripts/VRMenuController.h"

namespace Viewer {

// Toggles the VR menu when its action fires (bound in the scene to the right controller's
// primary button, A). At most one toggle per frame.
class VRMenuInputListener : public Engine::Component {
public:
    // Input Action Assignment
    Engine::InputActionProperty toggleMenuAction;
    // Target Menu Canvas Link
    Engine::Ref<VRMenuController> targetMenuController;

    // Enables the action once; it is never disabled.
    void Start() override;
    void Update() override;
};

} // namespace Viewer
