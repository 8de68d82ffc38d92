/*
 * Sets up and styles one keyboard key's button and its two text labels. Setup resolves the button
 * first, since labels are searched for and created beneath it, and finishes with UpdateText, which
 * writes values and styling to whichever labels exist. IsLetter and IsSpecialKey sort keys by
 * their primary value and so decide whether the small secondary label is created or shown.
 */
#include "Assets/OnScreenKeyboard/Scripts/Key.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/Unicode.h"
#include "Engine/Text/Utf16.h"
#include "Engine/UI/RectTransform.h"

namespace Kelvane::OnScreenKeyboard {

using Engine::RectTransform;
using Engine::Text;
using Engine::TextAlignment;

// The size test comes first so that value[0] is not read from an empty value. A letter stored as a
// surrogate pair has two units and gives false.
bool Key::IsLetter(std::u16string_view value) { return value.size() == 1 && Engine::Unicode::IsLetter(value[0]); }

bool Key::IsSpecialKey(std::u16string_view value) {
    // Ordinal comparison ignoring case: compare the upper-cased code units.
    const std::u16string upper = Engine::Unicode::ToUpper(value);
    return std::any_of(specialKeys.begin(), specialKeys.end(),
                       [&](std::u16string_view key) { return Engine::Unicode::ToUpper(key) == upper; });
}

void Key::Setup() {
    if (!button)
        button = Engine::Ref<Engine::Button>(GetSceneObject().GetComponent<Engine::Button>());
    if (!button)
        throw std::runtime_error("Key::Setup(): the key has no button");

    const std::vector<Text*> labels = Text::FindInChildren(button->GetSceneObject());
    // With two or more labels, the first two found become primary and secondary, so their order
    // under the button matters. A single label becomes the primary one.
    if (labels.size() >= 2) {
        primaryKeyText = Engine::Ref<Text>(labels[0]);
        secondaryKeyText = Engine::Ref<Text>(labels[1]);
    } else {
        primaryKeyText = Engine::Ref<Text>(labels.empty() ? &CreatePrimaryText() : labels[0]);
        // A special key keeps whatever secondary label it was stored with.
        if (!IsSpecialKey(primaryValue))
            secondaryKeyText = Engine::Ref<Text>(&CreateSecondaryText());
    }
    UpdateText();
}

Text& Key::CreatePrimaryText() {
    Text& text = Text::CreateLabelObject("PrimaryText", button->GetTransform());
    text.SetAlignment(TextAlignment::Center);
    return text;
}

Text& Key::CreateSecondaryText() {
    Text& text = Text::CreateLabelObject("SecondaryText", button->GetTransform());
    text.SetAlignment(TextAlignment::Center);
    RectTransform& rect = RectTransform::Of(text.GetSceneObject());
    rect.SetLocalScale({1, 1, 1});
    rect.SetLocalPosition({5, -5, 0});
    rect.sizeDelta = {25, 25};
    return text;
}

void Key::UpdateText() {
    // Labels are always opaque, whatever alpha the editor holds.
    m_primaryTextColor.a = 1;
    m_secondaryTextColor.a = 1;

    if (primaryKeyText) {
        primaryKeyText->SetText(Engine::ToUtf8(primaryValue));
        primaryKeyText->SetColor(m_primaryTextColor);
        primaryKeyText->SetFontSize(36);
        primaryKeyText->SetAlignment(TextAlignment::Center);
    }
    if (secondaryKeyText) {
        // A key with "1" and "!" shows both labels, while "a" or "Enter" hides the secondary one.
        const bool shown = !IsLetter(primaryValue) && !IsSpecialKey(primaryValue);
        secondaryKeyText->SetActive(shown);
        if (shown) {
            secondaryKeyText->SetText(Engine::ToUtf8(secondaryValue));
            secondaryKeyText->SetColor(m_secondaryTextColor);
            secondaryKeyText->SetFontSize(24);
            secondaryKeyText->SetAlignment(TextAlignment::TopLeft);
            RectTransform& rect = RectTransform::Of(secondaryKeyText->GetSceneObject());
            // Anchors and pivot all use the top-left corner, so the label sits 10 units right of
            // it and 5 below. This replaces the placement given by CreateSecondaryText.
            rect.anchorMin = {0, 1};
            rect.anchorMax = {0, 1};
            rect.pivot = {0, 1};
            rect.anchoredPosition = {10, -5};
            rect.sizeDelta = {0, 0};
        }
    }
}

} // namespace Kelvane::OnScreenKeyboard
