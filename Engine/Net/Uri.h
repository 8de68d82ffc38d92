#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

// Text that is not an absolute URI with an authority.
class UriFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An absolute URI of RFC 3986 with an authority: scheme://[userinfo@]host[:port][path][?query][#fragment].
// Scheme and host are kept in lower case; the other parts as written.
class Uri {
public:
    // Throws UriFormatError naming what is wrong (never the user-info part).
    static Uri Parse(std::string_view text);
    static std::optional<Uri> TryParse(std::string_view text);

    const std::string& Scheme() const { return m_scheme; }
    const std::string& UserInfo() const { return m_userInfo; }
    // A bracketed IP literal keeps its brackets.
    const std::string& Host() const { return m_host; }
    // The port written, else the scheme's default, else -1.
    int Port() const { return m_port >= 0 ? m_port : DefaultPort(m_scheme); }
    bool IsDefaultPort() const { return m_port < 0 || m_port == DefaultPort(m_scheme); }
    // Host and, unless it is the scheme's default, ":" and the port; no user info.
    std::string Authority() const;
    // Scheme, "://" and Authority().
    std::string SchemeAndAuthority() const;
    const std::string& Path() const { return m_path; }
    const std::string& Query() const { return m_query; }       // with its "?", or empty
    const std::string& Fragment() const { return m_fragment; } // with its "#", or empty

    // The whole URI in canonical form: lower-case scheme and host, the default port left
    // out, an empty path as "/", and every character that may not stand in a URI
    // percent-encoded (existing "%XX" triplets are kept). Includes the user info.
    std::string AbsoluteUri() const;

    // Same scheme, host and port.
    bool HasSameOrigin(const Uri& other) const;

    // Escapes a whole URI string: every byte that is neither an unreserved nor a reserved
    // character of RFC 3986 becomes "%" and two upper-case hex digits. The percent sign is
    // in neither set, so an already escaped text is escaped a second time. Non-ASCII
    // characters are escaped byte by byte of their UTF-8 form.
    static std::string EscapeUriString(std::string_view text);

    // The text with the user-info part of its authority ("user:password@") removed, for
    // logging; anything else in the text stays as it was, whether or not it parses.
    static std::string WithoutUserInfo(std::string_view text);

    // 80 for http and ws, 443 for https and wss, 21 for ftp; -1 for other schemes.
    static int DefaultPort(std::string_view scheme);

private:
    Uri() = default;

    std::string m_scheme;
    std::string m_userInfo;
    std::string m_host;
    int m_port = -1;
    std::string m_path;
    std::string m_query;
    std::string m_fragment;
};

} // namespace Engine
