#include "KeyboardScene.h"

#include "Engine/Input/InputSystem.h"

namespace KeyboardTest {
namespace {

constexpr Color kNormal{0.2f, 0.2f, 0.2f, 1};
constexpr Color kSelected{0.9f, 0.8f, 0.1f, 1};

class ManagedInputFieldTest : public KeyboardScene {
protected:
    ManagedInputFieldTest() {
        AddAllSpecials();
        h = &AddKey(u"h");
        i = &AddKey(u"i");
        InputSystem::AddDevice("Gamepad");
    }
    Field Managed(const std::string& name) {
        Field f = AddField(name);
        f.managed->normalColor = kNormal;
        f.managed->selectedColor = kSelected;
        return f;
    }
    void Frame() { world.Step(0.016); }
    // A press and release of a gamepad button, read in the next frame.
    void Tap(const char* path) {
        InputSystem::SetControl(path, true);
        Frame();
        InputSystem::SetControl(path, false);
        Frame();
    }
    Key* h;
    Key* i;
};

TEST_F(ManagedInputFieldTest, StartMakesTheFieldWaitForEditing) {
    Field field = Managed("Url");
    StartScene();
    EXPECT_FALSE(field.input->Interactable());
    EXPECT_FALSE(field.input->ResetOnDeactivation());
    EXPECT_EQ(field.input->CaretBlinkRate(), 2.0f);
    ASSERT_NE(field.managed->Actions(), nullptr);
    EXPECT_FALSE(field.managed->IsEditing());
}

TEST_F(ManagedInputFieldTest, AFullEditCourseByPointerAndGamepad) {
    Field field = Managed("Url");
    const ColorBlock original = field.input->Colors();
    StartScene();
    Frame();
    EXPECT_EQ(field.input->Colors().disabledColor, kNormal); // idle

    // Pointer: idle to editing; the keyboard shows and types into the field.
    Click(*field.input);
    EXPECT_TRUE(field.managed->IsEditing());
    EXPECT_TRUE(field.input->Interactable());
    EXPECT_TRUE(field.input->IsFocused());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(keyboard.Target(), field.input);
    Frame();
    Click(*h);
    Click(&OnScreenKeyboard::shiftButton);
    Click(*i);
    EXPECT_EQ(field.input->Text(), u"hI");
    EXPECT_EQ(field.input->CaretPosition(), 2); // kept while the keys held the selection

    // Enter: editing to highlighted.
    Click(&OnScreenKeyboard::enterButton);
    EXPECT_FALSE(field.managed->IsEditing());
    EXPECT_FALSE(field.input->Interactable());
    EXPECT_FALSE(PanelShown());
    Frame();
    EXPECT_EQ(field.input->Colors().disabledColor, kSelected); // highlighted

    // Gamepad: Select starts editing again, Deselect ends it.
    Tap("<Gamepad>/buttonSouth");
    EXPECT_TRUE(field.managed->IsEditing());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(keyboard.Target(), field.input);
    EXPECT_EQ(field.input->Colors().disabledColor, kNormal);
    Click(*i);
    Tap("<Gamepad>/buttonEast");
    EXPECT_FALSE(field.managed->IsEditing());
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(field.input->Text(), u"hIi");
    Frame();
    EXPECT_EQ(field.input->Colors().disabledColor, kSelected);

    // Selection moved elsewhere: idle, and Select does nothing.
    events.SetSelectedGameObject(nullptr);
    Frame();
    EXPECT_EQ(field.input->Colors().disabledColor, kNormal);
    Tap("<Gamepad>/buttonSouth");
    EXPECT_FALSE(field.managed->IsEditing());

    // Only the disabled colour carries the tint.
    ColorBlock expected = original;
    expected.disabledColor = kNormal;
    EXPECT_EQ(field.input->Colors(), expected);
}

TEST_F(ManagedInputFieldTest, DeselectStillEndsEditingAfterTheSelectionMovedToAKey) {
    Field field = Managed("Url");
    StartScene();
    Click(*field.input);
    Frame(); // the field is edited and selected: Deselect is enabled
    Click(*h);
    ASSERT_EQ(events.CurrentSelectedGameObject(), &h->GetSceneObject());
    Frame();
    EXPECT_TRUE(field.managed->IsEditing()); // moving the selection does not end editing
    Tap("<Gamepad>/buttonEast");
    EXPECT_FALSE(field.managed->IsEditing());
    EXPECT_EQ(events.CurrentSelectedGameObject(), field.object);
    EXPECT_EQ(field.input->Text(), u"h");
}

TEST_F(ManagedInputFieldTest, TrackedControllersAloneNeverFireSelectOrDeselect) {
    InputSystem::RemoveDevice("Gamepad");
    InputSystem::AddDevice("XRController");
    Field field = Managed("Url");
    StartScene();
    events.SetSelectedGameObject(field.object);
    Frame();
    for (const char* path : {"<XRController>/triggerPressed", "<XRController>/primaryButton",
                             "<XRController>/secondaryButton", "<XRController>/gripPressed"})
        Tap(path);
    EXPECT_FALSE(field.managed->IsEditing());
    Click(*field.input);
    Frame();
    for (const char* path : {"<XRController>/triggerPressed", "<XRController>/secondaryButton"})
        Tap(path);
    EXPECT_TRUE(field.managed->IsEditing()); // left only by the keyboard's Enter
    Click(&OnScreenKeyboard::enterButton);
    EXPECT_FALSE(field.managed->IsEditing());
}

TEST_F(ManagedInputFieldTest, ClickingASecondFieldMovesTheKeyboardTarget) {
    Field first = Managed("User");
    Field second = Managed("Password");
    StartScene();
    Click(*first.input);
    Frame();
    Click(*h);
    Click(*second.input);
    Frame();
    EXPECT_EQ(keyboard.Target(), second.input);
    EXPECT_TRUE(first.managed->IsEditing());
    EXPECT_TRUE(first.input->Interactable());
    Click(*i);
    EXPECT_EQ(first.input->Text(), u"h");
    EXPECT_EQ(second.input->Text(), u"i");

    // A click on the field being edited changes nothing.
    Click(*first.input);
    EXPECT_EQ(keyboard.Target(), second.input);
    EXPECT_TRUE(PanelShown());

    Click(&OnScreenKeyboard::enterButton); // ends editing of the target only
    EXPECT_FALSE(second.managed->IsEditing());
    EXPECT_TRUE(first.managed->IsEditing());
    EXPECT_FALSE(PanelShown());
}

TEST_F(ManagedInputFieldTest, DisablingAnEditedFieldHidesTheKeyboardAndAClickBringsItBack) {
    Field field = Managed("Url");
    StartScene();
    Click(*field.input);
    Frame();
    field.object->SetActive(false);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(keyboard.Target(), nullptr);
    EXPECT_FALSE(field.managed->Actions()->UI().Select().Enabled());
    EXPECT_FALSE(field.managed->Actions()->UI().Deselect().Enabled());

    field.object->SetActive(true);
    Frame();
    EXPECT_TRUE(field.managed->IsEditing()); // still editing, keyboard hidden
    EXPECT_FALSE(PanelShown());
    // Without the keyboard a pointer user could not leave editing: a click shows it again.
    Click(*field.input);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(keyboard.Target(), field.input);
    Click(&OnScreenKeyboard::enterButton);
    EXPECT_FALSE(field.managed->IsEditing());
}

TEST_F(ManagedInputFieldTest, WithoutAKeyboardOnlyTheFieldChanges) {
    Field field = Managed("Url");
    StartScene();
    Object::DestroyImmediate(&keyboard);
    Click(*field.input);
    EXPECT_TRUE(field.managed->IsEditing());
    EXPECT_TRUE(field.input->Interactable());
    Frame();
    Tap("<Gamepad>/buttonEast");
    EXPECT_FALSE(field.managed->IsEditing());
    EXPECT_FALSE(field.input->Interactable());
    field.object->SetActive(false); // the disable step skips the keyboard too
}

TEST_F(ManagedInputFieldTest, EachFieldHasItsOwnActions) {
    Field first = Managed("User");
    Field second = Managed("Password");
    StartScene();
    events.SetSelectedGameObject(first.object);
    Frame();
    EXPECT_TRUE(first.managed->Actions()->UI().Select().Enabled());
    EXPECT_FALSE(second.managed->Actions()->UI().Select().Enabled());
    Tap("<Gamepad>/buttonSouth");
    EXPECT_TRUE(first.managed->IsEditing());
    EXPECT_FALSE(second.managed->IsEditing());
}

} // namespace
} // namespace KeyboardTest
