// The physical keyboard typing into the input field being edited: the field the pointer
// clicked, as the menu's URL field is, with the on-screen keyboard beside it.

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Assets/OnScreenKeyboard/Scripts/ManagedInputField.h"
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Log/Log.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/UI/InputField.h"
#include "tests/Engine/Host/HostScene.h"

using namespace Engine;
using Kelvane::OnScreenKeyboard::ManagedInputField;
using Kelvane::OnScreenKeyboard::OnScreenKeyboard;

namespace {

// The host's scene with a 400 x 60 managed field above its buttons and the keyboard panel.
class FieldTypingTest : public ::testing::Test, public HostScene {
protected:
    Ref<SceneObject> fieldObject = AddField();
    InputField& field = *fieldObject->GetComponent<InputField>();
    ManagedInputField& managed = *fieldObject->GetComponent<ManagedInputField>();
    Ref<SceneObject> panel = SceneObject::Create("Keyboard", &menu->GetTransform());

    FieldTypingTest() {
        Log::SetEchoToStderr(false);  // the keyboard logs each caret move
        panel->AddComponent<OnScreenKeyboard>();
        Frames(1);
    }
    ~FieldTypingTest() override {
        if (auto keyboard = SystemKeyboard::Current())
            keyboard->Close(SystemKeyboardStatus::Canceled);
        Log::SetEchoToStderr(true);
    }
    Ref<SceneObject> AddField() {
        Ref<SceneObject> object = SceneObject::Create("URL Input Field", &menu->GetTransform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchoredPosition = {0, 120};
        rect.sizeDelta = {400, 60};
        object->AddComponent<InputField>();
        object->AddComponent<ManagedInputField>();
        return object;
    }
    void ClickField() {
        host.ClickAt(WindowPointOf(*fieldObject));
        Frames(1);
    }
    void Tap(int key) {
        host.OnKey(key, true);
        host.OnKey(key, false);
    }
    bool PanelShown() const { return panel->ActiveSelf(); }
};

} // namespace

TEST_F(FieldTypingTest, TypingEditsTheClickedFieldAtItsCaretAndEnterEndsEditing) {
    ClickField();
    ASSERT_TRUE(managed.IsEditing());
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(InputField::TextFocus(), &field);

    host.TypeText("abc");
    Tap(GLFW_KEY_BACKSPACE);
    Tap(GLFW_KEY_LEFT);
    host.TypeText("X");
    EXPECT_EQ(field.Text(), u"aXb");
    EXPECT_EQ(field.CaretPosition(), 2);

    // A surrogate pair is one character to the arrows and to Delete.
    host.TypeText("😀");
    Tap(GLFW_KEY_LEFT);
    EXPECT_EQ(field.CaretPosition(), 2);
    Tap(GLFW_KEY_DELETE);
    Tap(GLFW_KEY_RIGHT);
    EXPECT_EQ(field.Text(), u"aXb");
    EXPECT_EQ(field.CaretPosition(), 3);

    // Keys that stand for bindings type and press nothing else, yet the device sees them.
    const Vector3 head = camera.GetTransform().Position();
    host.OnKey(GLFW_KEY_W, true);
    host.OnText(U'w');
    host.OnKey(GLFW_KEY_SPACE, true);
    host.OnText(U' ');
    Frames(10);
    EXPECT_EQ(InputSystem::GetDevice("Keyboard")->Value("w"), 1);
    EXPECT_EQ(InputSystem::GetDevice("XRController")->Value("primaryButton"), 0);
    EXPECT_NEAR((camera.GetTransform().Position() - head).Magnitude(), 0, 1e-6f);
    host.OnKey(GLFW_KEY_W, false);
    host.OnKey(GLFW_KEY_SPACE, false);
    EXPECT_EQ(field.Text(), u"aXbw ");

    host.TypeText("\n");
    EXPECT_FALSE(managed.IsEditing());
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(InputField::TextFocus(), nullptr);
    host.TypeText("zz");
    Tap(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(field.Text(), u"aXbw ") << "no field edited: typing reaches none";
}

// Escape leaves the editing with the text kept, and only a second one ends the run.
TEST_F(FieldTypingTest, EscapeEndsEditingBeforeItEndsTheRun) {
    ClickField();
    host.TypeText("ab");
    Tap(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(managed.IsEditing());
    EXPECT_FALSE(host.QuitRequested());
    EXPECT_EQ(field.Text(), u"ab");
    Tap(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(host.QuitRequested());
}

TEST_F(FieldTypingTest, TheOpenSystemKeyboardTakesTheTypingFromTheEditedField) {
    host.TypeText("ab");
    EXPECT_EQ(field.Text(), u"") << "a field not being edited";

    ClickField();
    auto keyboard = SystemKeyboard::Open(u"");
    host.TypeText("xy");
    Tap(GLFW_KEY_BACKSPACE);
    host.TypeText("\n");
    EXPECT_EQ(keyboard->Text(), u"x");
    EXPECT_EQ(keyboard->Status(), SystemKeyboardStatus::Done);
    EXPECT_EQ(field.Text(), u"");
    EXPECT_TRUE(managed.IsEditing()) << "Enter closed the system keyboard only";

    host.TypeText("z");
    EXPECT_EQ(field.Text(), u"z");
}

// A hidden field is no longer typed into; clicking it again brings the typing back.
TEST_F(FieldTypingTest, HidingTheEditedFieldTakesItsTextFocus) {
    ClickField();
    fieldObject->SetActive(false);
    host.TypeText("a");
    Tap(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(host.QuitRequested()) << "Escape ends the run when no field is edited";
    fieldObject->SetActive(true);
    Frames(1);
    ClickField();
    host.TypeText("b");
    EXPECT_EQ(field.Text(), u"b");
}
