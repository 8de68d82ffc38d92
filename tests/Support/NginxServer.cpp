/*
 * Runs nginx as a child process whose configuration, logs and content live in one temporary
 * folder. The constructor makes the folder, adds a password file and a certificate when the
 * options ask for them, then repeats picking a port, writing the configuration and launching until
 * nginx accepts connections. m_dir and m_pid record what has to be undone; Stop uses them both in
 * the destructor and when the constructor fails midway. Helper commands and nginx itself start
 * through Spawn, and their output comes back through files.
 */
#include "Support/NginxServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; Spawn uses it to hand the child the current
// environment.
extern char** environ;

namespace Orvex::Test {

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as empty text, so error messages can join logs that may not
// exist.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the check, because a full disk may show only when the buffer is written, and
    // the stream's destructor would hide that.
    if (!out.flush())
        throw std::runtime_error("NginxServer: cannot write " + path);
}

// Spawns argv[0] (searched on PATH) with stdin and stdout/stderr redirected to files.
pid_t Spawn(const std::vector<std::string>& args, const std::string& input, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without an input file the child reads end of file at once and cannot wait on the test's own
    // stdin.
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order added, so descriptor 1 is already the output file here. Sharing
    // it gives both streams one file offset, and neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pointers borrow from args, which outlives the spawn call; the list must end in a null
    // pointer.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error number is the return value here, not errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("NginxServer: cannot start " + args[0] + ": " + std::strerror(error));
    return pid;
}

// Runs a command to its end; throws with its output when it fails.
std::string Run(const std::vector<std::string>& args, const std::string& dir, const std::string& input = "") {
    const std::string output = dir + "/command.out";
    const pid_t pid = Spawn(args, input, output);
    int status = 0;
    // A signal can interrupt the wait. Without the retry, status would keep its 0, which reads
    // below as a successful exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string text = ReadFile(output);
    fs::remove(output);
    // A command killed by a signal counts as failed too. The message reads args[1], so callers
    // must pass at least one argument after the program.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("NginxServer: " + args[0] + " " + args[1] + " failed: " + text);
    return text;
}

bool CanConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A completed TCP connection is the whole test; no bytes are sent, so it works alike with and
    // without TLS.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
} // namespace

NginxServer::NginxServer() : NginxServer(Options{}) {}

NginxServer::NginxServer(Options options) : m_options(std::move(options)) {
    // Looked up before the folder is made, so a missing nginx leaves nothing to clean up.
    const std::string nginx = FindNginx();
    if (nginx.empty())
        throw std::runtime_error("NginxServer: nginx is not installed (scripts/setup installs it)");

    std::string pattern = (fs::temp_directory_path() / "orvex-nginx-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, hence the writable string, and opens the
    // folder to its owner only.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("NginxServer: cannot make a temporary folder: ") + std::strerror(errno));
    m_dir = pattern;
    m_root = m_dir + "/www";
    m_accessLog = m_dir + "/access.log";
    m_errorLog = m_dir + "/error.log";
    // A constructor that throws gets no destructor call, so the catch block has to end the process
    // and remove the folder itself.
    try {
        fs::create_directories(m_root + "/public");
        fs::create_directories(m_root + "/slow");
        fs::create_directories(m_dir + "/temp");
        if (!m_options.user.empty())
            WriteCredentials();
        if (m_options.tls)
            WriteCertificate();
        // A port can be taken between picking and binding it; pick again then.
        for (int attempt = 0;; ++attempt) {
            // The configuration contains the port, so each attempt writes it anew. Attempts 0 to 4
            // make five launches at most.
            m_port = FreePort();
            WriteConfiguration();
            // False means only that the port was taken; other start failures throw and leave the
            // loop.
            if (Launch(nginx))
                break;
            if (attempt == 4)
                throw std::runtime_error("NginxServer: nginx did not start: " + ReadFile(m_errorLog) +
                                         ReadFile(m_dir + "/stderr.log"));
        }
    } catch (...) {
        Stop();
        throw;
    }
}

NginxServer::~NginxServer() { Stop(); }

std::string NginxServer::FindNginx() {
    if (::access("/usr/sbin/nginx", X_OK) == 0)
        return "/usr/sbin/nginx";
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    // Empty PATH entries, which a shell takes as the current folder, are skipped.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/nginx").c_str(), X_OK) == 0)
            return folder + "/nginx";
    return {};
}

int NginxServer::FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still 0, which lets the kernel choose one; getsockname then reads it
    // back. The port is free again after the close, so another process can take it before the
    // caller binds it.
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error(std::string("NginxServer: no free port: ") + std::strerror(error));
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string NginxServer::BaseUrl() const {
    return (m_options.tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(m_port);
}

std::string NginxServer::Url(const std::string& path) const { return BaseUrl() + path; }

void NginxServer::WriteFile(const std::string& relativePath, const std::string& bytes) const {
    // relativePath must not start with "/": joining an absolute path would discard m_root.
    const fs::path path = fs::path(m_root) / relativePath;
    fs::create_directories(path.parent_path());
    WriteText(path.string(), bytes);
}

std::vector<std::string> NginxServer::AccessLogLines(size_t atLeast) const {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(m_accessLog));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // On a timeout the lines found so far are returned without an error, so a caller has to
        // check the count. With atLeast 0 the first read is returned.
        if (lines.size() >= atLeast || Clock::now() > deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void NginxServer::WriteCredentials() const {
    // The password goes through a file, not the command line, where other processes see it.
    const std::string input = m_dir + "/password.txt";
    // If the command below throws, this file stays until the constructor's catch block removes the
    // folder.
    WriteText(input, m_options.password + "\n");
    std::string hash = Run({"openssl", "passwd", "-apr1", "-in", input}, m_dir);
    fs::remove(input);
    // The command ends its output with a newline, which must not become part of the hash or split
    // the line written next.
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    WriteText(m_dir + "/htpasswd", m_options.user + ":" + hash + "\n");
}

void NginxServer::WriteCertificate() {
    m_certificate = m_dir + "/cert.pem";
    // -nodes leaves the key without a passphrase, so nginx can load it unattended. The
    // subjectAltName lists both the name and the address, as clients match the host against it.
    Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", m_dir + "/key.pem", "-out", m_certificate, "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"},
        m_dir);
}

void NginxServer::WriteConfiguration() const {
    const bool auth = !m_options.user.empty();
    // Empty without a user, so the same location blocks serve both cases.
    const std::string authLines =
        auth ? "      auth_basic \"orvex\";\n      auth_basic_user_file " + m_dir + "/htpasswd;\n" : "";
    std::ostringstream c;
    // With the daemon off, the spawned process stays the nginx master, and m_pid remains the right
    // one to wait for and signal.
    c << "daemon off;\n"
      << "worker_processes 1;\n"
      << "pid " << m_dir << "/nginx.pid;\n"
      << "error_log " << m_errorLog << " warn;\n";
    // Run as root, nginx would hand its workers to "nobody", who cannot read the private
    // temporary folder.
    if (::geteuid() == 0)
        c << "user root;\n";
    // The first map logs only "yes" or "no" for the Authorization header, never its value. The
    // temp paths move into the test's folder because the built-in ones may not be writable for an
    // ordinary user.
    c << "events { worker_connections 64; }\n"
      << "http {\n"
      << "  types { text/plain txt; application/json json; image/png png; image/jpeg jpg; application/zip zip; }\n"
      << "  default_type application/octet-stream;\n"
      << "  map $http_authorization $orvex_auth { default yes; \"\" no; }\n"
      << "  map $http_accept_encoding $orvex_accept_encoding { default $http_accept_encoding; \"\" -; }\n"
      << "  log_format orvex '$request_method $request_uri $status auth=$orvex_auth "
         "accept-encoding=$orvex_accept_encoding';\n"
      << "  access_log " << m_accessLog << " orvex;\n"
      << "  client_body_temp_path " << m_dir << "/temp/body;\n"
      << "  proxy_temp_path " << m_dir << "/temp/proxy;\n"
      << "  fastcgi_temp_path " << m_dir << "/temp/fastcgi;\n"
      << "  uwsgi_temp_path " << m_dir << "/temp/uwsgi;\n"
      << "  scgi_temp_path " << m_dir << "/temp/scgi;\n"
      << "  absolute_redirect off;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << m_port << (m_options.tls ? " ssl" : "") << ";\n"
      << "    server_name localhost;\n";
    if (m_options.tls)
        c << "    ssl_certificate " << m_certificate << ";\n"
          << "    ssl_certificate_key " << m_dir << "/key.pem;\n";
    // Authentication is set per location and not for the server, which is why the empty /public/
    // block stays open. In the redirect, $is_args is "?" only when there is a query:
    // /redirect-here/a?x=1 goes to /a?x=1, and /redirect-here/a to /a.
    c << "    root " << m_root << ";\n"
      << "    location / {\n" << authLines << "    }\n"
      << "    location /public/ { }\n"
      << "    location /slow/ {\n" << authLines
      << "      limit_rate " << m_options.rateLimit << ";\n"
      << "      output_buffers 2 4k;\n" // small sends, so progress moves in small steps
      << "    }\n"
      << "    location /with-cookie/ {\n" << authLines
      << "      add_header Set-Cookie \"" << k_Cookie << "\" always;\n"
      << "    }\n"
      << "    location ~ ^/redirect-here/(.*)$ { return 302 /$1$is_args$args; }\n";
    if (!m_options.redirectTarget.empty())
        c << "    location ~ ^/redirect-away/(.*)$ { return 302 " << m_options.redirectTarget
          << "/$1$is_args$args; }\n";
    // proxy_pass names no path, so the upstream gets the request URI unchanged, with /upstream/
    // still in front.
    if (m_options.upstreamPort > 0)
        c << "    location /upstream/ {\n"
          << "      proxy_pass http://127.0.0.1:" << m_options.upstreamPort << ";\n"
          << "      proxy_buffering off;\n"
          << "      proxy_read_timeout 1h;\n"
          << "    }\n";
    c << "  }\n"
      << "}\n";
    WriteText(m_dir + "/nginx.conf", c.str());
}

bool NginxServer::Launch(const std::string& nginx) {
    // Removes the log of an earlier attempt, whose "Address already in use" would otherwise be
    // taken for this launch's result.
    fs::remove(m_errorLog);
    m_pid = Spawn({nginx, "-p", m_dir + "/", "-c", m_dir + "/nginx.conf", "-e", m_errorLog}, "",
                  m_dir + "/stderr.log");
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is reaped now and its id may be reused, so Stop must not signal it.
            m_pid = -1;
            const std::string log = ReadFile(m_errorLog) + ReadFile(m_dir + "/stderr.log");
            if (log.find("Address already in use") != std::string::npos)
                return false;
            throw std::runtime_error("NginxServer: nginx exited at start: " + log);
        }
        if (CanConnect(m_port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // m_pid is still set here, and the constructor's catch block ends the process through Stop.
    throw std::runtime_error("NginxServer: nginx did not listen within 10 s: " + ReadFile(m_errorLog));
}

void NginxServer::Stop() noexcept {
    // The check matters beyond saving work: kill() with -1 would signal every process the user may
    // signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM); // fast shutdown; the master ends its workers
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        bool exited = false;
        while (!exited && Clock::now() < deadline) {
            exited = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!exited)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // SIGKILL cannot be caught or ignored, so this wait may block without a deadline.
        if (!exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    // Comes after the process has ended, so nginx no longer writes into the folder. Clearing m_dir
    // makes a second call do nothing.
    if (!m_dir.empty()) {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
        m_dir.clear();
    }
}

} // namespace Orvex::Test
