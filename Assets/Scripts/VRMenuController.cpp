/*
 * Places the menu around the main camera in two ways that both end in PlaceMenu: showing it uses
 * the raw view direction, aligning it uses the direction scaled to unit length on the ground
 * plane. Start schedules one alignment, half a second later.
 */
#include "Assets/Scripts/VRMenuController.h"

#include <cmath>

#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/SceneObject.h"

namespace Viewer {

using Engine::Camera;
using Engine::Quaternion;
using Engine::Vector3;

namespace {
constexpr double kStartupAlignmentDelay = 0.5;
constexpr float kMinHorizontalLength = 0.00001f;
} // namespace

// Without a main camera the menu still appears, at its last position. A camera pitched by 60
// degrees has a horizontal part of 0.5, so a distance of 2 puts the menu 1 ahead.
void VRMenuController::SetMenuState(bool visibleState) {
    GetSceneObject().SetActive(visibleState);
    if (!visibleState)
        return;
    Camera* camera = Camera::Main();
    if (!camera)
        return;
    const Vector3 forward = camera->GetTransform().Forward();
    PlaceMenu(forward.x * spawnDistanceAhead, forward.z * spawnDistanceAhead);
}

void VRMenuController::ToggleMenuVisibility() { SetMenuState(!GetSceneObject().ActiveSelf()); }

void VRMenuController::AlignMenuInFrontOfPlayer() {
    Camera* camera = Camera::Main();
    if (!camera)
        return;
    const Vector3 forward = camera->GetTransform().Forward();
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    float dx = 0, dz = 0;
    // Near the vertical the division would blow up, so the offset stays zero and the menu lands on
    // the camera.
    if (length > kMinHorizontalLength) {
        dx = forward.x / length;
        dz = forward.z / length;
    }
    PlaceMenu(dx * spawnDistanceAhead, dz * spawnDistanceAhead);
}

void VRMenuController::PlaceMenu(float dx, float dz) {
    // Callers must have checked that a main camera exists.
    const Vector3 cameraPosition = Camera::Main()->GetTransform().Position();
    const Vector3 position{cameraPosition.x + dx, cameraPosition.y, cameraPosition.z + dz};
    Engine::Transform& transform = GetTransform();
    transform.SetPosition(position);
    // Looking straight up or down leaves no direction: the look rotation gives the identity.
    transform.SetRotation(Quaternion::LookRotation(position - cameraPosition, Vector3::Up()));
}

void VRMenuController::Start() { StartTask(DelayedStartupAlignment()); }

Engine::Task VRMenuController::DelayedStartupAlignment() {
    co_await Engine::WaitForSeconds{kStartupAlignmentDelay};
    AlignMenuInFrontOfPlayer();
}

} // namespace Viewer
