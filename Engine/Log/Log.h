#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Information, Warning, Error };

const char* ToString(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
};

// The process-wide log. Messages go to stderr and to every installed sink.
// Never pass a secret: the log is shown and kept. Sinks get the texts as written; the stderr
// echo shows their colour tags as terminal colours on a terminal and drops them elsewhere.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Returns a token for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);

    // Quiet keeps stderr silent (sinks still receive everything); tests use it, and a
    // program that echoes the lines itself, through Echo.
    static void SetEchoToStderr(bool echo);
    // Writes one entry to stderr as the echo does: "[level] text".
    static void Echo(const LogEntry& entry);
};

// Collects log entries while alive; tests read them back.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<LogEntry> m_entries;
    int m_token;
};

} // namespace Engine
