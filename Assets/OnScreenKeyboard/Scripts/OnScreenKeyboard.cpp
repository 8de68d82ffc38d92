/*
 * Edits the targeted text input field in response to button clicks. Setup picks the field, Start
 * wires the keys to OnKeyPress and the function buttons to their operations, and OnKeyPress turns
 * a key into text with GetKeyText and passes it to InsertCharacter. The caps and shift flags are
 * shared by GetKeyText and the label updates, so code that changes a flag must call
 * UpdateKeyLabels afterwards. Edits change a copy of the text and write it back before any caret
 * move, with positions counted in UTF-16 code units.
 */
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Assets/OnScreenKeyboard/Scripts/ManagedInputField.h"
#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/Unicode.h"
#include "Engine/Text/Utf16.h"

namespace Kelvane::OnScreenKeyboard {

using Engine::Unicode;

namespace {
// Code units of the character just before / at position: a surrogate pair counts as one
// character, so that deleting or stepping over it never leaves half of it behind.
int UnitsBefore(const std::u16string& text, int position) {
    // Callers make sure position is at least 1; the test for 2 keeps the second read in range. In
    // "a" followed by a surrogate pair, position 3 gives 2 and position 1 gives 1.
    if (position >= 2 && Engine::IsLowSurrogate(text[position - 1]) && Engine::IsHighSurrogate(text[position - 2]))
        return 2;
    return 1;
}

int UnitsAt(const std::u16string& text, int position) {
    const int length = static_cast<int>(text.size());
    // Callers pass a position below the length. On the last unit there is no partner to read, so
    // the result is 1.
    if (position + 1 < length && Engine::IsHighSurrogate(text[position]) && Engine::IsLowSurrogate(text[position + 1]))
        return 2;
    return 1;
}

struct Selection {
    int start, end;
    bool Exists() const { return start != end; }
};

Selection SelectionOf(const Engine::InputField& field) {
    // A selection dragged backwards has its anchor after its focus: anchor 5 and focus 2 give
    // start 2, end 5.
    const int anchor = field.SelectionAnchorPosition();
    const int focus = field.SelectionFocusPosition();
    return {std::min(anchor, focus), std::max(anchor, focus)};
}

// Removes the selected range and puts the caret at its start.
void DeleteSelection(Engine::InputField& field, Selection selection) {
    std::u16string text = field.Text();
    text.erase(static_cast<size_t>(selection.start), static_cast<size_t>(selection.end - selection.start));
    field.SetText(std::move(text));
    // The caret is placed after the shorter text is in. Removing 2 to 5 from "abcdef" leaves "abf"
    // with the caret at 2.
    field.SetCaretPosition(selection.start);
}

// Deletes the field's selection when it has one; false when there is none.
bool DeleteSelectionIfAny(Engine::InputField& field) {
    const Selection selection = SelectionOf(field);
    // The result tells Backspace and Delete whether the press is used up: with a selection they
    // remove it and no further character.
    if (!selection.Exists())
        return false;
    DeleteSelection(field, selection);
    return true;
}

} // namespace

void OnScreenKeyboard::Awake() {
    if (Instance && Instance.Get() != this) {
        // The first keyboard stays; this component goes (its panel object stays).
        Engine::Object::Destroy(this);
        return;
    }
    // ManagedInputField reaches the keyboard through Instance to show, target and hide it.
    Instance = Engine::Ref<OnScreenKeyboard>(this);
}

void OnScreenKeyboard::OnEnable() {
    if (IsDuplicate())
        return;
    ResetKeyState();
}

void OnScreenKeyboard::Start() {
    if (IsDuplicate())
        return;
    const Engine::Ref<OnScreenKeyboard> self(this);
    for (size_t i = 0; i < keys.size(); ++i) {
        Key* key = keys[i].Get();
        if (!key) {
            Engine::Log::Warning("OnScreenKeyboard: key " + std::to_string(i) + " of the keys list is empty; skipped");
            continue;
        }
        // One broken key must not leave the rest unwired and the panel showing.
        if (!Engine::RunGuarded([key] { key->Setup(); }))
            continue;
        const Engine::Ref<Key> keyRef(key);
        // Setup has either found a button or raised, so button needs no check here. The listener
        // tests both Refs at each click before using them.
        key->button->OnClick().AddListener([self, keyRef] {
            if (self && keyRef)
                self->OnKeyPress(*keyRef);
        });
    }
    AddButtonListeners();
    // This comes after the wiring and flips the panel's state, so a panel active at this point is
    // hidden.
    ToggleKeyboardVisibility();
}

void OnScreenKeyboard::OnDisable() {
    if (IsDuplicate())
        return;
    // With no target the edit operations return early until Setup gives a new one. A caller
    // therefore activates the panel first and calls Setup second, as ManagedInputField::Selected
    // does.
    inputField = nullptr;
}

void OnScreenKeyboard::AddButtonListeners() {
    const Engine::Ref<OnScreenKeyboard> self(this);
    auto wire = [&self](const Engine::Ref<Engine::Button>& button, void (OnScreenKeyboard::*operation)()) {
        if (button)
            button->OnClick().AddListener([self, operation] {
                if (self)
                    (self.Get()->*operation)();
            });
    };
    wire(capsLockButton, &OnScreenKeyboard::ToggleCapsLock);
    wire(shiftButton, &OnScreenKeyboard::ToggleShift);
    wire(enterButton, &OnScreenKeyboard::SubmitText);
    wire(backspaceButton, &OnScreenKeyboard::DeleteCharacter);
    wire(deleteButton, &OnScreenKeyboard::DeleteCharacterAtCaret);
    wire(spaceButton, &OnScreenKeyboard::InsertSpaceCharacter);
    wire(leftArrowButton, &OnScreenKeyboard::MoveCaretLeft);
    wire(rightArrowButton, &OnScreenKeyboard::MoveCaretRight);
}

void OnScreenKeyboard::Setup(Engine::InputField* field) {
    inputField = Engine::Ref<Engine::InputField>(field);
    isCapsLockOn = false;
    isShiftPressed = false;
    UpdateKeyLabels();
}

void OnScreenKeyboard::ToggleKeyboardVisibility() {
    Engine::SceneObject& panel = GetSceneObject();
    panel.SetActive(!panel.ActiveSelf());
}

void OnScreenKeyboard::ResetKeyState() {
    isCapsLockOn = false;
    isShiftPressed = false;
    UpdateKeyLabels();
}

void OnScreenKeyboard::ToggleShift() {
    isShiftPressed = !isShiftPressed;
    UpdateKeyLabels();
}

void OnScreenKeyboard::ToggleCapsLock() {
    // Clearing shift first ends a pending shift and makes UpdateKeyLabels take the normal path,
    // which rewrites both labels.
    isShiftPressed = false;
    isCapsLockOn = !isCapsLockOn;
    UpdateKeyLabels();
}

void OnScreenKeyboard::OnKeyPress(Key& key) {
    // The text is read before shift is cleared, since shift lasts for one key: after shift,
    // pressing "1" twice types "!" and then "1". The space button calls InsertCharacter without
    // this method and leaves shift on.
    InsertCharacter(GetKeyText(key));
    if (isShiftPressed) {
        isShiftPressed = false;
        UpdateKeyLabels();
    }
}

std::u16string OnScreenKeyboard::GetKeyText(const Key& key) const {
    // A letter "a" without a secondary value gives "a" plain, "A" with caps or shift alone, and
    // "a" with both. Under shift a secondary value wins, whatever the caps state.
    if (!isShiftPressed)
        return isCapsLockOn ? Unicode::ToUpper(key.primaryValue) : Unicode::ToLower(key.primaryValue);
    if (!key.secondaryValue.empty())
        return key.secondaryValue;
    if (Key::IsLetter(key.primaryValue))
        return isCapsLockOn ? Unicode::ToLower(key.primaryValue) : Unicode::ToUpper(key.primaryValue);
    return key.primaryValue;
}

void OnScreenKeyboard::UpdateKeyLabels() {
    for (const Engine::Ref<Key>& entry : keys) {
        Key* key = entry.Get();
        // A special key set up without a secondary label is skipped here, as are empty list
        // entries. UpdateKeyTextForNormal and UpdateKeyTextForShift rely on this check and use the
        // labels directly.
        if (!key || !key->primaryKeyText || !key->secondaryKeyText)
            continue;
        // This match is on the exact value, case included, unlike Key::IsSpecialKey.
        if (std::find(ignoreKeyNames.begin(), ignoreKeyNames.end(), key->primaryValue) != ignoreKeyNames.end())
            continue;
        if (isShiftPressed)
            UpdateKeyTextForShift(*key);
        else
            UpdateKeyTextForNormal(*key);
    }
}

void OnScreenKeyboard::UpdateKeyTextForNormal(Key& key) {
    std::u16string primary = key.primaryValue;
    if (Key::IsLetter(primary))
        primary = isCapsLockOn ? Unicode::ToUpper(primary) : Unicode::ToLower(primary);
    // Both labels are rewritten from the stored values, which undoes a swap made for shift.
    key.primaryKeyText->SetText(Engine::ToUtf8(primary));
    key.secondaryKeyText->SetText(Engine::ToUtf8(key.secondaryValue));
}

void OnScreenKeyboard::UpdateKeyTextForShift(Key& key) {
    if (!key.secondaryValue.empty()) {
        SwapKeyTexts(key);
        return;
    }
    std::u16string primary = key.primaryValue;
    if (Key::IsLetter(primary))
        primary = isCapsLockOn ? Unicode::ToLower(primary) : Unicode::ToUpper(primary);
    key.primaryKeyText->SetText(Engine::ToUtf8(primary));
}

void OnScreenKeyboard::SwapKeyTexts(Key& key) {
    // The text to move is read from the label, so the normal text must be showing. That holds
    // because only ToggleShift updates labels with shift on, coming from shift off. "1" and "!"
    // become "!" and "1"; a second swap in a row would leave "!" in both.
    std::string shown = key.primaryKeyText->GetText();
    key.primaryKeyText->SetText(Engine::ToUtf8(key.secondaryValue));
    key.secondaryKeyText->SetText(std::move(shown));
}

void OnScreenKeyboard::InsertCharacter(const std::u16string& character) {
    Engine::InputField* field = inputField.Get();
    if (!field || character.empty())
        return;
    const int length = static_cast<int>(character.size());
    const Selection selection = SelectionOf(*field);
    std::u16string text = field->Text();
    if (!selection.Exists()) {
        text.insert(static_cast<size_t>(field->CaretPosition()), character);
        field->SetText(std::move(text));
        field->SetCaretPosition(field->CaretPosition() + length);
    } else {
        // Typing over a selection replaces it: in "hello" with 1 to 4 selected, "a" gives "hao"
        // and the caret goes to 2. Length counts code units, so a surrogate pair moves the caret
        // by 2.
        text.erase(static_cast<size_t>(selection.start), static_cast<size_t>(selection.end - selection.start));
        text.insert(static_cast<size_t>(selection.start), character);
        field->SetText(std::move(text));
        field->SetCaretPosition(selection.start + length);
    }
    Engine::Log::Info("caret position: " + std::to_string(field->CaretPosition()));
}

void OnScreenKeyboard::InsertSpaceCharacter() { InsertCharacter(u" "); }

void OnScreenKeyboard::DeleteCharacter() {
    Engine::InputField* field = inputField.Get();
    if (!field || DeleteSelectionIfAny(*field))
        return;
    const int caret = field->CaretPosition();
    if (caret == 0)
        return;
    std::u16string text = field->Text();
    const int units = UnitsBefore(text, caret);
    // With the caret at 3, just after a surrogate pair, this erases units 1 and 2 and the caret
    // goes to 1.
    text.erase(static_cast<size_t>(caret - units), static_cast<size_t>(units));
    field->SetText(std::move(text));
    field->SetCaretPosition(caret - units);
}

void OnScreenKeyboard::DeleteCharacterAtCaret() {
    Engine::InputField* field = inputField.Get();
    if (!field || DeleteSelectionIfAny(*field))
        return;
    const int caret = field->CaretPosition();
    std::u16string text = field->Text();
    if (caret >= static_cast<int>(text.size()))
        return;
    // The erased units lie after the caret, so its position is still right and is not set again.
    text.erase(static_cast<size_t>(caret), static_cast<size_t>(UnitsAt(text, caret)));
    field->SetText(std::move(text));
}

void OnScreenKeyboard::MoveCaret(int direction) {
    Engine::InputField* field = inputField.Get();
    if (!field)
        return;
    const Selection selection = SelectionOf(*field);
    if (selection.Exists()) {
        // Either arrow lands on the selection's start.
        field->SetCaretPosition(selection.start);
        return;
    }
    // One character per step, a surrogate pair being one character.
    const std::u16string& text = field->Text();
    const int length = static_cast<int>(text.size());
    int caret = field->CaretPosition();
    // The sign of direction picks the side and its size the number of steps. The caret tests keep
    // UnitsBefore and UnitsAt within the text, and steps past either end do nothing.
    for (int i = 0; i < std::abs(direction); ++i) {
        if (direction < 0 && caret > 0)
            caret -= UnitsBefore(text, caret);
        else if (direction > 0 && caret < length)
            caret += UnitsAt(text, caret);
    }
    field->SetCaretPosition(std::clamp(caret, 0, length));
}

void OnScreenKeyboard::MoveCaretLeft() { MoveCaret(-1); }
void OnScreenKeyboard::MoveCaretRight() { MoveCaret(+1); }

void OnScreenKeyboard::SubmitText() {
    Engine::InputField* field = inputField.Get();
    if (!field)
        return;
    // Enter adds no text. It ends editing through the ManagedInputField beside the field, whose
    // Deselected hides this panel; without that component the press does nothing.
    if (ManagedInputField* managed = field->GetSceneObject().GetComponent<ManagedInputField>())
        managed->Deselected();
}

} // namespace Kelvane::OnScreenKeyboard
