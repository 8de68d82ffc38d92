/*
 * Turns each log call into one entry, echoes it to stderr when the echo is on, then hands it to
 * the installed sinks in token order. Echo setting and sinks live in one process-wide state.
 * LogCapture is itself a sink, installed for exactly as long as the object lives.
 */
#include "Engine/Log/Log.h"

#include <cstdio>
#include <map>
#include <unistd.h>

#include "Engine/Log/RichText.h"

namespace Engine {

namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    // Counts up and is not rewound on removal, so an old token does not come to name a newer sink.
    int nextToken = 1;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}
} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Information: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Information, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    const LogEntry entry{level, std::string(message)};
    if (state.echo)
        Echo(entry);
    if (state.sinks.empty())
        return;
    // A sink may remove itself while being called.
    auto sinks = state.sinks;
    // A sink removed by an earlier one during this loop still gets this entry; a sink added
    // meanwhile first gets the next one.
    for (auto& [token, sink] : sinks)
        sink(entry);
}

void Log::Echo(const LogEntry& entry) {
    // Asked on each call, so a redirected stderr gets the text without colour escapes.
    const std::string text = RichText::ForConsole(entry.message, ::isatty(STDERR_FILENO) == 1);
    std::fprintf(stderr, "[%s] %.*s\n", ToString(entry.level), static_cast<int>(text.size()), text.data());
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    const int token = state.nextToken++;
    state.sinks.emplace(token, std::move(sink));
    return token;
}

// Erasing an unknown token does nothing.
void Log::RemoveSink(int token) { State().sinks.erase(token); }

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why the destructor must remove it and copying
    // is disabled.
    m_token = Log::AddSink([this](const LogEntry& entry) { m_entries.push_back(entry); });
}

LogCapture::~LogCapture() { Log::RemoveSink(m_token); }

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> result;
    for (const LogEntry& entry : m_entries)
        if (entry.level == level)
            result.push_back(entry.message);
    return result;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const LogEntry& entry : m_entries)
        if (entry.level == level && entry.message.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace Engine
