#pragma once

#include <string>
#include <string_view>

#include "Engine/Core/Event.h"
#include "Engine/Core/Ref.h"
#include "Engine/Math/Color.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

// How an input field draws its text: on one line inside its rectangle, `padding` UI units in
// from the left and right, centred vertically.
struct InputFieldStyle {
    float fontSize = 14;
    Color textColor = Color::Black();
    Color placeholderColor{0.2f, 0.2f, 0.2f, 0.5f};
    Color selectionColor{0.66f, 0.81f, 1, 0.75f};
    float padding = 10;
    bool operator==(const InputFieldStyle&) const = default;
};

// A text input field. Its text is UTF-16 and every position (caret, selection anchor and
// focus) counts 16-bit code units. Positions always lie within the text: setting the text
// pulls them back to its new length, and setting a position clamps it.
class InputField : public Selectable {
public:
    const std::u16string& Text() const { return m_text; }
    void SetText(std::u16string text);

    // The caret is the selection's focus, the end that moves.
    int CaretPosition() const { return m_focus; }
    // Moves the caret and collapses the selection onto it.
    void SetCaretPosition(int position);
    int SelectionAnchorPosition() const { return m_anchor; }
    void SetSelectionAnchorPosition(int position) { m_anchor = Clamp(position); }
    int SelectionFocusPosition() const { return m_focus; }
    void SetSelectionFocusPosition(int position) { m_focus = Clamp(position); }

    // Editing at the caret, a surrogate pair counting as one character so that no edit
    // leaves half of one behind. With a selection, typing replaces it, either delete removes
    // it, and either caret step lands on its start.
    void InsertAtCaret(std::u16string_view text);
    void DeleteBeforeCaret();
    void DeleteAtCaret();
    // Moves the caret by whole characters (negative: left), collapsing the selection.
    void MoveCaret(int characters);

    // Text focus: the one field that typing on a physical keyboard edits, set by whatever
    // starts and ends the field's editing. None when no field has it or it was destroyed.
    static InputField* TextFocus() { return s_textFocus.Get(); }
    void TakeTextFocus() { s_textFocus = Ref<InputField>(this); }
    // Does nothing unless this field has the text focus.
    void ReleaseTextFocus();
    // Ends editing from a keyboard (its Enter): tells OnEndEdit's listeners.
    void EndEdit() { m_onEndEdit.Invoke(); }
    Event<>& OnEndEdit() { return m_onEndEdit; }

    // Focus: the field is being typed into. Activating an inactive or non-interactable
    // field does nothing.
    bool IsFocused() const { return m_focused; }
    void ActivateInputField();
    // Ends focus; with ResetOnDeactivation the caret goes to 0 and the selection collapses.
    void DeactivateInputField();

    bool ResetOnDeactivation() const { return m_resetOnDeactivation; }
    void SetResetOnDeactivation(bool reset) { m_resetOnDeactivation = reset; }
    // Caret blinks per second.
    float CaretBlinkRate() const { return m_caretBlinkRate; }
    void SetCaretBlinkRate(float rate) { m_caretBlinkRate = rate; }

    // Shown in place of the text while the text is empty (UTF-8).
    const std::string& Placeholder() const { return m_placeholder; }
    void SetPlaceholder(std::string placeholder) { m_placeholder = std::move(placeholder); }
    const InputFieldStyle& Style() const { return m_style; }
    void SetStyle(const InputFieldStyle& style) { m_style = style; }

    // Selecting a field activates it; moving the selection away deactivates it.
    void OnSelect() override { ActivateInputField(); }
    void OnDeselect() override { DeactivateInputField(); }
    void OnDisable() override { DeactivateInputField(); }

private:
    int Clamp(int position) const;
    bool DeleteSelection();

    static inline Ref<InputField> s_textFocus;

    std::u16string m_text;
    std::string m_placeholder;
    InputFieldStyle m_style;
    int m_anchor = 0;
    int m_focus = 0;
    bool m_focused = false;
    bool m_resetOnDeactivation = true;
    float m_caretBlinkRate = 0.85f;
    Event<> m_onEndEdit;
};

} // namespace Engine
