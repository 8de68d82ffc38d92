/*
 * Checks how a button's selection state follows from its own switches, the pointer and the event
 * system, and how that state becomes a shown colour. The fixture gives each state its own grey, a
 * multiplier of 2 and a fade of 0.2 seconds. DisplayedColor takes the time as an argument, so the
 * fade test needs no waiting, but its calls must stay in order: each answer depends on the looks
 * before it.
 */
#include <gtest/gtest.h>

#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/EventSystem.h"

using namespace Engine;

namespace {
using State = Selectable::SelectionState;

class SelectableStateTest : public ::testing::Test {
protected:
    World world;
    Ref<SceneObject> root = SceneObject::Create("Canvas");
    EventSystem& events = *root->AddComponent<EventSystem>();
    Ref<SceneObject> object = SceneObject::Create("Button", &root->GetTransform());
    Button& button = *object->AddComponent<Button>();

    SelectableStateTest() {
        ColorBlock colors;
        colors.normalColor = {0.1f, 0.1f, 0.1f, 1};
        colors.highlightedColor = {0.2f, 0.2f, 0.2f, 1};
        colors.pressedColor = {0.3f, 0.3f, 0.3f, 1};
        colors.selectedColor = {0.4f, 0.4f, 0.4f, 1};
        colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
        colors.colorMultiplier = 2;
        colors.fadeDuration = 0.2f;
        button.SetColors(colors);
    }
};
} // namespace

TEST_F(SelectableStateTest, StateFollowsInteractabilityPointerAndSelection) {
    struct Case {
        const char* name;
        bool interactable, inside, down, selected;
        State expected;
    };
    const Case cases[] = {
        {"idle", true, false, false, false, State::Normal},
        {"pointer over", true, true, false, false, State::Highlighted},
        {"pressed on it", true, true, true, false, State::Pressed},
        {"held but dragged off", true, false, true, false, State::Normal},
        {"selected", true, false, false, true, State::Selected},
        {"selected wins over the pointer over it", true, true, false, true, State::Selected},
        {"pressed wins over selected", true, true, true, true, State::Pressed},
        {"not interactable wins over everything", false, true, true, true, State::Disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.SetInteractable(c.interactable);
        button.SetPointerInside(c.inside);
        button.SetPointerDown(c.down);
        // Selection lives in the event system rather than in the button; null clears what an
        // earlier row selected.
        events.SetSelectedGameObject(c.selected ? object.Get() : nullptr);
        EXPECT_EQ(button.CurrentSelectionState(), c.expected);
    }
    // The last row set the pointer inside and down, so a disabled component has to win over a
    // press just as a non-interactable one does.
    button.SetInteractable(true);
    button.SetEnabled(false);
    EXPECT_EQ(button.CurrentSelectionState(), State::Disabled);
}

TEST_F(SelectableStateTest, StateColourIsMultipliedAndCapped) {
    EXPECT_EQ(button.StateColor(State::Normal), Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(button.StateColor(State::Pressed), Color(0.6f, 0.6f, 0.6f, 1));
    // The multiplier acts on alpha too: 0.5 * 2 = 1 in all four channels. The normal state's alpha
    // of 1 would become 2 and is held at 1.
    EXPECT_EQ(button.StateColor(State::Disabled), Color(1, 1, 1, 1));
}

TEST_F(SelectableStateTest, ShownColourFadesToTheNewStateOverTheFadeDuration) {
    EXPECT_EQ(button.DisplayedColor(10.0), Color(0.2f, 0.2f, 0.2f, 1));  // the first look: no fade
    button.SetPointerInside(true);                                       // to 0.4
    // SetPointerInside carries no time, so the fade starts at the first look after it. Without
    // this look at 10.0, 10.1 would not be the halfway point.
    EXPECT_NEAR(button.DisplayedColor(10.0).r, 0.2f, 1e-6f);
    EXPECT_NEAR(button.DisplayedColor(10.1).r, 0.3f, 1e-5f);
    // Turning back halfway fades from what is shown, not from the old target.
    button.SetPointerInside(false);
    EXPECT_NEAR(button.DisplayedColor(10.1).r, 0.3f, 1e-5f);
    // The second fade runs from 0.3 at 10.1 to 0.2 at 10.3, so half of it gives 0.25.
    EXPECT_NEAR(button.DisplayedColor(10.2).r, 0.25f, 1e-5f);
    EXPECT_NEAR(button.DisplayedColor(10.3).r, 0.2f, 1e-5f);
    EXPECT_NEAR(button.DisplayedColor(50.0).r, 0.2f, 1e-5f);

    ColorBlock instant = button.Colors();
    instant.fadeDuration = 0;
    button.SetColors(instant);
    // No time passes between the last look and the next one, so only a fade of zero length can
    // already show 0.2 * 2 = 0.4.
    button.SetPointerInside(true);
    EXPECT_EQ(button.DisplayedColor(50.0), Color(0.4f, 0.4f, 0.4f, 1));
}
