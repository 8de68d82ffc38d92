#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Engine/Core/Ref.h"
#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"

namespace Kelvane::OnScreenKeyboard {

// A key of the on-screen keyboard that types text: its own (primary) value, typed and shown
// unshifted, and its shifted (secondary) value shown small in its top-left corner. Values are
// UTF-16, since what a key types goes into a text field whose positions count code units.
class Key : public Engine::Component {
public:
    // Set by Setup when empty.
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Text> primaryKeyText;
    Engine::Ref<Engine::Text> secondaryKeyText;
    // Set in the editor.
    std::u16string primaryValue;
    std::u16string secondaryValue;

    // Stored with the component; UpdateText makes them opaque.
    Engine::Color PrimaryTextColor() const { return m_primaryTextColor; }
    void SetPrimaryTextColor(Engine::Color color) { m_primaryTextColor = color; }
    Engine::Color SecondaryTextColor() const { return m_secondaryTextColor; }
    void SetSecondaryTextColor(Engine::Color color) { m_secondaryTextColor = color; }

    // Finds or creates the button and the two labels, then styles them. Raises when the key
    // has no button, set or on its own object.
    void Setup();
    // Applies values, colours, sizes and placement to the labels that exist.
    void UpdateText();

private:
    friend class OnScreenKeyboard;
    // Exactly one code unit, a letter by its Unicode category.
    static bool IsLetter(std::u16string_view value);
    // One of the special key names, compared ignoring case.
    static bool IsSpecialKey(std::u16string_view value);

    static constexpr std::array<std::u16string_view, 8> specialKeys = {
        u"Back", u"Enter", u"Delete", u"Caps", u"Space", u">", u"<", u"Shift"};

    Engine::Text& CreatePrimaryText();
    Engine::Text& CreateSecondaryText();

    // Colours never set are all zero, alpha included.
    Engine::Color m_primaryTextColor{0, 0, 0, 0};
    Engine::Color m_secondaryTextColor{0, 0, 0, 0};
};

} // namespace Kelvane::OnScreenKeyboard
