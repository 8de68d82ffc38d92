/*
 * Holds the HTTP client's global settings behind one mutex, so any thread may read or change them.
 * Getters return copies, so a caller's value stays unchanged when a setter runs later.
 */
#include "Engine/Net/HttpSettings.h"

#include <mutex>

namespace Engine {

namespace {
std::mutex g_mutex;
std::string g_caBundlePath;
long g_connectTimeout = 30;
long g_stallTimeout = HttpSettings::k_DefaultStallTimeoutSeconds;
} // namespace

void HttpSettings::SetCaBundlePath(std::string path) {
    std::lock_guard lock(g_mutex);
    g_caBundlePath = std::move(path);
}

std::string HttpSettings::CaBundlePath() {
    std::lock_guard lock(g_mutex);
    return g_caBundlePath;
}

void HttpSettings::SetConnectTimeoutSeconds(long seconds) {
    std::lock_guard lock(g_mutex);
    // Zero and negative values become 1, since libcurl reads a zero connect timeout as its own
    // default.
    g_connectTimeout = seconds > 0 ? seconds : 1;
}

long HttpSettings::ConnectTimeoutSeconds() {
    std::lock_guard lock(g_mutex);
    return g_connectTimeout;
}

void HttpSettings::SetStallTimeoutSeconds(long seconds) {
    std::lock_guard lock(g_mutex);
    g_stallTimeout = seconds > 0 ? seconds : 1;
}

long HttpSettings::StallTimeoutSeconds() {
    std::lock_guard lock(g_mutex);
    return g_stallTimeout;
}

} // namespace Engine
