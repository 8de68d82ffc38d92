#pragma once

// Private to Engine/XR/OpenXR's sources: the host's one action set.

#include "Engine/XR/OpenXR/OpenXRCall.h"
#include "Engine/XR/OpenXR/OpenXRPose.h"

#include <map>
#include <optional>
#include <string>

namespace Engine::OpenXR {

// One action set with Oculus Touch bindings: grip and aim poses, trigger, squeeze, A/B/X/Y,
// thumbsticks and the menu button, for both hands. The right hand feeds the engine's
// XRController device: its aim pose is the device's pose (the pointer and teleport ray).
class Input {
public:
    explicit Input(XrInstance instance);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Attaches the set to the session and makes the pose spaces.
    void Attach(XrSession session);

    // Reads the actions (only while the session is focused) and queues what changed into the
    // XRController device. Returns the right aim pose in `space`, when tracked.
    std::optional<TrackedPose> Sync(XrSession session, XrSpace space, XrTime time);
    // The controls go back to rest (the session lost focus).
    void Release();

    enum class Hand { Left = 0, Right = 1 };
    // The last pose read, in the space given to Sync.
    std::optional<TrackedPose> GripPose(Hand hand) const { return m_grip[int(hand)]; }
    std::optional<TrackedPose> AimPose(Hand hand) const { return m_aim[int(hand)]; }
    // The right hand's trigger and squeeze as last read.
    float RightTrigger() const { return m_rightTrigger; }
    float RightSqueeze() const { return m_rightSqueeze; }

private:
    XrAction MakeAction(const char* name, const char* localized, XrActionType type);
    template <class State>
    State Read(XrSession session, XrAction action, int hand, XrStructureType type) const;
    float ReadFloat(XrSession session, XrAction action, int hand) const;
    bool ReadBool(XrSession session, XrAction action, int hand) const;
    std::optional<TrackedPose> Locate(XrSpace actionSpace, XrSpace space, XrTime time) const;
    void Queue(const std::string& control, float value);

    XrInstance m_instance;
    XrPath m_hands[2] = {};
    XrActionSet m_set = XR_NULL_HANDLE;
    XrAction m_gripPose = XR_NULL_HANDLE, m_aimPose = XR_NULL_HANDLE;
    XrAction m_trigger = XR_NULL_HANDLE, m_squeeze = XR_NULL_HANDLE;
    XrAction m_primary = XR_NULL_HANDLE, m_secondary = XR_NULL_HANDLE;  // A/X, B/Y
    XrAction m_thumbstick = XR_NULL_HANDLE, m_menu = XR_NULL_HANDLE;
    XrSpace m_gripSpaces[2] = {}, m_aimSpaces[2] = {};
    std::optional<TrackedPose> m_grip[2], m_aim[2];
    float m_rightTrigger = 0, m_rightSqueeze = 0;
    std::map<std::string, float> m_sent;  // the last value queued per control
};

} // namespace Engine::OpenXR
