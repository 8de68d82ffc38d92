#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Assets/OnScreenKeyboard/Scripts/InputActions.h"
#include "Engine/Input/InputErrors.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Scene/World.h"

using namespace Engine;
using Kelvane::OnScreenKeyboard::InputActions;

namespace {

// "path (groups)" with empty group items dropped; composites as "kind:name", their parts as
// "part=path (groups)".
std::vector<std::string> Describe(const InputAction& action) {
    std::vector<std::string> out;
    for (const InputBinding* b : action.Bindings()) {
        std::string groups;
        size_t start = 0;
        while (start <= b->groups.size()) {
            const size_t end = std::min(b->groups.find(';', start), b->groups.size());
            if (end > start)
                groups += (groups.empty() ? "" : ";") + b->groups.substr(start, end - start);
            start = end + 1;
        }
        if (b->isComposite)
            out.push_back(b->path + ":" + b->name + (groups.empty() ? "" : " (" + groups + ")"));
        else
            out.push_back((b->isPartOfComposite ? b->name + "=" : "") + b->path + " (" + groups + ")");
    }
    return out;
}

struct ActionRow {
    const char* map;
    const char* name;
    InputActionType type;
    const char* expectedControl;
    bool initialStateCheck;
    std::vector<std::string> bindings;
};

const std::string KM = "Keyboard&Mouse", All = "Keyboard&Mouse;Gamepad;Touch;Joystick;XR";

std::vector<std::string> Parts(const std::vector<std::pair<std::string, std::string>>& parts, const std::string& g) {
    std::vector<std::string> out;
    for (const auto& [part, path] : parts)
        out.push_back(part + "=" + path + " (" + g + ")");
    return out;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> lists) {
    std::vector<std::string> out;
    for (auto& l : lists)
        out.insert(out.end(), l.begin(), l.end());
    return out;
}

const std::vector<std::pair<std::string, std::string>> kWasd = {
    {"up", "<Keyboard>/w"},   {"up", "<Keyboard>/upArrow"},   {"down", "<Keyboard>/s"},  {"down", "<Keyboard>/downArrow"},
    {"left", "<Keyboard>/a"}, {"left", "<Keyboard>/leftArrow"}, {"right", "<Keyboard>/d"}, {"right", "<Keyboard>/rightArrow"}};

std::vector<ActionRow> Expected() {
    using T = InputActionType;
    return {
        {"Player", "Move", T::Value, "Vector2", true,
         Join({{"<Gamepad>/leftStick (Gamepad)", "Dpad:WASD"}, Parts(kWasd, KM),
               {"<XRController>/{Primary2DAxis} (XR)", "<Joystick>/stick (Joystick)"}})},
        {"Player", "Look", T::Value, "Vector2", true,
         {"<Gamepad>/rightStick (Gamepad)", "<Pointer>/delta (Keyboard&Mouse;Touch)", "<Joystick>/{Hatswitch} (Joystick)"}},
        {"Player", "Fire", T::Button, "Button", false,
         {"<Gamepad>/rightTrigger (Gamepad)", "<Mouse>/leftButton (Keyboard&Mouse)",
          "<Touchscreen>/primaryTouch/tap (Touch)", "<Joystick>/trigger (Joystick)", "<XRController>/{PrimaryAction} (XR)"}},
        {"UI", "Navigate", T::PassThrough, "Vector2", false,
         Join({{"2DVector:Gamepad"},
               Parts({{"up", "<Gamepad>/leftStick/up"}, {"up", "<Gamepad>/rightStick/up"},
                      {"down", "<Gamepad>/leftStick/down"}, {"down", "<Gamepad>/rightStick/down"},
                      {"left", "<Gamepad>/leftStick/left"}, {"left", "<Gamepad>/rightStick/left"},
                      {"right", "<Gamepad>/leftStick/right"}, {"right", "<Gamepad>/rightStick/right"}},
                     "Gamepad"),
               {"<Gamepad>/dpad (Gamepad)", "2DVector:Joystick"},
               Parts({{"up", "<Joystick>/stick/up"}, {"down", "<Joystick>/stick/down"},
                      {"left", "<Joystick>/stick/left"}, {"right", "<Joystick>/stick/right"}},
                     "Joystick"),
               {"2DVector:Keyboard"}, Parts(kWasd, KM)})},
        {"UI", "Submit", T::Button, "Button", false, {"*/{Submit} (" + All + ")", "<Gamepad>/buttonSouth (Gamepad)"}},
        {"UI", "Cancel", T::Button, "Button", false, {"*/{Cancel} (" + All + ")"}},
        {"UI", "Point", T::PassThrough, "Vector2", true,
         {"<Mouse>/position (Keyboard&Mouse)", "<Pen>/position (Keyboard&Mouse)", "<Touchscreen>/touch*/position (Touch)"}},
        {"UI", "Click", T::PassThrough, "Button", true,
         {"<Mouse>/leftButton (Keyboard&Mouse)", "<Pen>/tip (Keyboard&Mouse)", "<Touchscreen>/touch*/press (Touch)",
          "<XRController>/trigger (XR)"}},
        {"UI", "ScrollWheel", T::PassThrough, "Vector2", false, {"<Mouse>/scroll (Keyboard&Mouse)"}},
        {"UI", "MiddleClick", T::PassThrough, "Button", false, {"<Mouse>/middleButton (Keyboard&Mouse)"}},
        {"UI", "RightClick", T::PassThrough, "Button", false, {"<Mouse>/rightButton (Keyboard&Mouse)"}},
        {"UI", "TrackedDevicePosition", T::PassThrough, "Vector3", false, {"<XRController>/devicePosition (XR)"}},
        {"UI", "TrackedDeviceOrientation", T::PassThrough, "Quaternion", false, {"<XRController>/deviceRotation (XR)"}},
        {"UI", "Select", T::Button, "Button", false, {"<Gamepad>/buttonSouth (Gamepad)"}},
        {"UI", "Deselect", T::Button, "Button", false, {"<Gamepad>/buttonEast (Gamepad)"}},
    };
}

} // namespace

TEST(InputActionsTest, EmbeddedAssetHoldsEveryMapActionBindingAndScheme) {
    InputActions set;
    const InputActionAsset& asset = set.Asset();
    EXPECT_EQ(asset.Name(), "InputActions");
    ASSERT_EQ(asset.ActionMaps().size(), 2u);
    EXPECT_EQ(asset.ActionMaps()[0]->Name(), "Player");
    EXPECT_EQ(asset.ActionMaps()[1]->Name(), "UI");

    const std::vector<ActionRow> rows = Expected();
    const std::vector<InputAction*> actions = set.Actions();
    ASSERT_EQ(actions.size(), rows.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ActionRow& row = rows[i];
        const InputAction& action = *actions[i];
        SCOPED_TRACE(std::string(row.map) + "/" + row.name);
        EXPECT_EQ(action.ActionMap().Name(), row.map);
        EXPECT_EQ(action.Name(), row.name);
        EXPECT_EQ(action.Type(), row.type);
        EXPECT_EQ(action.ExpectedControlType(), row.expectedControl);
        EXPECT_EQ(action.InitialStateCheck(), row.initialStateCheck);
        EXPECT_EQ(action.Processors(), "");
        EXPECT_EQ(action.Interactions(), "");
        EXPECT_EQ(Describe(action), row.bindings);
        EXPECT_TRUE(ids.insert(action.Id()).second);
        for (const InputBinding* b : action.Bindings()) {
            EXPECT_TRUE(b->processors.empty() && b->interactions.empty());
            EXPECT_TRUE(ids.insert(b->id).second) << b->id;
        }
    }
    // Bindings are grouped by action, in the order of the actions.
    for (const auto& map : asset.ActionMaps()) {
        EXPECT_TRUE(ids.insert(map->Id()).second);
        size_t next = 0;
        for (const auto& action : map->Actions())
            for (const InputBinding* b : action->Bindings())
                EXPECT_EQ(b, &map->Bindings()[next++]);
        EXPECT_EQ(next, map->Bindings().size());
    }
    for (const std::string& id : ids)
        EXPECT_EQ(id.size(), 36u) << id; // a GUID in text form

    struct SchemeRow {
        const InputControlScheme& (InputActions::*accessor)();
        const char* name;
        std::vector<std::string> devices;
    };
    const SchemeRow schemes[] = {
        {&InputActions::KeyboardMouseScheme, "Keyboard&Mouse", {"<Keyboard>", "<Mouse>"}},
        {&InputActions::GamepadScheme, "Gamepad", {"<Gamepad>"}},
        {&InputActions::TouchScheme, "Touch", {"<Touchscreen>"}},
        {&InputActions::JoystickScheme, "Joystick", {"<Joystick>"}},
        {&InputActions::XRScheme, "XR", {"<XRController>"}},
    };
    EXPECT_EQ(set.SchemeIndices(), (std::array<int, 5>{-1, -1, -1, -1, -1}));
    for (size_t i = 0; i < std::size(schemes); ++i) {
        const InputControlScheme& scheme = (set.*schemes[i].accessor)();
        EXPECT_EQ(scheme.name, schemes[i].name);
        EXPECT_EQ(scheme.bindingGroup, schemes[i].name);
        std::vector<std::string> devices;
        for (const auto& requirement : scheme.deviceRequirements) {
            EXPECT_FALSE(requirement.isOptional);
            EXPECT_FALSE(requirement.isOR);
            devices.push_back(requirement.controlPath);
        }
        EXPECT_EQ(devices, schemes[i].devices);
        EXPECT_EQ(set.SchemeIndices()[i], static_cast<int>(i));
    }
}

TEST(InputActionsTest, ANewSetHasNothingEnabledAndTwoSetsAreIndependent) {
    World world;
    InputSystem::AddDevice("Gamepad");
    InputActions first, second;
    for (InputAction* action : first.Actions())
        EXPECT_FALSE(action->Enabled()) << action->Name();
    EXPECT_NE(&first.UI().Select(), &second.UI().Select());

    first.UI().Select().Enable();
    EXPECT_FALSE(second.UI().Select().Enabled());
    int firstCount = 0, secondCount = 0;
    first.UI().Select().AddPerformed(&firstCount, [&](const InputActionContext&) { ++firstCount; });
    second.UI().Select().AddPerformed(&secondCount, [&](const InputActionContext&) { ++secondCount; });
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_EQ(firstCount, 1);
    EXPECT_EQ(secondCount, 0);
    EXPECT_TRUE(first.UI().Select().WasPerformedThisFrame());
    EXPECT_FALSE(second.UI().Select().WasPerformedThisFrame());
    EXPECT_FALSE(first.UI().Submit().WasPerformedThisFrame()); // same button, not enabled
}

TEST(InputActionsTest, LookupsOfMissingNamesRaiseNotFound) {
    InputActions set;
    EXPECT_EQ(set.FindAction("UI/Select"), &set.UI().Select());
    EXPECT_EQ(set.FindAction("Fire"), &set.Player().Fire());
    EXPECT_EQ(set.FindAction("UI/Jump"), nullptr);
    EXPECT_THROW(set.FindAction("UI/Jump", true), InputNotFoundError);
    EXPECT_THROW(set.Asset().FindActionMap("Menu", true), InputNotFoundError);
    EXPECT_THROW(set.Asset().ActionMaps()[1]->FindAction("Fire", true), InputNotFoundError);

    InputAction* action = nullptr;
    InputBinding mask;
    mask.path = "<Gamepad>/buttonEast";
    EXPECT_EQ(set.FindBinding(mask, action), 0);
    EXPECT_EQ(action, &set.UI().Deselect());
    mask.path = "<Gamepad>/buttonSouth";
    mask.groups = "Gamepad";
    EXPECT_EQ(set.FindBinding(mask, action), 1);
    EXPECT_EQ(action, &set.UI().Submit());
    mask.path = "<Wheel>/rim";
    EXPECT_EQ(set.FindBinding(mask, action), -1);
    EXPECT_EQ(action, nullptr);
}

namespace {
class UiRecorder : public InputActions::IUIActions {
public:
    std::vector<std::string> calls;
    void Note(const char* name, const InputActionContext& c) {
        calls.push_back(std::string(name) + (c.phase == InputActionPhase::Performed ? ".performed" : ".other"));
    }
    void OnNavigate(const InputActionContext& c) override { Note("Navigate", c); }
    void OnSubmit(const InputActionContext& c) override { Note("Submit", c); }
    void OnCancel(const InputActionContext& c) override { Note("Cancel", c); }
    void OnPoint(const InputActionContext& c) override { Note("Point", c); }
    void OnClick(const InputActionContext& c) override { Note("Click", c); }
    void OnScrollWheel(const InputActionContext& c) override { Note("ScrollWheel", c); }
    void OnMiddleClick(const InputActionContext& c) override { Note("MiddleClick", c); }
    void OnRightClick(const InputActionContext& c) override { Note("RightClick", c); }
    void OnTrackedDevicePosition(const InputActionContext& c) override { Note("TrackedDevicePosition", c); }
    void OnTrackedDeviceOrientation(const InputActionContext& c) override { Note("TrackedDeviceOrientation", c); }
    void OnSelect(const InputActionContext& c) override { Note("Select", c); }
    void OnDeselect(const InputActionContext& c) override { Note("Deselect", c); }
};
} // namespace

TEST(InputActionsTest, CallbackReceiversAreAddedOnceAndReplaced) {
    World world;
    InputSystem::AddDevice("Gamepad");
    InputActions set;
    UiRecorder a, b;
    set.UI().AddCallbacks(&a);
    set.UI().AddCallbacks(&a);
    set.UI().Enable();
    InputSystem::SetControl("<Gamepad>/buttonEast", true);
    world.Step(0.1);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"Cancel.other", "Cancel.performed", "Deselect.other",
                                                 "Deselect.performed"}));

    set.UI().SetCallbacks(&b);
    a.calls.clear();
    InputSystem::SetControl("<Gamepad>/buttonEast", false);
    world.Step(0.1);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(b.calls, (std::vector<std::string>{"Cancel.other", "Deselect.other"}));

    set.UI().RemoveCallbacks(&b);
    set.Disable();
    EXPECT_FALSE(set.UI().Enabled());
    set.Dispose();
    EXPECT_THROW(set.UI().Select(), std::logic_error);
    EXPECT_THROW(set.Asset(), std::logic_error);
}
