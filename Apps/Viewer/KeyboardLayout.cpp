/*
 * Lays out the on-screen keyboard from a table of rows and connects the resulting objects to the
 * keyboard component. Build works in two passes: the first places a rectangle for every table
 * entry and remembers the pair, the second runs once the keyboard component exists and either
 * assigns a special button or registers a typing key. The table outlives every call, so pointers
 * into it can be kept between the passes.
 */
#include "KeyboardLayout.h"

#include <string>
#include <vector>

#include "Assets/OnScreenKeyboard/Scripts/Key.h"
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Engine/Text/Utf16.h"
#include "MenuWidgets.h"

using namespace Engine;
using Kelvane::OnScreenKeyboard::Key;
using Kelvane::OnScreenKeyboard::OnScreenKeyboard;
using namespace MenuWidgets;

namespace {
constexpr float k_Key = 70;
constexpr float k_Gap = 8;
constexpr float k_Margin = 20;
// The digit row is taller: its keys show their shifted symbol in the top-left corner, which
// would touch the centred digit on a square key.
constexpr float k_DigitRow = k_Key + 30;

// One place on a row: a typing key (primary and shifted value) or a special button, which
// the keyboard wires by its role.
struct KeyPlace {
    const char* primary;
    const char* secondary = "";
    float width = k_Key;
    // Names the keyboard's member that receives this button; null marks a typing key.
    Ref<Button> OnScreenKeyboard::*special = nullptr;
};

using Row = std::vector<KeyPlace>;

// Returned by reference to a single static table, because Build keeps pointers to its entries and
// recognises the digit row by address. Widths must fit the panel: the Caps row takes 100 + 9 * 70
// + 110 for keys, 10 * 8 for gaps and 2 * 20 for margins, exactly the 960 of k_Width.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {{"1", "!"}, {"2", "@"}, {"3", "#"}, {"4", "$"}, {"5", "%"}, {"6", "^"}, {"7", "&"}, {"8", "*"},
         {"9", "("}, {"0", ")"}, {"Back", "", 120, &OnScreenKeyboard::backspaceButton}},
        {{"q"}, {"w"}, {"e"}, {"r"}, {"t"}, {"y"}, {"u"}, {"i"}, {"o"}, {"p"},
         {"Delete", "", 120, &OnScreenKeyboard::deleteButton}},
        {{"Caps", "", 100, &OnScreenKeyboard::capsLockButton}, {"a"}, {"s"}, {"d"}, {"f"}, {"g"}, {"h"}, {"j"},
         {"k"}, {"l"}, {"Enter", "", 110, &OnScreenKeyboard::enterButton}},
        {{"Shift", "", 120, &OnScreenKeyboard::shiftButton}, {"z"}, {"x"}, {"c"}, {"v"}, {"b"}, {"n"}, {"m"},
         {"."}, {"/"}, {":"}},
        {{"-"}, {"_"}, {"@"}, {"?"}, {"="}, {"&"}, {"%"},
         {"Left", "", 100, &OnScreenKeyboard::leftArrowButton},
         {"Space", "", 150, &OnScreenKeyboard::spaceButton},
         {"Right", "", 100, &OnScreenKeyboard::rightArrowButton}},
    };
    return rows;
}
} // namespace

OnScreenKeyboard& KeyboardLayout::Build(SceneObject& parent, float x, float y) {
    SceneObject& panel = Panel(parent, "On-Screen Keyboard", {x, y, k_Width, k_Height}, k_PanelColor);
    std::vector<std::pair<SceneObject*, const KeyPlace*>> keys;
    float top = k_Margin;
    for (const Row& row : Rows()) {
        // Compares addresses, not contents, so only the first row of the table gets the taller
        // height. With four more rows and the gaps, the keys and margins need 100 + 4 * 70 + 4 * 8
        // + 40 = 452 of the 460 units.
        const float height = &row == &Rows().front() ? k_DigitRow : k_Key;
        float left = k_Margin;
        for (const KeyPlace& place : row) {
            const std::string name = std::string("Key ") + place.primary;
            if (place.special) {
                keys.emplace_back(&LabelledButton(panel, name, {left, top, place.width, height}, place.primary)
                                       .GetSceneObject(),
                                  &place);
            } else {
                SceneObject& key = Panel(panel, name, {left, top, place.width, height}, Color::White());
                key.AddComponent<Button>()->SetColors(ButtonColors());
                keys.emplace_back(&key, &place);
            }
            left += place.width + k_Gap;
        }
        top += height + k_Gap;
    }

    OnScreenKeyboard& keyboard = *panel.AddComponent<OnScreenKeyboard>();
    for (auto [object, place] : keys) {
        if (place->special) {
            // The stored member pointer selects which button field of the keyboard is set, so a
            // new special key needs only a table entry.
            keyboard.*(place->special) = Ref<Button>(object->GetComponent<Button>());
            continue;
        }
        Key& key = *object->AddComponent<Key>();
        key.primaryValue = ToUtf16(place->primary);
        key.secondaryValue = ToUtf16(place->secondary);
        key.SetSecondaryTextColor({0.3f, 0.34f, 0.45f, 1});
        keyboard.keys.emplace_back(&key);
    }
    return keyboard;
}
