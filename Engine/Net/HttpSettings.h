#pragma once

#include <string>

namespace Engine {

// Process-wide settings of the HTTP client, read when a request is sent.
class HttpSettings {
public:
    // A PEM file of the certificate authorities to trust; empty (the default) uses the
    // system's store. Verification itself cannot be turned off.
    static void SetCaBundlePath(std::string path);
    static std::string CaBundlePath();

    // Seconds allowed for connecting (name lookup, TCP and TLS handshakes); default 30.
    static void SetConnectTimeoutSeconds(long seconds);
    static long ConnectTimeoutSeconds();

    // A transfer that moves fewer than 1 byte/s for this many seconds ends as a connection
    // error, so a server that goes silent cannot hold a request for ever.
    // libcurl measures the rate over the last few seconds, so a transfer that stops dead
    // ends a few seconds after the limit.
    static constexpr long k_DefaultStallTimeoutSeconds = 30;
    static void SetStallTimeoutSeconds(long seconds);
    static long StallTimeoutSeconds();
};

} // namespace Engine
