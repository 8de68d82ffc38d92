#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Log/RichText.h"

using Engine::RichText;

TEST(RichText, ColourTagsBecomeTerminalColoursOrNothing) {
    struct Case {
        std::string text, plain, coloured;
    };
    const std::string green = "\x1b[32m", reset = "\x1b[0m";
    const std::vector<Case> cases = {
        {"<color=green>[Step] \u2713 done</color>", "[Step] \u2713 done", green + "[Step] \u2713 done" + reset},
        {"a <color=#FF8000>b</color> c", "a b c", "a \x1b[38;2;255;128;0mb" + reset + " c"},
        {"<color=#ff800080>b</color>", "b", "\x1b[38;2;255;128;0mb" + reset},
        {"<color=\"Red\">x</color>", "x", "\x1b[31mx" + reset},
        // A closing tag restores the colour around it.
        {"<color=red>a<color=green>b</color>c</color>", "abc",
         "\x1b[31ma" + green + "b\x1b[0;31mc" + reset},
        // An unclosed tag is closed at the end of the line.
        {"<color=red>open", "open", "\x1b[31mopen" + reset},
        // No colour tags: the text as it is.
        {"plain [Tag] 50% <b>", "plain [Tag] 50% <b>", "plain [Tag] 50% <b>"},
        {"<color=nocolour>x</color>", "<color=nocolour>x</color>", "<color=nocolour>x</color>"},
        {"<color=#12345>x", "<color=#12345>x", "<color=#12345>x"},
        {"x</color>", "x</color>", "x</color>"},
        {"<color=red", "<color=red", "<color=red"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RichText::ForConsole(c.text, false), c.plain) << c.text;
        EXPECT_EQ(RichText::ForConsole(c.text, true), c.coloured) << c.text;
    }
}
