/*
 * Shows the dialog by running the zenity program as a child process. Open finds the program,
 * builds its argument list and starts a worker thread; that thread spawns the child, reads its
 * output until it ends, turns the exit status and text into a result, and calls done. The child's
 * process id is shared with the destructor, which uses it to end a dialog that is still showing.
 */
#include "Engine/Dialogs/ZenityFileDialog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Engine {

namespace {
// Written by the worker thread and read by the destructor, hence atomic; -1 means no child is
// running.
std::atomic<pid_t> s_child{-1};

// A filter named Splat with ".ply" and ".splat" gives "--file-filter=Splat | *.ply *.splat".
std::string FilterArgument(const FileDialogFilter& filter) {
    std::string patterns;
    for (const std::string& extension : filter.extensions)
        patterns += (patterns.empty() ? "*" : " *") + extension;
    return "--file-filter=" + filter.name + " | " + patterns;
}

// Runs zenity and collects what it prints: the chosen paths, one per line.
FileDialogResult Run(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the spawned program; the duplicate made on its
    // standard output does not inherit the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {false, {}, std::string("ZenityFileDialog: cannot make a pipe: ") + std::strerror(errno)};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The array only borrows the strings' memory, so program and arguments must stay unchanged
    // until the spawn returns. The list has to end with a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's copy of the write end is closed next. While it stayed open, the read loop would
    // never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        return {false, {}, std::string("ZenityFileDialog: cannot run zenity: ") + std::strerror(spawnError)};
    }
    s_child = pid;

    std::string output;
    char buffer[4096];
    // Reads to the end before waiting for the child: waiting first could hang both sides once the
    // output filled the pipe.
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, size_t(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    s_child = -1;

    // zenity exits with 0 when confirmed and 1 when cancelled or closed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return {false, {}, "ZenityFileDialog: zenity ended abnormally"};
    if (WEXITSTATUS(status) == 1)
        return {false, {}, {}};
    FileDialogResult result{true, {}, {}};
    // Splits at line breaks and skips empty lines. For "/a/x.ply\n/a/y.ply\n" the first break is
    // at 8, giving the first path and start 9; the next is at 17, giving the second path and start
    // 18, which equals the size and ends the loop.
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (end > start)
            result.paths.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return result;
}
} // namespace

ZenityFileDialog::~ZenityFileDialog() {
    // Our own child only: the dialog still open when the backend goes away.
    if (const pid_t pid = s_child.load(); pid > 0)
        ::kill(pid, SIGTERM);
    // Destroying a thread that is still joinable would terminate the program. The worker calls
    // done before it finishes, so done may run while this waits.
    if (m_thread.joinable())
        m_thread.join();
}

std::string ZenityFileDialog::FindZenity() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin::/bin" the entries are at 0 to 8, 9 to 9 and 10 to 14; the empty one is
    // skipped, and start becomes 15, past the size of 14, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "zenity";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

bool ZenityFileDialog::HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

std::vector<std::string> ZenityFileDialog::Arguments(const FileDialogRequest& request) {
    std::vector<std::string> args{"--file-selection"};
    if (!request.title.empty())
        args.push_back("--title=" + request.title);
    if (!request.loadButtonText.empty())
        args.push_back("--ok-label=" + request.loadButtonText);
    if (request.pickMode == FileDialogPickMode::Folders)
        args.push_back("--directory");
    if (request.allowMultiSelection) {
        args.push_back("--multiple");
        // Makes zenity put each path on its own line, which is the form Run splits.
        args.push_back("--separator=\n");
    }
    // A trailing slash makes zenity open the folder rather than preselect a file.
    if (!request.initialPath.empty())
        args.push_back("--filename=" + (std::filesystem::path(request.initialPath) / "").string());
    for (const FileDialogFilter& filter : request.filters)
        args.push_back(FilterArgument(filter));
    if (request.showAllFilesFilter)
        args.push_back("--file-filter=All files | *");
    return args;
}

void ZenityFileDialog::Open(const FileDialogRequest& request, Done done) {
    // A finished thread stays joinable until joined, and assigning a new thread over it would
    // terminate the program.
    if (m_thread.joinable())
        m_thread.join(); // the previous dialog has answered already: one at a time
    const std::string program = FindZenity();
    if (program.empty()) {
        // Answers on the caller's thread before Open returns, unlike the normal path, so callers
        // must be ready for both.
        done({false, {}, "ZenityFileDialog: zenity is not installed"});
        return;
    }
    // The worker owns copies of everything it uses, so the request may go away once Open returns.
    m_thread = std::thread([program, args = Arguments(request), done = std::move(done)] { done(Run(program, args)); });
}

} // namespace Engine
