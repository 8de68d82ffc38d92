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
};

} // namespace Engine
