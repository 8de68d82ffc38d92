/*
 * Prepares all an in-process runtime reads at start-up: private folders, a port, a configuration
 * file naming that port and, last, the environment variables pointing at them. Because the
 * variables come last, a throw in any earlier step leaves the environment as it was.
 */
#include "Support/XrTestRuntime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// A port nothing listens on now: the one the system gives a socket bound to port 0.
uint16_t FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname reads back the port that bind chose, in network byte order, hence ntohs on
    // return.
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0)
            close(s);
        throw std::runtime_error("XrTestRuntime: no free port on 127.0.0.1");
    }
    // Closed before returning so that the runtime can bind the number itself.
    close(s);
    return ntohs(address.sin_port);
}

} // namespace

XrTestRuntime::XrTestRuntime() {
    const char* manifest = std::getenv("ORVEX_XR_RUNTIME_JSON");
    // An empty variable counts as unset.
    if (!manifest || !*manifest || !fs::is_regular_file(manifest))
        throw std::runtime_error("XrTestRuntime: no OpenXR runtime manifest in ORVEX_XR_RUNTIME_JSON");
    const fs::path runtime = m_folder / "runtime", config = m_folder / "config", cache = m_folder / "cache";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);  // the runtime asks for 700
    fs::create_directories(config / "monado");
    fs::create_directories(cache);
    m_port = FreePort();
    // The temporary stream closes at the end of this statement, so the file is written out before
    // the variables lead anyone to it.
    std::ofstream(config / "monado" / "config_v0.json")
        << "{\"remote\":{\"version\":0,\"port\":" << m_port << ",\"view_count\":2}}\n";

    const std::pair<const char*, std::string> variables[] = {
        {"XR_RUNTIME_JSON", manifest},          {"XRT_COMPOSITOR_NULL", "1"},
        {"P_OVERRIDE_ACTIVE_CONFIG", "remote"}, {"XDG_RUNTIME_DIR", runtime.string()},
        {"XDG_CONFIG_HOME", config.string()},   {"XDG_CACHE_HOME", cache.string()},
    };
    // Members are destroyed in reverse order, so these guards go before m_folder removes the
    // folders they name.
    for (const auto& [name, value] : variables)
        m_variables.push_back(std::make_unique<ScopedEnvironmentVariable>(name, value.c_str()));
}
