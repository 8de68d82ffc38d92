/*
 * Edits UTF-16 text through two positions, an anchor and a focus, which are equal when nothing is
 * selected. Insertions and deletions first remove any selection, then act at the focus and
 * collapse both positions there. Being focused and holding the shared text focus are separate
 * states, and changing one here doesn't change the other.
 */
#include "Engine/UI/InputField.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/Text/Utf16.h"

namespace Engine {

namespace {
// Code units of the character just before / at position.
int UnitsBefore(const std::u16string& text, int position) {
    // Tests the low half first because it is the unit nearest the caret. In "a" plus one surrogate
    // pair, position 3 gives 2 and position 1 gives 1.
    if (position >= 2 && IsLowSurrogate(text[position - 1]) && IsHighSurrogate(text[position - 2]))
        return 2;
    return 1;
}

int UnitsAt(const std::u16string& text, int position) {
    const int length = static_cast<int>(text.size());
    if (position + 1 < length && IsHighSurrogate(text[position]) && IsLowSurrogate(text[position + 1]))
        return 2;
    return 1;
}
} // namespace

int InputField::Clamp(int position) const {
    return std::clamp(position, 0, static_cast<int>(m_text.size()));
}

void InputField::SetText(std::u16string text) {
    m_text = std::move(text);
    // Runs after the text is replaced, since Clamp measures the current text.
    m_anchor = Clamp(m_anchor);
    m_focus = Clamp(m_focus);
}

void InputField::SetCaretPosition(int position) { m_anchor = m_focus = Clamp(position); }

void InputField::ActivateInputField() {
    if (IsInteractable())
        m_focused = true;
}

void InputField::DeactivateInputField() {
    if (!m_focused)
        return;
    m_focused = false;
    if (m_resetOnDeactivation)
        m_anchor = m_focus = 0;
}

// Removes the selected range and puts the caret at its start; false when nothing is selected.
bool InputField::DeleteSelection() {
    const int start = std::min(m_anchor, m_focus);
    const int end = std::max(m_anchor, m_focus);
    if (start == end)
        return false;
    m_text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    SetCaretPosition(start);
    return true;
}

void InputField::InsertAtCaret(std::u16string_view text) {
    if (text.empty())
        return;
    DeleteSelection();
    // Any selection has been collapsed by now, so m_focus is its former start.
    m_text.insert(static_cast<size_t>(m_focus), text);
    SetCaretPosition(m_focus + static_cast<int>(text.size()));
}

void InputField::DeleteBeforeCaret() {
    // Removing a selection uses up the whole delete; no further character goes with it.
    if (DeleteSelection() || m_focus == 0)
        return;
    const int units = UnitsBefore(m_text, m_focus);
    m_text.erase(static_cast<size_t>(m_focus - units), static_cast<size_t>(units));
    SetCaretPosition(m_focus - units);
}

void InputField::DeleteAtCaret() {
    if (DeleteSelection() || m_focus >= static_cast<int>(m_text.size()))
        return;
    // The removed units follow the caret, so neither position has to move.
    m_text.erase(static_cast<size_t>(m_focus), static_cast<size_t>(UnitsAt(m_text, m_focus)));
}

void InputField::MoveCaret(int characters) {
    if (m_anchor != m_focus) {
        SetCaretPosition(std::min(m_anchor, m_focus));
        return;
    }
    const int length = static_cast<int>(m_text.size());
    int caret = m_focus;
    // Steps past either end of the text do nothing, so a large count stops at the edge.
    for (int i = 0; i < std::abs(characters); ++i) {
        if (characters < 0 && caret > 0)
            caret -= UnitsBefore(m_text, caret);
        else if (characters > 0 && caret < length)
            caret += UnitsAt(m_text, caret);
    }
    SetCaretPosition(caret);
}

void InputField::ReleaseTextFocus() {
    // Another field may have taken the text focus since, and it must keep it.
    if (s_textFocus.Get() == this)
        s_textFocus = nullptr;
}

} // namespace Engine
