/*
 * Builds an OpenXR action set for two hands and turns its state into control values of the
 * engine's XRController device. The constructor creates the actions and suggests their bindings,
 * Attach ties the set to a session and makes the pose spaces, and Sync then runs with that session
 * to read poses and controls. Both hands' poses are kept, but apart from the left menu button only
 * right-hand values reach the device. Values go out through Queue, whose record of what was last
 * sent is shared with Release, so unchanged values aren't sent twice.
 */
#include "Engine/XR/OpenXR/OpenXRInput.h"

#include "Engine/Input/InputSystem.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace Engine::OpenXR {
namespace {

// Indexed like Input::Hand: 0 is left, 1 is right. The per-hand arrays and the hand arguments rely
// on this order.
const char* const k_handPaths[2] = {"/user/hand/left", "/user/hand/right"};

// The path text goes into the label given to Check, so a rejected path can be told from the
// others.
XrPath ToPath(XrInstance instance, const std::string& text) {
    XrPath path = XR_NULL_PATH;
    Check(instance, xrStringToPath(instance, text.c_str(), &path), ("xrStringToPath(" + text + ")").c_str());
    return path;
}

} // namespace

// The order matters: MakeAction uses both m_hands and m_set, so the paths and the set come before
// the first action, and the bindings need the finished actions.
Input::Input(XrInstance instance) : m_instance(instance) {
    for (int h = 0; h < 2; ++h)
        m_hands[h] = ToPath(instance, k_handPaths[h]);

    auto setInfo = Make<XrActionSetCreateInfo>(XR_TYPE_ACTION_SET_CREATE_INFO);
    std::strcpy(setInfo.actionSetName, "orvex");
    std::strcpy(setInfo.localizedActionSetName, "Orvex");
    Check(instance, xrCreateActionSet(instance, &setInfo, &m_set), "xrCreateActionSet");

    m_gripPose = MakeAction("grip_pose", "Grip pose", XR_ACTION_TYPE_POSE_INPUT);
    m_aimPose = MakeAction("aim_pose", "Aim pose", XR_ACTION_TYPE_POSE_INPUT);
    m_trigger = MakeAction("trigger", "Trigger", XR_ACTION_TYPE_FLOAT_INPUT);
    m_squeeze = MakeAction("squeeze", "Squeeze", XR_ACTION_TYPE_FLOAT_INPUT);
    m_primary = MakeAction("primary_button", "A or X", XR_ACTION_TYPE_BOOLEAN_INPUT);
    m_secondary = MakeAction("secondary_button", "B or Y", XR_ACTION_TYPE_BOOLEAN_INPUT);
    m_thumbstick = MakeAction("thumbstick", "Thumbstick", XR_ACTION_TYPE_VECTOR2F_INPUT);
    m_menu = MakeAction("menu", "Menu", XR_ACTION_TYPE_BOOLEAN_INPUT);

    struct Binding {
        XrAction action;
        const char* path;
    };
    // The face buttons differ by hand: m_primary is X on the left and A on the right, m_secondary
    // Y and B. The menu button is bound on the left only, which is why Sync reads it from hand 0.
    const std::vector<Binding> bindings = {
        {m_gripPose, "/user/hand/left/input/grip/pose"},   {m_gripPose, "/user/hand/right/input/grip/pose"},
        {m_aimPose, "/user/hand/left/input/aim/pose"},     {m_aimPose, "/user/hand/right/input/aim/pose"},
        {m_trigger, "/user/hand/left/input/trigger/value"}, {m_trigger, "/user/hand/right/input/trigger/value"},
        {m_squeeze, "/user/hand/left/input/squeeze/value"}, {m_squeeze, "/user/hand/right/input/squeeze/value"},
        {m_primary, "/user/hand/left/input/x/click"},      {m_primary, "/user/hand/right/input/a/click"},
        {m_secondary, "/user/hand/left/input/y/click"},    {m_secondary, "/user/hand/right/input/b/click"},
        {m_thumbstick, "/user/hand/left/input/thumbstick"}, {m_thumbstick, "/user/hand/right/input/thumbstick"},
        {m_menu, "/user/hand/left/input/menu/click"},
    };
    std::vector<XrActionSuggestedBinding> suggested;
    for (const Binding& b : bindings)
        suggested.push_back({b.action, ToPath(instance, b.path)});
    // OpenXR accepts suggested bindings only until the action set is attached to a session, so
    // this belongs in the constructor, ahead of Attach.
    auto suggest = Make<XrInteractionProfileSuggestedBinding>(XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING);
    suggest.interactionProfile = ToPath(instance, "/interaction_profiles/oculus/touch_controller");
    suggest.countSuggestedBindings = static_cast<uint32_t>(suggested.size());
    suggest.suggestedBindings = suggested.data();
    Check(instance, xrSuggestInteractionProfileBindings(instance, &suggest), "xrSuggestInteractionProfileBindings");
}

// The space handles stay null until Attach fills them, hence the test before each destroy.
Input::~Input() {
    for (XrSpace* spaces : {m_gripSpaces, m_aimSpaces})
        for (int h = 0; h < 2; ++h)
            if (spaces[h])
                xrDestroySpace(spaces[h]);
    if (m_set)
        xrDestroyActionSet(m_set);  // its actions with it
}

XrAction Input::MakeAction(const char* name, const char* localized, XrActionType type) {
    auto info = Make<XrActionCreateInfo>(XR_TYPE_ACTION_CREATE_INFO);
    std::strcpy(info.actionName, name);
    std::strcpy(info.localizedActionName, localized);
    info.actionType = type;
    // Declaring both hands as subaction paths lets one action be read separately per hand, as Read
    // and Attach do.
    info.countSubactionPaths = 2;
    info.subactionPaths = m_hands;
    XrAction action = XR_NULL_HANDLE;
    Check(m_instance, xrCreateAction(m_set, &info, &action), "xrCreateAction");
    return action;
}

// Attaching freezes the set: OpenXR allows no new actions or bindings in it afterwards. Needs a
// live session made from the same instance.
void Input::Attach(XrSession session) {
    auto attach = Make<XrSessionActionSetsAttachInfo>(XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO);
    attach.countActionSets = 1;
    attach.actionSets = &m_set;
    Check(m_instance, xrAttachSessionActionSets(session, &attach), "xrAttachSessionActionSets");
    for (int h = 0; h < 2; ++h) {
        auto info = Make<XrActionSpaceCreateInfo>(XR_TYPE_ACTION_SPACE_CREATE_INFO);
        info.subactionPath = m_hands[h];
        // With w = 1 and x, y, z zero the offset is the identity rotation. An all-zero quaternion
        // isn't a valid pose and the runtime would refuse it.
        info.poseInActionSpace.orientation.w = 1;
        info.action = m_gripPose;
        Check(m_instance, xrCreateActionSpace(session, &info, &m_gripSpaces[h]), "xrCreateActionSpace");
        info.action = m_aimPose;
        Check(m_instance, xrCreateActionSpace(session, &info, &m_aimSpaces[h]), "xrCreateActionSpace");
    }
}

// State picks the OpenXR getter at compile time, and type must be the structure type matching
// State. Anything but float or boolean is read as a 2D vector.
template <class State>
State Input::Read(XrSession session, XrAction action, int hand, XrStructureType type) const {
    auto get = Make<XrActionStateGetInfo>(XR_TYPE_ACTION_STATE_GET_INFO);
    get.action = action;
    get.subactionPath = m_hands[hand];
    auto state = Make<State>(type);
    XrResult result;
    if constexpr (std::is_same_v<State, XrActionStateFloat>)
        result = xrGetActionStateFloat(session, &get, &state);
    else if constexpr (std::is_same_v<State, XrActionStateBoolean>)
        result = xrGetActionStateBoolean(session, &get, &state);
    else
        result = xrGetActionStateVector2f(session, &get, &state);
    Check(m_instance, result, "xrGetActionState");
    return state;
}

float Input::ReadFloat(XrSession session, XrAction action, int hand) const {
    const auto state = Read<XrActionStateFloat>(session, action, hand, XR_TYPE_ACTION_STATE_FLOAT);
    // An inactive action, such as one whose controller is off, reads as rest rather than as an old
    // value.
    return state.isActive ? state.currentState : 0.0f;
}

bool Input::ReadBool(XrSession session, XrAction action, int hand) const {
    const auto state = Read<XrActionStateBoolean>(session, action, hand, XR_TYPE_ACTION_STATE_BOOLEAN);
    return state.isActive && state.currentState;
}

// Gives a pose only if position and orientation are both valid. With orientation alone the result
// is empty, since the position would be meaningless. The pose returned is already in the engine's
// left-handed convention.
std::optional<TrackedPose> Input::Locate(XrSpace actionSpace, XrSpace space, XrTime time) const {
    auto location = Make<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
    Check(m_instance, xrLocateSpace(actionSpace, space, time, &location), "xrLocateSpace");
    const XrSpaceLocationFlags needed = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if ((location.locationFlags & needed) != needed)
        return std::nullopt;
    const XrPosef& p = location.pose;
    return TrackedPose::FromOpenXR(p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w, p.position.x,
                                   p.position.y, p.position.z);
}

// Sends a value only when it differs from the last one sent for that control. A first value is
// always sent, even 0, because the control has no entry yet.
void Input::Queue(const std::string& control, float value) {
    auto it = m_sent.find(control);
    if (it != m_sent.end() && it->second == value)
        return;
    m_sent[control] = value;
    InputSystem::SetControlValue("<XRController>/" + control, value);
}

std::optional<TrackedPose> Input::Sync(XrSession session, XrSpace space, XrTime time) {
    auto active = XrActiveActionSet{m_set, XR_NULL_PATH};
    auto sync = Make<XrActionsSyncInfo>(XR_TYPE_ACTIONS_SYNC_INFO);
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    const XrResult synced = xrSyncActions(session, &sync);
    // This is a success code, not an error, so it is handled before Check. No action data is fresh
    // then, so poses, controls and m_sent stay as they were and the previous right aim pose is
    // returned.
    if (synced == XR_SESSION_NOT_FOCUSED)
        return m_aim[1];
    Check(m_instance, synced, "xrSyncActions");
    for (int h = 0; h < 2; ++h) {
        // An untracked hand overwrites its old pose with an empty one, so GripPose and AimPose
        // don't report a stale pose after a completed sync.
        m_grip[h] = Locate(m_gripSpaces[h], space, time);
        m_aim[h] = Locate(m_aimSpaces[h], space, time);
    }

    InputSystem::AddDevice("XRController");
    constexpr int right = 1;
    // Without a tracked aim pose nothing is queued, and the device keeps the last pose it was
    // sent.
    if (m_aim[right]) {
        const TrackedPose& aim = *m_aim[right];
        Queue("devicePosition/x", aim.position.x);
        Queue("devicePosition/y", aim.position.y);
        Queue("devicePosition/z", aim.position.z);
        Queue("deviceRotation/x", aim.rotation.x);
        Queue("deviceRotation/y", aim.rotation.y);
        Queue("deviceRotation/z", aim.rotation.z);
        Queue("deviceRotation/w", aim.rotation.w);
    }
    const float trigger = m_rightTrigger = ReadFloat(session, m_trigger, right);
    const float squeeze = m_rightSqueeze = ReadFloat(session, m_squeeze, right);
    Queue("trigger", trigger);
    // The analog value also drives a button at half travel: 0.6 queues trigger 0.6 and
    // triggerPressed 1. Moving on to 0.7 queues only trigger, as triggerPressed is still 1.
    Queue("triggerPressed", trigger >= 0.5f ? 1.0f : 0.0f);
    Queue("grip", squeeze);
    Queue("gripPressed", squeeze >= 0.5f ? 1.0f : 0.0f);
    Queue("primaryButton", ReadBool(session, m_primary, right) ? 1.0f : 0.0f);
    Queue("secondaryButton", ReadBool(session, m_secondary, right) ? 1.0f : 0.0f);
    const auto stick = Read<XrActionStateVector2f>(session, m_thumbstick, right, XR_TYPE_ACTION_STATE_VECTOR2F);
    Queue("primary2DAxis/x", stick.isActive ? stick.currentState.x : 0.0f);
    Queue("primary2DAxis/y", stick.isActive ? stick.currentState.y : 0.0f);
    Queue("menu", ReadBool(session, m_menu, 0) ? 1.0f : 0.0f);
    return m_aim[right];
}

void Input::Release() {
    m_rightTrigger = m_rightSqueeze = 0;
    // Pose controls, whose names begin with "device", keep their values, since zeros would throw
    // the pointer to the origin with an invalid rotation. Zeroing the m_sent entry too means a
    // trigger still held at 0.8 differs from 0 at the next Sync and is queued again.
    for (auto& [control, value] : m_sent)
        if (value != 0 && control.rfind("device", 0) != 0) {
            value = 0;
            InputSystem::SetControlValue("<XRController>/" + control, 0);
        }
}

} // namespace Engine::OpenXR
