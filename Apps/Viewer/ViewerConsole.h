#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Engine/Log/Log.h"

// What orvex-viewer writes: the engine log's lines on stderr, its own lines, and the status.
// On a terminal the status is one line on stdout rewritten in place (the download's
// percentage, then the uploaded splats); elsewhere each status text is written once, and
// progress not at all.
//
// During a frame the log's lines are held from its first error line on and written when the
// frame ends, so that a failure line can take the place of the error line it restates.
class ViewerConsole {
public:
    // Takes over the log's stderr echo; the destructor writes what is held and gives it back.
    ViewerConsole();
    ~ViewerConsole();
    ViewerConsole(const ViewerConsole&) = delete;
    ViewerConsole& operator=(const ViewerConsole&) = delete;

    void BeginFrame();
    // Writes the lines held since BeginFrame, leaving out one error line equal to `restated`.
    void EndFrame(const std::optional<std::string>& restated = std::nullopt);

    // The loader's status text and the progress of the moment (empty when none).
    void Status(const std::string& loaderStatus, const std::string& progress);
    // A line on stdout; a status line on show is ended first and stays.
    void Out(const std::string& line);
    // "orvex-viewer: " and the line on stderr.
    void Error(const std::string& line);

private:
    void Write(const Engine::LogEntry& entry);
    void ShowOnTerminal(const std::string& text);
    void EndStatusLine(bool keep);

    bool m_terminal;
    int m_sink = 0;
    bool m_holding = false;
    std::vector<Engine::LogEntry> m_held;
    std::string m_lastStatus;  // the status text written last, off a terminal
    std::string m_shown;       // the status line on show, on a terminal
    bool m_lineOnShow = false;
    bool m_kept = false;       // m_shown was ended with a newline and stays on the screen
};
