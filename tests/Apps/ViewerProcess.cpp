#include "ViewerProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> ViewerProcess::Result::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream text(err);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

std::string ViewerProcess::Result::LastErrLine() const {
    const std::vector<std::string> lines = ErrLines();
    return lines.empty() ? std::string() : lines.back();
}

ViewerProcess::ViewerProcess(fs::path folder, std::map<std::string, std::string> environment)
    : m_folder(std::move(folder)), m_environment(std::move(environment)) {
    if (!m_environment.contains("XDG_CACHE_HOME"))
        m_environment["XDG_CACHE_HOME"] = (m_folder / "cache").string();
}

ViewerProcess::~ViewerProcess() {
    Kill();
    if (m_terminal >= 0)
        ::close(m_terminal);
}

void ViewerProcess::Start(const std::vector<std::string>& args, bool terminal) {
    fs::create_directories(m_folder);
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        const std::string name = variable.substr(0, variable.find('='));
        if (!name.starts_with("ORVEX_") && !m_environment.contains(name))
            variables.push_back(variable);
    }
    for (const auto& [name, value] : m_environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText = {ORVEX_VIEWER_BINARY};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int replica = -1;
    if (terminal) {
        if (::openpty(&m_terminal, &replica, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error(std::string("ViewerProcess: openpty: ") + std::strerror(errno));
        ::fcntl(m_terminal, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, replica, 1);
        posix_spawn_file_actions_adddup2(&actions, replica, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, (m_folder / "viewer.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (m_folder / "viewer.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const int error = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (replica >= 0)
        ::close(replica);
    if (error != 0)
        throw std::runtime_error(std::string("ViewerProcess: cannot start the viewer: ") + std::strerror(error));
}

void ViewerProcess::ReadTerminal() {
    if (m_terminal < 0)
        return;
    pollfd fd{m_terminal, POLLIN, 0};
    while (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t got = ::read(m_terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        m_terminalOutput.append(buffer, size_t(got));
    }
}

bool ViewerProcess::WaitForTerminalText(const std::string& text, double patience) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    while (std::chrono::steady_clock::now() < deadline) {
        ReadTerminal();
        if (m_terminalOutput.find(text) != std::string::npos)
            return true;
        if (m_pid <= 0 || m_exited)
            return false;
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_exited = true;
            ReadTerminal();
            return m_terminalOutput.find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

ViewerProcess::Result ViewerProcess::Wait(double patience) {
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    int status = m_status;
    while (!m_exited) {
        // A terminal must be read while the child writes, or it blocks once the buffer is full.
        ReadTerminal();
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the viewer was still running after " << patience << " s";
            Kill();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_pid > 0 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    m_pid = -1;
    m_exited = false;
    if (m_terminal >= 0) {
        // What is left once the child has gone: the replica is closed, reads end with EIO.
        char buffer[4096];
        for (ssize_t got; (got = ::read(m_terminal, buffer, sizeof buffer)) > 0;)
            m_terminalOutput.append(buffer, size_t(got));
        result.out = m_terminalOutput;
    } else {
        result.out = ReadWholeFile(m_folder / "viewer.out");
        result.err = ReadWholeFile(m_folder / "viewer.err");
        fs::remove(m_folder / "viewer.out");
        fs::remove(m_folder / "viewer.err");
    }
    return result;
}

void ViewerProcess::Kill() {
    if (m_pid <= 0)
        return;
    if (!m_exited) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
    m_pid = -1;
    m_exited = false;
}

ViewerProcess::Result ViewerProcess::Run(const fs::path& folder, const std::vector<std::string>& args,
                                         std::map<std::string, std::string> environment, bool terminal) {
    ViewerProcess viewer(folder, std::move(environment));
    viewer.Start(args, terminal);
    return viewer.Wait();
}
