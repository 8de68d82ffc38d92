#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math/Vector3.h"

// A viewer script: one step a line, run in order against the running app. Blank lines and
// lines whose first non-blank character is '#' are skipped.
//
//   wait N              N frames
//   sleep S             S seconds of real time, frames running
//   wait-for TEXT [S]   frames until a shown label or the status contains TEXT; S seconds
//                       at most (60)
//   click NAME          a pointer click at the centre of the shown object called NAME
//   press BUTTON        BUTTON held for one frame: a controller button or a host key
//   pointer on|off      shows or hides the drawn pointer ray
//   type TEXT           the physical keyboard types TEXT
//   look X Y Z          turns the head toward a world point
//   shot FILE           the next frame as a PNG file in the output folder
//   quit                ends the run
//
// TEXT and NAME are the rest of the line; double quotes around them are dropped, so that a
// TEXT ending in a number can be told from the timeout.
enum class ScriptStepKind { Wait, Sleep, WaitFor, Click, Press, Pointer, Type, Look, Shot, Quit };

struct ScriptStep {
    int line = 0;          // 1-based, in the script's file
    std::string source;    // the line as written, trimmed
    ScriptStepKind kind = ScriptStepKind::Quit;
    std::string text;      // wait-for's TEXT, click's NAME, press's BUTTON, type's TEXT, shot's FILE
    int frames = 0;        // wait
    double seconds = 0;    // sleep; wait-for's timeout
    bool on = false;       // pointer
    Engine::Vector3 point; // look
};

// A step that could not be read, or could not be run: its line and the reason.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& reason)
        : std::runtime_error(reason), m_line(line) {}
    int Line() const { return m_line; }

private:
    int m_line;
};

struct Script {
    static constexpr double k_DefaultWaitForSeconds = 60;

    std::vector<ScriptStep> steps;

    // Throws ScriptError for the first line that is no step.
    static Script Parse(std::string_view text);
    // Throws ScriptError (line 0) when the file cannot be read.
    static Script Load(const std::string& path);
};
