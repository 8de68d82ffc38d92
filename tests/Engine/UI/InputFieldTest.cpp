/*
 * Checks an input field's caret and selection positions and how they react to gaining and losing
 * the event system's selection. Positions are kept within the current text, and the caret is the
 * focus end of the selection.
 */
#include <gtest/gtest.h>

#include "Engine/Scene/World.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"

using namespace Engine;

namespace {
class InputFieldTest : public ::testing::Test {
protected:
    World world;
    Ref<SceneObject> root = SceneObject::Create("Canvas");
    EventSystem& events = *root->AddComponent<EventSystem>();
    Ref<SceneObject> fieldObject = SceneObject::Create("Field", &root->GetTransform());
    InputField& field = *fieldObject->AddComponent<InputField>();
    Ref<SceneObject> otherObject = SceneObject::Create("Other", &root->GetTransform());
};
} // namespace

TEST_F(InputFieldTest, PositionsStayInsideTheText) {
    field.SetText(u"hello");
    field.SetSelectionAnchorPosition(1);
    field.SetSelectionFocusPosition(4);
    EXPECT_EQ(field.CaretPosition(), 4);

    // Setting the caret moves both ends, which collapses the selection.
    field.SetCaretPosition(2);
    EXPECT_EQ(field.SelectionAnchorPosition(), 2);
    EXPECT_EQ(field.SelectionFocusPosition(), 2);

    field.SetCaretPosition(99);
    EXPECT_EQ(field.CaretPosition(), 5);
    field.SetCaretPosition(-3);
    EXPECT_EQ(field.CaretPosition(), 0);

    field.SetSelectionAnchorPosition(5);
    field.SetSelectionFocusPosition(3);
    // Shortening the text pulls existing positions back as well: 5 and 3 both become 2.
    field.SetText(u"hi");
    EXPECT_EQ(field.SelectionAnchorPosition(), 2);
    EXPECT_EQ(field.SelectionFocusPosition(), 2);
}

TEST_F(InputFieldTest, SelectionFocusesAndLeavingResetsOnlyWhenAsked) {
    // One field serves both rounds, so the text and positions are set again before each check.
    for (const bool reset : {true, false}) {
        field.SetResetOnDeactivation(reset);
        field.SetText(u"abcdef");
        events.SetSelectedGameObject(fieldObject.Get());
        EXPECT_TRUE(field.IsFocused());
        field.SetSelectionAnchorPosition(1);
        field.SetSelectionFocusPosition(3);

        // The other object has no selectable component, yet selecting it is enough to take the
        // focus away.
        events.SetSelectedGameObject(otherObject.Get());
        EXPECT_FALSE(field.IsFocused());
        EXPECT_EQ(field.SelectionAnchorPosition(), reset ? 0 : 1) << reset;
        EXPECT_EQ(field.SelectionFocusPosition(), reset ? 0 : 3) << reset;
    }
}

TEST_F(InputFieldTest, NonInteractableFieldIsNotFocusedBySelection) {
    field.SetInteractable(false);
    events.SetSelectedGameObject(fieldObject.Get());
    // Selection and focus are separate: the event system accepts the object, but the field
    // declines to start editing.
    EXPECT_EQ(events.CurrentSelectedGameObject(), fieldObject.Get());
    EXPECT_FALSE(field.IsFocused());
}
