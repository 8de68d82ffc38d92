#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// Writes `bytes` as the whole file, making its folder when missing.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The real orvex-viewer binary as a child process, as a user starts it: in a working folder
// of the test's, with the cache folder under it and no configuration but what the test gives
// (every ORVEX_ variable of the test's own environment is dropped). stdout and stderr go to
// files of their own, or both to a terminal (a pseudo-terminal the test reads).
class ViewerProcess {
public:
    struct Result {
        int exitCode = -1;
        std::string out, err; // on a terminal: everything in `out`
        std::vector<std::string> ErrLines() const;
        std::string LastErrLine() const;
    };

    // Variables for the child on top of the inherited ones; XDG_CACHE_HOME is the
    // folder's "cache" unless set here.
    ViewerProcess(std::filesystem::path folder, std::map<std::string, std::string> environment = {});
    ~ViewerProcess(); // a child still running is killed

    // Starts the viewer; the folder is made when missing.
    void Start(const std::vector<std::string>& args, bool terminal = false);
    // Waits for the end; a run still going after `patience` seconds is killed and fails the
    // test (a hang, not a slow machine: the viewer's own waits are all far shorter).
    Result Wait(double patience = 300);
    void Kill();
    // On a terminal: reads what the viewer writes until `text` has appeared; false when the
    // viewer ends first or `patience` seconds pass.
    bool WaitForTerminalText(const std::string& text, double patience = 300);
    pid_t Pid() const { return m_pid; }

    // Start and Wait.
    static Result Run(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      std::map<std::string, std::string> environment = {}, bool terminal = false);

private:
    void ReadTerminal();

    std::filesystem::path m_folder;
    std::map<std::string, std::string> m_environment;
    pid_t m_pid = -1;
    bool m_exited = false; // reaped, with m_status
    int m_status = 0;
    int m_terminal = -1; // the pseudo-terminal's master side
    std::string m_terminalOutput;
};
