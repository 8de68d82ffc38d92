/*
 * Turns presses on the panel's buttons into edits of one target input field. Start wires each key
 * and special button to a listener, and from then on a press either inserts text, deletes, moves
 * the caret, ends editing or changes the shift and caps state. That state decides both what a key
 * types and what its labels show, so code that changes it relabels the keys afterwards. Setup
 * supplies the target and hiding the panel drops it, so a caller has to show the panel first and
 * call Setup second.
 */
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"

#include <algorithm>
#include <string>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/Unicode.h"
#include "Engine/Text/Utf16.h"

namespace Kelvane::OnScreenKeyboard {

using Engine::Unicode;

void OnScreenKeyboard::Awake() {
    if (Instance && Instance.Get() != this) {
        // The first keyboard stays; this component goes (its panel object stays).
        Engine::Object::Destroy(this);
        return;
    }
    // Held as a Ref, so once this keyboard is destroyed the test above sees none and a later
    // keyboard can take its place.
    Instance = Engine::Ref<OnScreenKeyboard>(this);
}

// Runs each time the panel is shown. A shift or caps lock left on before hiding does not carry
// over.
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
        // The listener can outlive the keyboard or the key, so it holds Refs to both and does
        // nothing once either is gone.
        const Engine::Ref<Key> keyRef(key);
        key->button->OnClick().AddListener([self, keyRef] {
            if (self && keyRef)
                self->OnKeyPress(*keyRef);
        });
    }
    AddButtonListeners();
    // The panel is still active while it is being wired, so this flip hides it. It comes last,
    // after the keys have their labels and listeners.
    ToggleKeyboardVisibility();
}

void OnScreenKeyboard::OnDisable() {
    if (IsDuplicate())
        return;
    inputField = nullptr;
}

void OnScreenKeyboard::AddButtonListeners() {
    const Engine::Ref<OnScreenKeyboard> self(this);
    // Takes the operation as a member pointer so that one listener body serves all the special
    // buttons; a button left empty is skipped.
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
    isShiftPressed = false;
    isCapsLockOn = !isCapsLockOn;
    UpdateKeyLabels();
}

// The text is taken before shift is cleared, otherwise the shifted value would never be typed.
// Space, delete and the arrows don't come through here, so they leave a pending shift on.
void OnScreenKeyboard::OnKeyPress(Key& key) {
    InsertCharacter(GetKeyText(key));
    if (isShiftPressed) {
        isShiftPressed = false;
        UpdateKeyLabels();
    }
}

// A key "a" without a secondary value types "a", with caps lock "A", with shift "A", and with both
// "a" again. A key "1" with secondary "!" types "1" with or without caps lock and "!" with shift.
std::u16string OnScreenKeyboard::GetKeyText(const Key& key) const {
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
        // OnEnable can get here before Start has run Key::Setup, when labels may not exist yet.
        if (!key || !key->primaryKeyText || !key->secondaryKeyText)
            continue;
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

// The corner label takes over what the main label shows now, so the labels must be in their normal
// state on entry: "1" with a small "!" becomes "!" with a small "1". A second run without
// UpdateKeyTextForNormal in between would leave "!" in both. This holds because shift only turns
// on from off, and every other change turns it off.
void OnScreenKeyboard::SwapKeyTexts(Key& key) {
    std::string shown = key.primaryKeyText->GetText();
    key.primaryKeyText->SetText(Engine::ToUtf8(key.secondaryValue));
    key.secondaryKeyText->SetText(std::move(shown));
}

void OnScreenKeyboard::InsertCharacter(const std::u16string& character) {
    Engine::InputField* field = inputField.Get();
    if (!field || character.empty())
        return;
    field->InsertAtCaret(character);
    Engine::Log::Info("caret position: " + std::to_string(field->CaretPosition()));
}

void OnScreenKeyboard::InsertSpaceCharacter() { InsertCharacter(u" "); }

void OnScreenKeyboard::DeleteCharacter() {
    if (Engine::InputField* field = inputField.Get())
        field->DeleteBeforeCaret();
}

void OnScreenKeyboard::DeleteCharacterAtCaret() {
    if (Engine::InputField* field = inputField.Get())
        field->DeleteAtCaret();
}

void OnScreenKeyboard::MoveCaret(int direction) {
    if (Engine::InputField* field = inputField.Get())
        field->MoveCaret(direction);
}

void OnScreenKeyboard::MoveCaretLeft() { MoveCaret(-1); }
void OnScreenKeyboard::MoveCaretRight() { MoveCaret(+1); }

// Ending the edit leads ManagedInputField to hide this panel, and OnDisable then clears the
// target. Code added after EndEdit can't count on inputField still being set.
void OnScreenKeyboard::SubmitText() {
    if (Engine::InputField* field = inputField.Get())
        field->EndEdit();
}

} // namespace Kelvane::OnScreenKeyboard
