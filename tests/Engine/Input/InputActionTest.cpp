#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Input/InputActionAsset.h"
#include "Engine/Input/InputErrors.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
// The tests depend on the differences between these entries. Select is bound to the gamepad alone
// and does not check its initial state, Submit is bound by usage and so reaches several devices,
// and Move does check its initial state and is a composite whose parts follow it in the list.
constexpr const char* kAsset = R"({
  "version": 1, "name": "Test",
  "maps": [{
    "name": "UI", "id": "m1",
    "actions": [
      {"name": "Select", "type": "Button", "id": "a1", "expectedControlType": "Button",
       "processors": "", "interactions": "", "initialStateCheck": false},
      {"name": "Submit", "type": "Button", "id": "a2"},
      {"name": "Point", "type": "PassThrough", "id": "a3", "initialStateCheck": true},
      {"name": "Move", "type": "Value", "id": "a4", "initialStateCheck": true}
    ],
    "bindings": [
      {"name": "", "id": "b1", "path": "<Gamepad>/buttonSouth", "groups": ";Gamepad", "action": "Select"},
      {"name": "", "id": "b2", "path": "*/{Submit}", "groups": "Gamepad;Keyboard", "action": "Submit"},
      {"name": "", "id": "b3", "path": "<Mouse>/position", "groups": "Keyboard", "action": "Point"},
      {"name": "WASD", "id": "b4", "path": "Dpad", "groups": "", "action": "Move", "isComposite": true},
      {"name": "up", "id": "b5", "path": "<Keyboard>/w", "groups": "Keyboard", "action": "Move", "isPartOfComposite": true},
      {"name": "down", "id": "b6", "path": "<Keyboard>/s", "groups": "Keyboard", "action": "Move", "isPartOfComposite": true}
    ]
  }],
  "controlSchemes": [{"name": "Gamepad", "bindingGroup": "Gamepad",
                      "devices": [{"devicePath": "<Gamepad>", "isOptional": false, "isOR": false}]}]
})";

class InputActionTest : public ::testing::Test {
protected:
    World world;
    // Must stay above the two references, because members are initialised in declaration order and
    // both initialisers go through the asset. Passing true makes FindAction throw on a missing
    // name instead of returning null, so the dereference never meets a null pointer.
    std::unique_ptr<InputActionAsset> asset = InputActionAsset::FromJson(kAsset);
    InputAction& select = *asset->FindAction("UI/Select", true);
    // A name without a map prefix is found too; "UI/Select" above shows the form with the map.
    InputAction& submit = *asset->FindAction("Submit", true);
    std::vector<std::string> calls;

    // The tag is both the key of the handlers and the text written to calls. The lambdas keep the
    // bare pointer, so it must stay valid for as long as the handlers are registered; the tests
    // pass string literals.
    void Record(InputAction& action, const char* tag) {
        action.AddStarted(tag, [this, tag](const InputActionContext&) { calls.push_back(std::string(tag) + ".started"); });
        action.AddPerformed(tag, [this, tag](const InputActionContext& c) {
            calls.push_back(std::string(tag) + ".performed " + c.control);
        });
        action.AddCanceled(tag, [this, tag](const InputActionContext&) { calls.push_back(std::string(tag) + ".canceled"); });
    }
};
} // namespace

TEST_F(InputActionTest, ButtonPerformsOncePerPressAndOnlyWhileEnabled) {
    InputSystem::AddDevice("Gamepad");
    Record(select, "select");
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_TRUE(calls.empty()); // not enabled

    // Released before Enable(), because Select ignores a button that is already down when it is
    // enabled.
    InputSystem::SetControl("<Gamepad>/buttonSouth", false);
    world.Step(0.1);
    select.Enable();
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_TRUE(select.WasPerformedThisFrame());
    EXPECT_TRUE(select.IsPressed());
    world.Step(0.1); // still held: nothing new
    EXPECT_FALSE(select.WasPerformedThisFrame());
    InputSystem::SetControl("<Gamepad>/buttonSouth", false);
    world.Step(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"select.started", "select.performed <Gamepad>/buttonSouth",
                                               "select.canceled"}));

    // A press and release between two frames still counts.
    calls.clear();
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    InputSystem::SetControl("<Gamepad>/buttonSouth", false);
    world.Step(0.1);
    EXPECT_TRUE(select.WasPerformedThisFrame());
    // Both changes reach a single Step, yet started, performed and canceled all arrive. Reading
    // just the last value would see a button at rest and report nothing.
    EXPECT_EQ(calls.size(), 3u);

    select.Disable();
    // Cleared after Disable(), so the check below counts only what the next step adds.
    calls.clear();
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(select.WasPerformedThisFrame());
}

TEST_F(InputActionTest, HeldButtonAtEnableWaitsForReleaseUnlessStateIsChecked) {
    InputSystem::AddDevice("Gamepad");
    InputSystem::AddDevice("Keyboard");
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    InputSystem::SetControl("<Keyboard>/w", true);
    world.Step(0.1);
    InputAction& move = *asset->FindAction("UI/Move", true);
    Record(select, "select");
    Record(move, "move");
    // Select has initialStateCheck set to false, so the button that is already down neither starts
    // nor performs it.
    select.Enable();
    move.Enable(); // checks its initial state: the held key counts at the next read
    world.Step(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"move.started", "move.performed <Keyboard>/w"}));
    EXPECT_FALSE(select.WasPerformedThisFrame());

    calls.clear();
    InputSystem::SetControl("<Gamepad>/buttonSouth", false);
    InputSystem::SetControl("<Keyboard>/w", false);
    world.Step(0.1);
    // The release reports canceled for Select although no started or performed came before it. A
    // handler for canceled must not rely on having seen a started call first.
    EXPECT_EQ(calls, (std::vector<std::string>{"select.canceled", "move.canceled"}));
}

TEST_F(InputActionTest, RegisteringAHandlerTwiceKeepsOne) {
    InputSystem::AddDevice("Gamepad");
    int count = 0;
    // Only the address of this variable matters: it identifies the handler for adding and
    // removing, and its value is never read.
    const int key = 0;
    for (int i = 0; i < 2; ++i)
        select.AddPerformed(&key, [&count](const InputActionContext&) { ++count; });
    // The second registration used the same key, so the list still holds one handler and one press
    // counts once.
    EXPECT_EQ(select.PerformedCallbackCount(), 1u);
    select.Enable();
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_EQ(count, 1);

    select.RemovePerformed(&key);
    // A fresh press is needed here. With the button simply held, the count would stay at 1 even if
    // the handler were still registered.
    InputSystem::SetControl("<Gamepad>/buttonSouth", false);
    world.Step(0.1);
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_EQ(count, 1);
}

TEST_F(InputActionTest, UsageBindingFollowsEveryDeviceWithTheUsage) {
    InputSystem::AddDevice("Gamepad");
    InputSystem::AddDevice("Keyboard");
    Record(submit, "submit");
    submit.Enable();
    InputSystem::SetControl("<Keyboard>/enter", true);
    world.Step(0.1);
    InputSystem::SetControl("<Keyboard>/enter", false);
    // One call sets the matching control on both devices, escape on the keyboard and buttonEast on
    // the gamepad. Neither has the Submit usage, so the only call from this step is the canceled
    // caused by releasing enter.
    InputSystem::SetControl("*/{Cancel}", true); // the host may drive controls by usage too
    world.Step(0.1);
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"submit.started", "submit.performed <Keyboard>/enter", "submit.canceled",
                                               "submit.started", "submit.performed <Gamepad>/buttonSouth"}));
    EXPECT_EQ(InputSystem::GetDevice("Keyboard")->Value("escape"), 1);
    EXPECT_EQ(InputSystem::GetDevice("Gamepad")->Value("buttonEast"), 1);

    // Removing the device lets its controls go back to rest first.
    calls.clear();
    InputSystem::RemoveDevice("Gamepad");
    world.Step(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"submit.canceled"}));
    EXPECT_EQ(InputSystem::GetDevice("Gamepad"), nullptr);
    // Once the device is gone the path matches no control, and SetControl throws rather than
    // ignoring the value.
    EXPECT_THROW(InputSystem::SetControl("<Gamepad>/buttonSouth", true), InputNotFoundError);
}

TEST_F(InputActionTest, BindingMaskAndDeviceListNarrowTheBindings) {
    InputSystem::AddDevice("Gamepad");
    InputSystem::AddDevice("Keyboard");
    Record(select, "select");
    Record(submit, "submit");
    select.Enable();
    submit.Enable();
    InputBinding mask;
    mask.groups = "Keyboard"; // the Select binding is in the Gamepad group only
    // The mask and the device list each silence a different action. The mask shuts out Select but
    // not Submit, whose groups include Keyboard. Without the device list the gamepad's
    // buttonSouth, which has the Submit usage, would still trigger Submit in the next step.
    asset->SetBindingMask(mask);
    asset->SetDevices(std::vector<std::string>{"Keyboard"});
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    EXPECT_TRUE(calls.empty());
    InputSystem::SetControl("<Keyboard>/enter", true);
    world.Step(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"submit.started", "submit.performed <Keyboard>/enter"}));

    // An empty optional lifts the restriction altogether, unlike a mask or list that merely names
    // something else.
    asset->SetBindingMask(std::nullopt);
    asset->SetDevices(std::nullopt);
    calls.clear();
    InputSystem::SetControl("<Gamepad>/buttonSouth", false);
    world.Step(0.1);
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1);
    // Submit stays silent although buttonSouth carries its usage: enter has been down since the
    // earlier step, so Submit is already pressed and a second control adds no new press.
    EXPECT_EQ(calls, (std::vector<std::string>{"select.started", "select.performed <Gamepad>/buttonSouth"}));
}

namespace {
// Reads the action in its per-frame step, as the components do.
class FrameReader : public Component {
public:
    // Must be set before the first Step, since Update() dereferences it without a check.
    InputAction* action = nullptr;
    std::vector<bool> seen;
    void Update() override { seen.push_back(action->WasPerformedThisFrame()); }
};
} // namespace

TEST(InputFrameTest, PerFrameStepsSeeInputOfTheirFrameAndDevicesEndWithTheWorld) {
    // Created outside the inner scope, so the action outlives the first World and can be used
    // again in the second.
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction& select = *asset->FindAction("UI/Select", true);
    {
        World world;
        InputSystem::AddDevice("Gamepad");
        select.Enable();
        FrameReader& reader = *SceneObject::Create("reader")->AddComponent<FrameReader>();
        reader.action = &select;
        world.Step(0.1);
        InputSystem::SetControl("<Gamepad>/buttonSouth", true);
        world.Step(0.1);
        world.Step(0.1);
        // One entry per step: no input yet gives false, the press gives true, and the button still
        // held gives false.
        EXPECT_EQ(reader.seen, (std::vector<bool>{false, true, false}));
    }
    World world;
    EXPECT_EQ(InputSystem::GetDevice("Gamepad"), nullptr);
    InputSystem::AddDevice("Gamepad");
    // Enable() is not called again, because the action keeps its enabled state from one World to
    // the next. Had the first run's held button been remembered, this press would be no change and
    // would not perform.
    InputSystem::SetControl("<Gamepad>/buttonSouth", true);
    world.Step(0.1); // the new World reads input too; the held state of the old run is gone
    EXPECT_TRUE(select.WasPerformedThisFrame());
}

TEST(InputActionAssetTest, LookupsAndSchemesReadFromJson) {
    auto asset = InputActionAsset::FromJson(kAsset);
    EXPECT_EQ(asset->Name(), "Test");
    InputActionMap& ui = *asset->FindActionMap("UI", true);
    EXPECT_EQ(ui.Id(), "m1");
    EXPECT_EQ(ui.Actions().size(), 4u);
    const InputAction& select = *ui.FindAction("Select", true);
    EXPECT_EQ(select.Type(), InputActionType::Button);
    EXPECT_EQ(select.ExpectedControlType(), "Button");
    EXPECT_FALSE(select.InitialStateCheck());
    EXPECT_FALSE(select.Enabled());
    // The composite itself counts as a binding, so Move has three: the WASD head first, then its
    // parts "up" and "down" in the order of the JSON.
    const auto moveBindings = ui.FindAction("Move", true)->Bindings();
    ASSERT_EQ(moveBindings.size(), 3u);
    EXPECT_TRUE(moveBindings[0]->isComposite);
    EXPECT_EQ(moveBindings[2]->name, "down");
    EXPECT_TRUE(moveBindings[2]->isPartOfComposite);
    EXPECT_TRUE(ui.Bindings()[0].InGroup("Gamepad"));
    // The groups text is ";Gamepad", which has an empty piece before the separator. An empty name
    // must still not count as a group.
    EXPECT_FALSE(ui.Bindings()[0].InGroup(""));
    ASSERT_EQ(asset->ControlSchemes().size(), 1u);
    EXPECT_EQ(asset->ControlSchemes()[0].deviceRequirements[0].controlPath, "<Gamepad>");
    EXPECT_EQ(asset->FindControlSchemeIndex("Gamepad"), 0);
    // An unknown scheme gives -1 and no exception, so callers must test the index before using it.
    EXPECT_EQ(asset->FindControlSchemeIndex("XR"), -1);

    // Without the second argument a missing map is reported as null; with true, the same lookup
    // throws.
    EXPECT_EQ(asset->FindActionMap("Player"), nullptr);
    EXPECT_THROW(asset->FindActionMap("Player", true), InputNotFoundError);
    EXPECT_THROW(ui.FindAction("select", true), InputNotFoundError); // exact names
    EXPECT_THROW(asset->FindAction("Player/Select", true), InputNotFoundError);
}

TEST(InputActionAssetTest, MalformedAssetsAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"maps\": [", "not valid JSON"},
        {R"({"version": 1e999, "maps": []})", "a number in the text is out of range"},
        {"[]", "top level is not an object"},
        {R"({"version": 2, "maps": []})", "only version 1"},
        {R"({"maps": {}})", "\"maps\" of the asset has the wrong type"},
        {R"({"maps": [{"id": "x"}]})", "a map has no \"name\""},
        {R"({"maps": [{"name": "UI", "actions": [{"name": "A", "type": "Toggle"}]}]})", "unknown action type \"Toggle\""},
        {R"({"maps": [{"name": "UI", "actions": [{"name": "A", "type": "Button"}],
            "bindings": [{"path": "<Gamepad>/buttonSouth", "action": "B"}]}]})", "names no action of the map: \"B\""},
        {R"({"maps": [{"name": "UI", "id": "1", "actions": [{"name": "A", "type": "Button", "id": "1"}]}]})",
         "id \"1\" of action \"UI/A\" is used twice"},
        {R"({"maps": [{"name": "UI"}, {"name": "UI"}]})", "map name \"UI\" is used twice"},
        {R"({"maps": [{"name": "UI", "actions": [{"name": "A", "type": "Button", "initialStateCheck": "yes"}]}]})",
         "wrong type"},
    };
    for (const Case& c : cases) {
        try {
            InputActionAsset::FromJson(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("InputActionAsset::FromJson(): ", 0), 0u);
        }
    }
}
