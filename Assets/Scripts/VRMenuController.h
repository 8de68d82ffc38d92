#pragma once

#include "Engine/Scene/Component.h"
#include "Engine/Tasks/Task.h"

namespace Viewer {

// Shows, hides and places the VR menu: on its root object, which it keeps in front of the
// user at eye height. Visible means the root object's own active flag is set.
class VRMenuController : public Engine::Component {
public:
    // Menu Positioning
    float spawnDistanceAhead = 2; // metres ahead of the camera

    // Sets the menu's active flag; showing also places it along the camera's raw view
    // direction, so a pitched camera brings it closer.
    void SetMenuState(bool visibleState);
    void ToggleMenuVisibility();
    // Places the menu spawnDistanceAhead ahead on the horizontal plane, whatever the pitch;
    // visibility unchanged. Without a main camera nothing changes.
    void AlignMenuInFrontOfPlayer();

    void Start() override;

private:
    Engine::Task DelayedStartupAlignment();
    // Puts the menu at the camera's height, offset (dx, dz), facing away from the camera.
    void PlaceMenu(float dx, float dz);
};

} // namespace Viewer
