/*
 * Works out which state a control is in, turns that state into a colour of its colour set, and
 * fades between colours as the state changes. Nothing is stored per state: each DisplayedColor
 * call reads the state afresh and compares its colour with the fade's goal, so changes show only
 * when a caller keeps asking, with times that do not run backwards.
 */
#include "Engine/UI/Selectable.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/UI/EventSystem.h"

namespace Engine {

namespace {
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

void Selectable::Select() {
    EventSystem* events = EventSystem::Current();
    if (!events)
        throw std::runtime_error("Selectable::Select(): the scene has no event system");
    events->SetSelectedGameObject(&GetSceneObject());
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_pointerDown && m_pointerInside)
        return SelectionState::Pressed;
    if (const EventSystem* events = EventSystem::Current(); events && events->CurrentSelectedGameObject() == &GetSceneObject())
        return SelectionState::Selected;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::StateColor(SelectionState state) const {
    Color c;
    switch (state) {
    case SelectionState::Normal: c = m_colors.normalColor; break;
    case SelectionState::Highlighted: c = m_colors.highlightedColor; break;
    case SelectionState::Pressed: c = m_colors.pressedColor; break;
    case SelectionState::Selected: c = m_colors.selectedColor; break;
    case SelectionState::Disabled: c = m_colors.disabledColor; break;
    }
    c = c * m_colors.colorMultiplier;
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), std::min(c.a, 1.0f)};
}

// A fade starts when the goal colour differs, not the state, so new Colors() fade in too and two
// states of equal colour cause none.
Color Selectable::DisplayedColor(double now) {
    const Color target = StateColor(CurrentSelectionState());
    const float duration = m_colors.fadeDuration;
    auto shownAt = [&](double t) {
        // A zero duration jumps to the goal and keeps the division below from running.
        if (duration <= 0)
            return m_fadeTo;
        return Mix(m_fadeFrom, m_fadeTo, float(std::clamp((t - m_fadeStart) / duration, 0.0, 1.0)));
    };
    if (!m_shown) {
        m_shown = true;
        m_fadeFrom = m_fadeTo = target;
        m_fadeStart = now;
    } else if (target != m_fadeTo) {
        // Must run before m_fadeTo and m_fadeStart change, since shownAt reads them: a channel
        // halfway from 0 to 1 restarts at 0.5 without a jump.
        m_fadeFrom = shownAt(now);
        m_fadeTo = target;
        m_fadeStart = now;
    }
    return shownAt(now);
}

} // namespace Engine
