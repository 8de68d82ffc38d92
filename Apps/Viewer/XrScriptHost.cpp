/*
 * Carries out a script's steps inside a headset session, with each frame run through the callback
 * it was given. Aiming and turning only set state for the next frame, while a press runs two
 * frames and a shot one. Once the session has ended, a step that needs a frame throws instead of
 * going on.
 */
#include "XrScriptHost.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "Engine/Host/RayPointer.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/OpenXR/OpenXRHost.h"

using namespace Engine;

XrScriptHost::XrScriptHost(OpenXRHost& host, std::function<bool()> frame) : m_host(host), m_frame(std::move(frame)) {}

void XrScriptHost::RunFrame() {
    if (!m_frame())
        throw std::runtime_error("the OpenXR runtime ended the session before the script did");
}

double XrScriptHost::RealTime() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

void XrScriptHost::AimAt(Vector3 worldPoint) { m_host.AimPointerAt(worldPoint); }

SceneObject* XrScriptHost::PointedObject() {
    const RayPointer* pointer = World::Current().FindFirstObjectByType<RayPointer>();
    if (!pointer || !pointer->Hit() || !pointer->Hit()->IsUI())
        return nullptr;
    return pointer->Hit()->object;
}

bool XrScriptHost::Press(std::string_view button) {
    // A button the host does not accept costs no frame.
    if (!m_host.PressForOneFrame(button))
        return false;
    RunFrame();  // held in this frame
    RunFrame();  // up again, which is when a click lands
    return true;
}

void XrScriptHost::Type(std::string_view) {
    throw std::runtime_error("type: a headset has no physical keyboard; click the on-screen keyboard's keys");
}

void XrScriptHost::LookAt(Vector3 worldPoint) {
    Camera* head = Camera::Main();
    Transform* rig = head ? head->GetTransform().Parent() : nullptr;
    if (!rig)
        return;
    // Turn the rig about the head's vertical axis until the head's horizontal view points at it.
    const Vector3 eye = head->GetTransform().Position();
    const Vector3 forward = head->GetTransform().Forward();
    // Angles are measured from +z towards +x: a forward of (1, 0, 0) gives 90 degrees. Height is
    // ignored, so the head's pitch stays as tracked. A difference beyond 180 needs no wrapping:
    // from 170 to -170 it is -340, the same rotation as 20.
    const float have = std::atan2(forward.x, forward.z);
    const float want = std::atan2(worldPoint.x - eye.x, worldPoint.z - eye.z);
    const Quaternion turn = Quaternion::Euler(0, (want - have) * 180.0f / std::numbers::pi_v<float>, 0);
    // The rig turns about the eye and not its own origin, so the head stays in place. With the rig
    // at the origin, the eye at (1, 1.6, 0) and a turn of 90 degrees, the rig moves to (1, 0, 1).
    rig->SetPosition(eye + turn * (rig->Position() - eye));
    rig->SetRotation(turn * rig->Rotation());
}

void XrScriptHost::SetPointerShown(bool shown) {
    for (RayPointer* pointer : World::Current().FindObjectsByType<RayPointer>(true))
        pointer->showRay = shown;
}

void XrScriptHost::Shot(const std::filesystem::path& file) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    RunFrame();
    const uint32_t w = m_host.EyeWidth(), h = m_host.EyeHeight();
    const std::vector<uint8_t>& left = m_host.EyePixels(0);
    const std::vector<uint8_t>& right = m_host.EyePixels(1);
    // Also guards the copies below, which read w * h * 4 bytes from each eye.
    if (left.size() != size_t(w) * h * 4 || right.size() != left.size())
        throw std::runtime_error("shot: the runtime did not ask for this frame to be shown");
    std::vector<uint8_t> both(size_t(w) * 2 * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        // A row of the joint image is w * 8 bytes: the left eye fills the first w * 4, the right
        // eye the rest. For w = 2 that is bytes 0 to 7 and 8 to 15.
        std::copy_n(&left[size_t(y) * w * 4], w * 4, &both[size_t(y) * w * 8]);
        std::copy_n(&right[size_t(y) * w * 4], w * 4, &both[size_t(y) * w * 8 + w * 4]);
    }
    PngFile::Write(file, w * 2, h, both);
}
