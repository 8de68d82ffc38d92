/*
 * Clicks the keys and special buttons of the on-screen keyboard in a running scene and checks the
 * text, selection, labels and target that result. A test adds its keys and fields, calls
 * StartScene, which wires and labels the keys and leaves the panel hidden, and then gives the
 * keyboard a target, mostly through Attach. The table-driven tests run their cases one after
 * another in a single scene, so the modifiers, the text and the target carry over from case to
 * case unless the loop sets them again. Keys and cases are paired by index where each case has a
 * key of its own.
 */
#include "KeyboardScene.h"

#include <vector>

namespace KeyboardTest {
namespace {

class OnScreenKeyboardTest : public KeyboardScene {
protected:
    // Runs before the test body, so the special buttons reached through
    // Click(&OnScreenKeyboard::...) exist by the time StartScene wires the keyboard.
    OnScreenKeyboardTest() { AddAllSpecials(); }

    // Shows the panel and attaches field, as a managed field entering editing does.
    void Attach(InputField& field) {
        // StartScene leaves the panel hidden and hiding it clears the target, so the panel is
        // shown before Setup names the field.
        panel->SetActive(true);
        keyboard.Setup(&field);
    }
    // Switches modifiers on but not off: both must be off on entry, which a preceding Attach sees
    // to even when the last case left caps lock on. A failing ASSERT here leaves this helper, not
    // the test that called it.
    void SetModifiers(bool caps, bool shift) {
        if (caps)
            Click(&OnScreenKeyboard::capsLockButton); // also turns shift off, so it goes first
        if (shift)
            Click(&OnScreenKeyboard::shiftButton);
        // Checks the end state of both flags, which also catches a modifier left over from an
        // earlier case.
        ASSERT_EQ(keyboard.IsCapsLockOn(), caps);
        ASSERT_EQ(keyboard.IsShiftPressed(), shift);
    }
};

TEST_F(OnScreenKeyboardTest, TypedTextFollowsShiftCapsLockAndTheKeyValues) {
    struct Case {
        bool shift, caps;
        std::u16string primary, secondary;
        std::u16string typed;
    };
    // With shift on, a secondary value is typed as it stands. Without one, a single letter is
    // upper case when exactly one of shift and caps lock is on, so "a" gives "A" with either and
    // "a" with both. A longer word ignores caps lock while shift is on: "Com" gives "Com" with
    // shift, "COM" with caps lock alone and "com" with neither.
    const std::vector<Case> cases = {
        {false, false, u"a", u"", u"a"},
        {false, false, u"A", u"", u"a"},
        {false, true, u"a", u"", u"A"},
        {true, false, u"a", u"", u"A"},
        {true, true, u"a", u"", u"a"},      // both on: lower case
        {true, false, u"é", u"", u"É"},     // letters beyond ASCII
        {false, true, u"ж", u"", u"Ж"},
        {false, false, u"1", u"!", u"1"},
        {true, false, u"1", u"!", u"!"},
        {true, true, u"1", u"!", u"!"},     // the shifted value whatever caps lock says
        {true, true, u"q", u"Q+", u"Q+"},
        {true, false, u"-", u"", u"-"},     // one unit, not a letter
        {false, false, u"Com", u"", u"com"}, // a word: case-mapped unshifted, as stored shifted
        {false, true, u"Com", u"", u"COM"},
        {true, false, u"Com", u"", u"Com"},
        {true, true, u"Com", u"", u"Com"},
        {false, false, u"Space", u"", u"space"}, // a special name listed as a key types itself
        {true, false, u"ß", u"", u"ß"},     // no upper-case form of its own: stays
    };
    std::vector<Key*> keys;
    // The keys go in before StartScene, in table order, so that keys[i] belongs to cases[i].
    for (const Case& c : cases)
        keys.push_back(&AddKey(c.primary, c.secondary));
    // The second argument false makes a plain field without the managed component, so editing is
    // not started by a click and Attach has to do it.
    Field field = AddField("Url", false);
    StartScene();

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(ToUtf8(c.primary) + " shift=" + std::to_string(c.shift) + " caps=" + std::to_string(c.caps));
        // Emptied for each case, so the text afterwards is exactly what one click typed.
        field.input->SetText(u"");
        Attach(*field.input);
        SetModifiers(c.caps, c.shift);
        Click(*keys[i]);
        EXPECT_EQ(field.input->Text(), c.typed);
        EXPECT_FALSE(keyboard.IsShiftPressed()); // shift is one-shot
        // Caps lock, unlike shift, outlasts the typed key.
        EXPECT_EQ(keyboard.IsCapsLockOn(), c.caps);
    }
}

TEST_F(OnScreenKeyboardTest, EachTypedKeyLogsTheCaretAndAnEmptyKeyTypesNothing) {
    Key& a = AddKey(u"a");
    Key& empty = AddKey(u"");
    Field field = AddField("Url", false);
    StartScene();
    Attach(*field.input);
    // Created after StartScene and Attach, so that the comparison below covers the clicks alone.
    LogCapture log;
    Click(a);
    Click(a);
    Click(empty);
    EXPECT_EQ(field.input->Text(), u"aa");
    // Three clicks give two lines: the position is taken after the insertion, so it reads 1 and
    // then 2, and the empty key logs no caret at all.
    EXPECT_EQ(log.Messages(LogLevel::Information), (std::vector<std::string>{"caret position: 1", "caret position: 2"}));
}

TEST_F(OnScreenKeyboardTest, LabelsFollowShiftAndCapsLock) {
    // The two ThenTyped states press another key after the modifiers. That uses up shift but not
    // caps lock, so the labels must return to those of Normal and Caps.
    enum class State { Normal, Caps, Shift, CapsShift, ShiftThenTyped, CapsShiftThenTyped };
    struct Case {
        std::u16string primary, secondary;
        // How many text children the key has before setup; with 0 the setup creates its labels.
        int ownLabels;
        State state;
        std::string primaryLabel, secondaryLabel;
    };
    // Letters are shown as they would be typed: a stored "A" reads "a" in the Normal state, and
    // "a" with both modifiers reads "a" again. A key with a secondary value swaps its two labels
    // under shift and ignores caps lock. Names in the ignore list and special names keep their
    // primary label in each state.
    const std::vector<Case> cases = {
        {u"a", u"", 0, State::Normal, "a", ""},
        {u"A", u"", 0, State::Normal, "a", ""},
        {u"a", u"", 0, State::Caps, "A", ""},
        {u"a", u"", 0, State::Shift, "A", ""},
        {u"a", u"", 0, State::CapsShift, "a", ""},
        {u"a", u"", 0, State::ShiftThenTyped, "a", ""},
        {u"a", u"", 0, State::CapsShiftThenTyped, "A", ""},
        {u"1", u"!", 0, State::Normal, "1", "!"},
        {u"1", u"!", 0, State::Caps, "1", "!"},
        {u"1", u"!", 0, State::Shift, "!", "1"},        // swapped while shift is on
        {u"1", u"!", 0, State::CapsShift, "!", "1"},
        {u"1", u"!", 0, State::ShiftThenTyped, "1", "!"}, // and back when it is released
        {u"Com", u"", 0, State::Caps, "Com", ""},      // a word shows as stored
        {u"Com", u"", 0, State::Shift, "Com", ""},
        {u"Shift", u"x", 2, State::Shift, "Shift", ""},   // in the ignore list: never relabelled
        {u"Space", u"_", 2, State::Shift, "Space", ""},
        {u"space", u"_", 2, State::Shift, "_", "space"},  // the ignore list matches exactly
        {u"LeftArrow", u"<", 0, State::Shift, "LeftArrow", "<"},
        {u"Back", u"", 0, State::Caps, "Back", ""},    // a special key has no secondary label
    };
    std::vector<Key*> keys;
    for (const Case& c : cases)
        keys.push_back(&AddKey(c.primary, c.secondary, c.ownLabels));
    // A separate key to use up shift, so that no key whose labels are compared is itself clicked.
    Key& typing = AddKey(u"z");
    Field field = AddField("Url", false);
    StartScene();

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(ToUtf8(c.primary) + " state " + std::to_string(static_cast<int>(c.state)));
        // Attaching again resets the modifiers and with them the labels that the previous case
        // changed.
        Attach(*field.input);
        const bool caps = c.state == State::Caps || c.state == State::CapsShift || c.state == State::CapsShiftThenTyped;
        // The five states other than Normal and Caps all start with shift pressed.
        const bool shift = c.state != State::Normal && c.state != State::Caps;
        SetModifiers(caps, shift);
        if (c.state == State::ShiftThenTyped || c.state == State::CapsShiftThenTyped)
            Click(typing);
        Key& key = *keys[i];
        ASSERT_TRUE(key.primaryKeyText);
        EXPECT_EQ(key.primaryKeyText->GetText(), c.primaryLabel);
        // A special key has no secondary label. Its case must then expect an empty string, so a
        // row that expects some text cannot pass just because the label is absent.
        if (key.secondaryKeyText)
            EXPECT_EQ(key.secondaryKeyText->GetText(), c.secondaryLabel);
        else
            EXPECT_EQ(c.secondaryLabel, "");
    }
}

TEST_F(OnScreenKeyboardTest, SetupCreatesAndStylesTheLabelsAKeyLacks) {
    Key& digit = AddKey(u"1", u"!");
    Key& letter = AddKey(u"q", u"Q");
    Key& special = AddKey(u"enter");
    // The third argument is the number of labels the key brings along, named Label0, Label1 and so
    // on.
    Key& twoOwn = AddKey(u"2", u"@", 3);
    Key& oneOwn = AddKey(u"3", u"#", 1);
    // Set before StartScene, because the labels are styled there. The alpha of 0 is deliberate:
    // setup raises it to 1, as checked on the label and on the key below.
    digit.SetPrimaryTextColor({1, 0, 0, 0});
    StartScene();

    // A created secondary label sits in the key's top-left corner and shows the shifted value.
    ASSERT_TRUE(digit.secondaryKeyText);
    Text& small = *digit.secondaryKeyText;
    EXPECT_EQ(small.GetSceneObject().Name(), "SecondaryText");
    EXPECT_EQ(small.GetTransform().Parent(), &digit.GetTransform());
    EXPECT_EQ(small.GetText(), "!");
    EXPECT_EQ(small.FontSize(), 24);
    EXPECT_EQ(small.Alignment(), TextAlignment::TopLeft);
    EXPECT_EQ(small.GetColor(), Color(0, 0, 0, 1)); // a colour left at zero shows opaque black
    // Anchors and pivot at (0, 1) tie the label's top-left corner to that of the key, so the
    // offset of (10, -5) runs right and down from there.
    const RectTransform& rect = *small.GetSceneObject().GetComponent<RectTransform>();
    EXPECT_EQ(rect.anchorMin, Vector2(0, 1));
    EXPECT_EQ(rect.anchorMax, Vector2(0, 1));
    EXPECT_EQ(rect.pivot, Vector2(0, 1));
    EXPECT_EQ(rect.anchoredPosition, Vector2(10, -5));
    EXPECT_EQ(rect.sizeDelta, Vector2(0, 0));
    EXPECT_EQ(rect.LocalPosition(), Vector3(5, -5, 0));
    EXPECT_EQ(rect.LocalScale(), Vector3(1, 1, 1));

    Text& big = *digit.primaryKeyText;
    EXPECT_EQ(big.GetSceneObject().Name(), "PrimaryText");
    EXPECT_EQ(big.GetText(), "1");
    EXPECT_EQ(big.FontSize(), 36);
    EXPECT_EQ(big.Alignment(), TextAlignment::Center);
    EXPECT_EQ(big.GetColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(digit.PrimaryTextColor().a, 1); // stored back

    // A letter gets a secondary label too, hidden; a special key gets none.
    ASSERT_TRUE(letter.secondaryKeyText);
    EXPECT_FALSE(letter.secondaryKeyText->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(special.secondaryKeyText);
    // The one child is the created primary label, which shows that no hidden secondary label was
    // added either.
    EXPECT_EQ(special.GetTransform().ChildCount(), 1);

    // Own labels are used first, in hierarchy order; only a missing one is created.
    EXPECT_EQ(twoOwn.GetTransform().ChildCount(), 3);
    EXPECT_EQ(twoOwn.primaryKeyText->GetSceneObject().Name(), "Label0");
    EXPECT_EQ(twoOwn.secondaryKeyText->GetSceneObject().Name(), "Label1");
    EXPECT_EQ(oneOwn.primaryKeyText->GetSceneObject().Name(), "Label0");
    EXPECT_EQ(oneOwn.secondaryKeyText->GetSceneObject().Name(), "SecondaryText");
}

TEST_F(OnScreenKeyboardTest, EditingWithAndWithoutASelection) {
    enum class Op { TypeX, TypeXY, Space, Backspace, Delete, Left, Right };
    struct Case {
        std::u16string text;
        // Positions in UTF-16 code units. Equal values mean a plain caret, different ones a
        // selection, and the focus may lie before the anchor.
        int anchor, focus;
        Op op;
        std::u16string result;
        // Expected for both anchor and focus, since each operation must leave no selection behind.
        int caret;
    };
    // Because of the two units, "a" plus this character has length 3: the caret at 3 is the end,
    // and one step left lands on 1, not 2.
    const std::u16string smile = u"\U0001F600"; // two code units
    // Typing over a selection puts the caret at its start plus the typed length. In "abcd" with 1
    // to 3 selected, "x" replaces "bc" and gives "axd" with the caret at 2, while "xy" gives
    // "axyd" with the caret at 3. Backspace and delete remove just the selection, and at the ends
    // of the text they change nothing.
    const std::vector<Case> cases = {
        {u"abc", 1, 1, Op::TypeX, u"axbc", 2},
        {u"abc", 3, 3, Op::TypeXY, u"abcxy", 5},
        {u"abc", 0, 0, Op::Space, u" abc", 1},
        {u"abcd", 1, 3, Op::TypeX, u"axd", 2},   // replaces the selection
        {u"abcd", 3, 1, Op::TypeXY, u"axyd", 3}, // whichever end the anchor is
        {u"abc", 2, 2, Op::Backspace, u"ac", 1},
        {u"abc", 0, 0, Op::Backspace, u"abc", 0},
        {u"abcd", 3, 1, Op::Backspace, u"ad", 1},
        {u"abc", 1, 1, Op::Delete, u"ac", 1},
        {u"abc", 3, 3, Op::Delete, u"abc", 3},
        {u"abcd", 1, 3, Op::Delete, u"ad", 1},
        {u"abc", 2, 2, Op::Left, u"abc", 1},
        {u"abc", 0, 0, Op::Left, u"abc", 0},
        {u"abc", 2, 2, Op::Right, u"abc", 3},
        {u"abc", 3, 3, Op::Right, u"abc", 3},
        {u"abcd", 3, 1, Op::Left, u"abcd", 1},
        {u"abcd", 1, 3, Op::Right, u"abcd", 1}, // the right arrow, too, goes to the start
        // A surrogate pair is one character: never split by deleting or stepping.
        {u"a" + smile, 3, 3, Op::Backspace, u"a", 1},
        {smile + u"b", 0, 0, Op::Delete, u"b", 0},
        {u"a" + smile, 3, 3, Op::Left, u"a" + smile, 1},
        {smile + u"b", 0, 0, Op::Right, smile + u"b", 2},
    };
    Key& x = AddKey(u"x");
    Key& xy = AddKey(u"xy");
    Field field = AddField("Url", false);
    StartScene();
    // Once is enough here: the panel stays shown, so the target stays, and no case touches a
    // modifier.
    Attach(*field.input);

    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text) + " op " + std::to_string(static_cast<int>(c.op)));
        // The text goes in first, because the two positions set next refer to it.
        field.input->SetText(c.text);
        field.input->SetSelectionAnchorPosition(c.anchor);
        field.input->SetSelectionFocusPosition(c.focus);
        switch (c.op) {
        case Op::TypeX: Click(x); break;
        case Op::TypeXY: Click(xy); break;
        case Op::Space: Click(&OnScreenKeyboard::spaceButton); break;
        case Op::Backspace: Click(&OnScreenKeyboard::backspaceButton); break;
        case Op::Delete: Click(&OnScreenKeyboard::deleteButton); break;
        case Op::Left: Click(&OnScreenKeyboard::leftArrowButton); break;
        case Op::Right: Click(&OnScreenKeyboard::rightArrowButton); break;
        }
        EXPECT_EQ(field.input->Text(), c.result);
        EXPECT_EQ(field.input->SelectionAnchorPosition(), c.caret);
        EXPECT_EQ(field.input->SelectionFocusPosition(), c.caret);
    }
}

TEST_F(OnScreenKeyboardTest, WithoutATargetNothingChanges) {
    Key& x = AddKey(u"x");
    Field field = AddField("Url", false);
    field.input->SetText(u"abc");
    // Placed inside the text, so that a key still acting on the old target would show: backspace
    // would give "ac" and an arrow would move the caret.
    field.input->SetCaretPosition(2);
    StartScene();
    Attach(*field.input);
    panel->SetActive(false); // hiding clears the target
    EXPECT_EQ(keyboard.Target(), nullptr);
    // Showing the panel again does not bring the target back; that takes another Setup.
    panel->SetActive(true);
    LogCapture log;
    // The slots are pointers to members of the keyboard, one for each special button that acts on
    // a field. Enter is among them and must leave the panel open when there is no field to finish.
    for (auto slot : {&OnScreenKeyboard::backspaceButton, &OnScreenKeyboard::deleteButton,
                      &OnScreenKeyboard::spaceButton, &OnScreenKeyboard::leftArrowButton,
                      &OnScreenKeyboard::rightArrowButton, &OnScreenKeyboard::enterButton})
        Click(slot);
    Click(x);
    EXPECT_EQ(field.input->Text(), u"abc");
    EXPECT_EQ(field.input->CaretPosition(), 2);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(PanelShown());
}

TEST_F(OnScreenKeyboardTest, EnterEndsEditingOfAManagedFieldAndTypesNothing) {
    Field managed = AddField("Managed");
    Field plain = AddField("Plain", false);
    StartScene();
    EXPECT_FALSE(PanelShown()); // the panel hides itself before the first frame

    Click(*managed.input); // starts editing: the panel shows and targets the field
    managed.input->SetText(u"ab");
    // With the caret between the two letters, a line break or a word typed by the enter key would
    // change the text.
    managed.input->SetCaretPosition(1);
    ASSERT_TRUE(PanelShown());
    ASSERT_EQ(keyboard.Target(), managed.input);
    Click(&OnScreenKeyboard::enterButton);
    EXPECT_EQ(managed.input->Text(), u"ab");
    EXPECT_FALSE(managed.managed->IsEditing());
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(keyboard.Target(), nullptr);
    // Ending the editing leaves the field selected; just its editing state, the panel and the
    // target go.
    EXPECT_EQ(events.CurrentSelectedGameObject(), managed.object);

    // A plain field has no editing state to end, so enter leaves the panel open, the target set
    // and the text empty.
    Attach(*plain.input);
    Click(&OnScreenKeyboard::enterButton);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(keyboard.Target(), plain.input);
    EXPECT_EQ(plain.input->Text(), u"");
}

TEST_F(OnScreenKeyboardTest, ASecondKeyboardRemovesItselfAndTheFirstKeepsWorking) {
    Key& x = AddKey(u"x");
    Ref<SceneObject> otherPanel = SceneObject::Create("Keyboard 2", &canvas->GetTransform());
    Ref<OnScreenKeyboard> second = otherPanel->AddComponent<OnScreenKeyboard>();
    // The second component must not take over the shared instance even for the time between its
    // creation and its removal.
    EXPECT_EQ(OnScreenKeyboard::Instance.Get(), &keyboard);
    Field field = AddField("Url", false);
    StartScene();
    // A Ref tests false once its object is destroyed, so this shows that the second component is
    // gone after the start.
    EXPECT_FALSE(second);
    EXPECT_TRUE(otherPanel);
    EXPECT_TRUE(otherPanel->ActiveSelf()); // the component went, not its panel
    EXPECT_EQ(OnScreenKeyboard::Instance.Get(), &keyboard);
    Attach(*field.input);
    Click(x);
    EXPECT_EQ(field.input->Text(), u"x");
}

TEST_F(OnScreenKeyboardTest, ABrokenKeyIsSkippedAndTheRestIsWired) {
    // An object with a Key component but no button, which setup must report and pass over.
    Ref<SceneObject> bare = SceneObject::Create("No button", &panel->GetTransform());
    keyboard.keys.emplace_back(bare->AddComponent<Key>());
    // The null entry also comes before the working key, so wiring has to get past both to reach
    // it.
    keyboard.keys.emplace_back(nullptr);
    Key& x = AddKey(u"x");
    Field field = AddField("Url", false);
    // Opened before StartScene, since the wiring that reports the broken entries runs in there.
    LogCapture log;
    StartScene();
    // The panel still hides itself, so the bad entries did not cut the start short.
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"Key::Setup(): the key has no button"}));
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    Attach(*field.input);
    Click(x);
    EXPECT_EQ(field.input->Text(), u"x");

    // A label destroyed later is skipped by styling and relabelling.
    Object::DestroyImmediate(&x.primaryKeyText->GetSceneObject());
    // Pressing shift relabels the keys, x among them, and UpdateText then goes through the same
    // path directly; neither may touch the destroyed label.
    Click(&OnScreenKeyboard::shiftButton);
    x.UpdateText();
    EXPECT_FALSE(x.primaryKeyText);
}

} // namespace
} // namespace KeyboardTest
