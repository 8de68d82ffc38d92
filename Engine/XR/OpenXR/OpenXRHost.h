#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math/Vector3.h"
#include "Engine/XR/OpenXR/OpenXRPose.h"

namespace Engine {

class Camera;
class Transform;
class World;

// No OpenXR runtime could be loaded (none installed, none named by XR_RUNTIME_JSON).
class NoOpenXRRuntime : public std::runtime_error {
public:
    NoOpenXRRuntime() : std::runtime_error("no OpenXR runtime: set XR_RUNTIME_JSON or install one") {}
};

// The states an OpenXR session passes through.
enum class XRSessionState { Unknown, Idle, Ready, Synchronized, Visible, Focused, Stopping, LossPending, Exiting };
const char* ToString(XRSessionState state);

// The headset: an OpenXR instance and session on the Khronos loader, with the GPU layer's Vulkan
// instance and device made by the runtime (XR_KHR_vulkan_enable2). It poses the head camera
// from the VIEW space within the rig's space (STAGE, else LOCAL), renders that camera once per
// eye into the runtime's swapchain images with the eye's pose and field of view, submits one
// projection layer per frame, and feeds the controllers into the XRController device while the
// session is focused. One per process, made before anything else uses the GPU.
//
// A run: PollEvents, then while SessionRunning: BeginFrame, the World's frame (its render hook,
// Install, draws the eyes), EndFrame. ShouldExit tells when the runtime is done with the app.
class OpenXRHost {
public:
    struct Settings {
        std::string applicationName = "Orvex";
        // Keep each submitted eye image's pixels for EyePixels (RGBA rows, top first).
        bool keepEyePixels = false;
        // Turn on the Khronos core validation layer (it must be installed).
        bool validation = false;
    };

    // Throws NoOpenXRRuntime without a runtime, std::runtime_error when the runtime has no
    // headset or no Vulkan, and std::logic_error when the GPU device exists already.
    explicit OpenXRHost(Settings settings);
    ~OpenXRHost();
    OpenXRHost(const OpenXRHost&) = delete;
    OpenXRHost& operator=(const OpenXRHost&) = delete;

    // What it drives: the head camera, whose object is posed in its parent's space (the rig,
    // "XR Origin"), and optionally the right controller's object, posed there by the aim pose.
    void Attach(Camera& head, Transform* rightController = nullptr);
    // Adds the eye rendering to the world's frame in place of CameraRenderLoop::Install.
    int Install(World& world);

    // Handles the runtime's events: begins the session when it is ready, ends it when it is
    // stopping.
    void PollEvents();
    XRSessionState State() const { return m_state; }
    // Every state entered, in order.
    const std::vector<XRSessionState>& States() const { return m_states; }
    bool SessionRunning() const { return m_running; }
    // The runtime is done with the session (exiting, or the session is being lost).
    bool ShouldExit() const { return m_shouldExit; }
    // Asks the runtime to end the session; it goes on through STOPPING to EXITING.
    void RequestExit();

    // Waits for the runtime's next frame and begins it: the head, the eyes and, while focused,
    // the controllers. Call only while SessionRunning.
    void BeginFrame();
    // Renders both eyes when the runtime wants the frame shown (the render hook calls it).
    void RenderEyes();
    // Submits the frame: one projection layer when the eyes were rendered.
    void EndFrame();

    // What a script does with the right controller (orvex-viewer --xr --script): aims its
    // pointer from the controller at a world point until told otherwise (none: along the
    // controller again), and holds one of its buttons ("trigger", "primary", "grip") for the
    // next frame, as if pressed on the controller. False, and nothing held, for another name.
    void AimPointerAt(std::optional<Vector3> worldPoint);
    bool PressForOneFrame(std::string_view button);

    uint32_t EyeWidth() const { return m_width; }
    uint32_t EyeHeight() const { return m_height; }
    // Frames submitted with the eyes rendered.
    int FramesSubmitted() const { return m_submitted; }
    // Whether the last frame ended was rendered and submitted.
    bool LastFrameSubmitted() const { return m_lastSubmitted; }
    const std::vector<uint8_t>& EyePixels(int eye) const;
    // The last located eye and right-controller poses, in the rig's space, and the eye's field
    // of view (angles in radians, left and down negative).
    std::optional<TrackedPose> EyePose(int eye) const;
    struct Fov {
        float left, right, up, down;
    };
    Fov EyeFov(int eye) const;
    std::optional<TrackedPose> RightAimPose() const;
    // The runtime's name, and the reference space used ("STAGE" or "LOCAL").
    const std::string& RuntimeName() const { return m_runtimeName; }
    const char* ReferenceSpaceName() const;

private:
    struct Impl;
    void SetState(XRSessionState state);

    std::unique_ptr<Impl> m_impl;
    Settings m_settings;
    XRSessionState m_state = XRSessionState::Unknown;
    std::vector<XRSessionState> m_states;
    bool m_running = false;
    bool m_shouldExit = false;
    uint32_t m_width = 0, m_height = 0;
    int m_submitted = 0;
    bool m_lastSubmitted = false;
    std::string m_runtimeName;
};

} // namespace Engine
