#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Orvex::Test {

// A real nginx on 127.0.0.1 for tests: its own configuration, pid, logs and served files
// in a temporary folder, a free port, no daemon; stopped by its process id when the object
// goes away. Throws std::runtime_error when nginx is missing or does not start, so a test
// that needs it fails.
//
// Locations:
//   /            files under Root(); Basic authentication when Options::user is set
//   /public/     files under Root()/public, never authenticated
//   /slow/       files under Root()/slow, sent at Options::rateLimit bytes per second,
//                authenticated as "/". nginx sends the first rateLimit bytes (headers
//                counted) at once, so only a body of 2 x rateLimit or more is certain to take
//                a second: a test that must find a transfer still running uses such a body.
//   /with-cookie/ files under Root()/with-cookie, authenticated as "/"; every response,
//                errors included, sets the cookie k_Cookie
//   /redirect-here/<rest>  302 to "/<rest>" on this server (a relative Location)
//   /redirect-away/<rest>  302 to Options::redirectTarget + "/<rest>", when set
//   /upstream/   proxied to 127.0.0.1:Options::upstreamPort, when set, passing on each byte as
//                it comes and waiting an hour for the next (a StalledUpstream, say)
// The redirect locations and /public/ never ask for credentials.
//
// The access log has one line per request:
//   <method> <request uri> <status> auth=<yes|no> accept-encoding=<value or ->
// so tests see whether an Authorization header arrived without the log holding its value.
class NginxServer {
public:
    struct Options {
        bool tls = false;              // HTTPS with a self-signed certificate for localhost, 127.0.0.1
        std::string user;              // empty: no authentication anywhere
        std::string password;
        std::string redirectTarget;    // scheme://authority of /redirect-away/
        int rateLimit = 64 * 1024;     // bytes per second under /slow/
        int upstreamPort = 0;          // the server behind /upstream/; 0: no such location
    };

    static constexpr const char* k_Cookie = "orvex-session=cookie-secret-4711; Path=/";

    NginxServer();
    explicit NginxServer(Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int Port() const { return m_port; }
    pid_t ProcessId() const { return m_pid; }
    // "http://127.0.0.1:<port>", or with TLS "https://localhost:<port>".
    std::string BaseUrl() const;
    // BaseUrl() + path; path starts with "/".
    std::string Url(const std::string& path) const;

    // The served folder; WriteFile creates the folders a relative path needs.
    const std::string& Root() const { return m_root; }
    void WriteFile(const std::string& relativePath, const std::string& bytes) const;

    // The self-signed certificate (PEM) to trust; empty without TLS.
    const std::string& CertificatePath() const { return m_certificate; }

    const std::string& AccessLogPath() const { return m_accessLog; }
    // The access log's lines, waiting up to two seconds for at least atLeast of them
    // (nginx writes a line after it has sent the response).
    std::vector<std::string> AccessLogLines(size_t atLeast = 0) const;

    // A 127.0.0.1 port on which nothing listens right now.
    static int FreePort();
    // Where nginx is: /usr/sbin/nginx, else on PATH; empty when absent.
    static std::string FindNginx();

private:
    void WriteConfiguration() const;
    void WriteCredentials() const;
    void WriteCertificate();
    bool Launch(const std::string& nginx);
    void Stop() noexcept;

    Options m_options;
    std::string m_dir;
    std::string m_root;
    std::string m_accessLog;
    std::string m_errorLog;
    std::string m_certificate;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace Orvex::Test
