/*
 * Keeps the engine log, the program's own lines and the status from overwriting one another. A log
 * sink either holds an entry or writes it at once, and whatever writes a line first ends the
 * status line, by erasing it or closing it with a newline. The next status then draws it again or
 * leaves it, depending on which of the two happened.
 */
#include "ViewerConsole.h"

#include <cstdio>
#include <unistd.h>

namespace {
// Back to the line's start, the line erased.
constexpr const char* kEraseLine = "\r\x1b[K";

bool IsProgress(const std::string& status) { return status.starts_with("Downloading: "); }
} // namespace

ViewerConsole::ViewerConsole() : m_terminal(::isatty(STDOUT_FILENO) == 1) {
    Engine::Log::SetEchoToStderr(false);
    m_sink = Engine::Log::AddSink([this](const Engine::LogEntry& entry) {
        // Once an error is held, entries of every level queue behind it, so the written order
        // stays the logged order.
        if (m_holding && (entry.level == Engine::LogLevel::Error || !m_held.empty()))
            m_held.push_back(entry);
        else
            Write(entry);
    });
}

ViewerConsole::~ViewerConsole() {
    EndFrame();
    Engine::Log::RemoveSink(m_sink);
    Engine::Log::SetEchoToStderr(true);
    EndStatusLine(true);
}

void ViewerConsole::BeginFrame() { m_holding = true; }

void ViewerConsole::EndFrame(const std::optional<std::string>& restated) {
    m_holding = false;
    std::vector<Engine::LogEntry> held;
    held.swap(m_held);
    bool left = false;
    for (const Engine::LogEntry& entry : held) {
        if (!left && restated && entry.level == Engine::LogLevel::Error && entry.message == *restated) {
            left = true;
            continue;
        }
        Write(entry);
    }
}

void ViewerConsole::Write(const Engine::LogEntry& entry) {
    // The status line comes back with the next frame's status.
    EndStatusLine(false);
    Engine::Log::Echo(entry);
}

void ViewerConsole::Status(const std::string& loaderStatus, const std::string& progress) {
    if (m_terminal) {
        ShowOnTerminal(progress.empty() ? loaderStatus : progress);
        return;
    }
    if (loaderStatus == m_lastStatus)
        return;
    // Download texts are remembered though not printed, so a status that returns after a download
    // is printed again.
    m_lastStatus = loaderStatus;
    if (!loaderStatus.empty() && !IsProgress(loaderStatus)) {
        std::printf("status: %s\n", loaderStatus.c_str());
        std::fflush(stdout);
    }
}

void ViewerConsole::ShowOnTerminal(const std::string& text) {
    // An erased line has both flags false and is drawn again even for the same text; a line kept
    // by its newline is not, or it would stand there twice.
    if (text == m_shown && (m_lineOnShow || m_kept))
        return;
    m_shown = text;
    m_kept = false;
    m_lineOnShow = !text.empty();
    std::printf("%s%s", kEraseLine, text.c_str());
    std::fflush(stdout);
}

void ViewerConsole::EndStatusLine(bool keep) {
    if (!m_lineOnShow)
        return;
    std::fputs(keep ? "\n" : kEraseLine, stdout);
    std::fflush(stdout);
    m_lineOnShow = false;
    m_kept = keep;
}

void ViewerConsole::Out(const std::string& line) {
    EndStatusLine(true);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void ViewerConsole::Error(const std::string& line) {
    EndStatusLine(true);
    std::fprintf(stderr, "orvex-viewer: %s\n", line.c_str());
}
