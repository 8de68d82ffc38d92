#include "Support/XrTestRuntime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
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
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0)
            close(s);
        throw std::runtime_error("XrTestRuntime: no free port on 127.0.0.1");
    }
    close(s);
    return ntohs(address.sin_port);
}

} // namespace

XrTestRuntime::XrTestRuntime() {
    const char* manifest = std::getenv("ORVEX_XR_RUNTIME_JSON");
    if (!manifest || !*manifest || !fs::is_regular_file(manifest))
        throw std::runtime_error("XrTestRuntime: no OpenXR runtime manifest in ORVEX_XR_RUNTIME_JSON");
    std::string pattern = (fs::temp_directory_path() / "orvex-xr-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("XrTestRuntime: cannot make a temporary folder");
    m_folder = pattern;
    const fs::path runtime = m_folder / "runtime", config = m_folder / "config", cache = m_folder / "cache";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);  // the runtime asks for 700
    fs::create_directories(config / "monado");
    fs::create_directories(cache);
    m_port = FreePort();
    std::ofstream(config / "monado" / "config_v0.json")
        << "{\"remote\":{\"version\":0,\"port\":" << m_port << ",\"view_count\":2}}\n";

    setenv("XR_RUNTIME_JSON", manifest, 1);
    setenv("XRT_COMPOSITOR_NULL", "1", 1);
    setenv("P_OVERRIDE_ACTIVE_CONFIG", "remote", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
}

XrTestRuntime::~XrTestRuntime() {
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}
