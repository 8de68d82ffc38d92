#pragma once

#include <string>
#include <vector>

#include "Assets/OnScreenKeyboard/Scripts/Key.h"
#include "Engine/Core/Ref.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/InputField.h"

namespace Kelvane::OnScreenKeyboard {

// The keyboard panel: the single keyboard of the process. It wires its keys and special
// buttons, keeps a one-shot shift and a caps lock, relabels its keys to match them, and edits
// its target field's text, caret and selection. The panel is shown and hidden through its
// object's active state; hiding it clears the target.
class OnScreenKeyboard : public Engine::Component {
public:
    // The one keyboard; none until one is created, and a destroyed one counts as none.
    static inline Engine::Ref<OnScreenKeyboard> Instance;

    // Basic keys: the keys that type text.
    std::vector<Engine::Ref<Key>> keys;
    // Special keys; any may be left empty.
    Engine::Ref<Engine::Button> shiftButton;
    Engine::Ref<Engine::Button> capsLockButton;
    Engine::Ref<Engine::Button> enterButton;
    Engine::Ref<Engine::Button> backspaceButton;
    Engine::Ref<Engine::Button> deleteButton;
    Engine::Ref<Engine::Button> spaceButton;
    Engine::Ref<Engine::Button> leftArrowButton;
    Engine::Ref<Engine::Button> rightArrowButton;
    // Keys whose labels shift and caps lock never rewrite (exact match on primaryValue).
    std::vector<std::u16string> ignoreKeyNames = {u"Shift", u"Caps",  u"Enter",     u"Delete",
                                                  u"Back",  u"Space", u"LeftArrow", u"RightArrow"};

    // Makes field the target, turns caps lock and shift off and relabels the keys.
    void Setup(Engine::InputField* field);
    // Flips the panel object's own active state.
    void ToggleKeyboardVisibility();

    bool IsCapsLockOn() const { return isCapsLockOn; }
    bool IsShiftPressed() const { return isShiftPressed; }
    Engine::InputField* Target() const { return inputField.Get(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnKeyPress(Key& key);
    void ToggleCapsLock();
    void ToggleShift();
    void SubmitText();
    void DeleteCharacter();
    void DeleteCharacterAtCaret();
    void InsertSpaceCharacter();
    void MoveCaretLeft();
    void MoveCaretRight();
    std::u16string GetKeyText(const Key& key) const;
    void InsertCharacter(const std::u16string& character);
    void MoveCaret(int direction);
    void UpdateKeyLabels();
    void UpdateKeyTextForShift(Key& key);
    void UpdateKeyTextForNormal(Key& key);
    void SwapKeyTexts(Key& key);
    void ResetKeyState();
    void AddButtonListeners();
    // A second keyboard removes itself and must not react in the meantime.
    bool IsDuplicate() const { return IsDestroyScheduled(); }

    bool isCapsLockOn = false;
    bool isShiftPressed = false;
    Engine::Ref<Engine::InputField> inputField;
};

} // namespace Kelvane::OnScreenKeyboard
