// Reading viewer scripts: every step's arguments, comments and blank lines, and the line
// number and reason of each line that is no step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script.h"

namespace {
struct Case {
    const char* line;
    ScriptStepKind kind;
    std::string text = {};
    int frames = 0;
    double seconds = 0;
    bool on = false;
    Engine::Vector3 point = {};
};
} // namespace

TEST(ScriptParse, EveryStepWithItsArguments) {
    const std::vector<Case> cases = {
        {"wait 12", ScriptStepKind::Wait, "", 12},
        {"wait 0", ScriptStepKind::Wait, "", 0},
        {"sleep 0.25", ScriptStepKind::Sleep, "", 0, 0.25},
        {"wait-for Loaded Success!", ScriptStepKind::WaitFor, "Loaded Success!", 0, 60},
        {"wait-for Loaded Success! 15", ScriptStepKind::WaitFor, "Loaded Success!", 0, 15},
        {"wait-for \"Tile 1\"", ScriptStepKind::WaitFor, "Tile 1", 0, 60},
        {"wait-for \"Downloading: 100\" 2.5", ScriptStepKind::WaitFor, "Downloading: 100", 0, 2.5},
        {"wait-for 404", ScriptStepKind::WaitFor, "404", 0, 60},
        {"click Load URL Button", ScriptStepKind::Click, "Load URL Button"},
        {"click   \"Key Space\"  ", ScriptStepKind::Click, "Key Space"},
        {"press primary", ScriptStepKind::Press, "primary"},
        {"pointer on", ScriptStepKind::Pointer, "", 0, 0, true},
        {"pointer off", ScriptStepKind::Pointer, "", 0, 0, false},
        {"type https://127.0.0.1:8443/a b.zip#frag", ScriptStepKind::Type, "https://127.0.0.1:8443/a b.zip#frag"},
        {"look 0 0.5 -3e0", ScriptStepKind::Look, "", 0, 0, false, {0, 0.5f, -3}},
        {"shot menu/open.png", ScriptStepKind::Shot, "menu/open.png"},
        {"quit", ScriptStepKind::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Script script = Script::Parse(c.line);
        ASSERT_EQ(script.steps.size(), 1u);
        const ScriptStep& step = script.steps[0];
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.text, c.text);
        EXPECT_EQ(step.frames, c.frames);
        EXPECT_DOUBLE_EQ(step.seconds, c.seconds);
        EXPECT_EQ(step.on, c.on);
        EXPECT_EQ(step.point, c.point);
        EXPECT_EQ(step.line, 1);
    }
}

TEST(ScriptParse, CommentsAndBlankLinesKeepLineNumbers) {
    const Script script = Script::Parse("# refresh first\r\n\n  click Refresh Catalog Button\n\t# then wait\n"
                                        "wait-for Garden 30\nquit");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].line, 3);
    EXPECT_EQ(script.steps[0].source, "click Refresh Catalog Button");
    EXPECT_EQ(script.steps[1].line, 5);
    EXPECT_EQ(script.steps[2].line, 6);
    EXPECT_TRUE(Script::Parse("").steps.empty());
    EXPECT_TRUE(Script::Parse("\n# nothing\n\n").steps.empty());
}

TEST(ScriptParse, RefusedLinesNameTheirLineAndReason) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"jump 3", "unknown step 'jump'"},
        {"Wait 3", "unknown step 'Wait'"},
        {"wait", "wait: wants a number of frames"},
        {"wait -1", "wait: wants a number of frames"},
        {"wait 2.5", "wait: wants a number of frames"},
        {"wait 3 frames", "wait: wants a number of frames"},
        {"sleep soon", "sleep: wants a number of seconds"},
        {"sleep -1", "sleep: wants a number of seconds"},
        {"wait-for", "wait-for: wants the text to wait for"},
        {"wait-for \"\" 5", "wait-for: wants the text to wait for"},
        {"click", "click: wants the name of a shown object"},
        {"press", "press: wants one button or key name"},
        {"press left trigger", "press: wants one button or key name"},
        {"pointer maybe", "pointer: wants on or off"},
        {"type", "type: wants the text to type"},
        {"look 1 2", "look: wants a world point X Y Z"},
        {"look 1 2 z", "look: wants a world point X Y Z"},
        {"look 1 2 nan", "look: wants a world point X Y Z"},
        {"shot", "shot: wants a file name"},
        {"shot /tmp/x.png", "shot: wants a file name inside the output folder"},
        {"shot ../x.png", "shot: wants a file name inside the output folder"},
        {"shot a/../../x.png", "shot: wants a file name inside the output folder"},
        {"shot frames/", "shot: wants a file name inside the output folder"},
        {"quit now", "quit: takes nothing"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        try {
            Script::Parse(std::string("wait 1\n# comment\n") + line + "\nquit\n");
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.Line(), 3);
            EXPECT_STREQ(e.what(), reason);
        }
    }
}
