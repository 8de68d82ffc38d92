#pragma once

#include "Engine/Scene/Component.h"

namespace Viewer {

// The desktop fly camera of the scene. On the headset, head tracking moves the camera, so
// the component removes itself (not its object) before the first frame.
class EditorPCFlyCamera : public Engine::Component {
public:
    void Start() override;
    void Update() override {}
};

} // namespace Viewer
