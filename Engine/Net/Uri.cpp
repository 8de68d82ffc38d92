/*
 * Splits absolute URI text into its parts and builds canonical or log-friendly text from them.
 * Parse cuts from the outside in: scheme, authority, then user info, host and port, and last the
 * fragment, query and path. It checks and lower-cases scheme and host but stores the other parts
 * as written, so escaping waits until AbsoluteUri. EscapeUriString and WithoutUserInfo work on raw
 * text and need no successful parse. The file-local helpers hold no state.
 */
#include "Engine/Net/Uri.h"

#include <cctype>

namespace Engine {

namespace {
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool IsSubDelim(char c) {
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' ||
           c == '+' || c == ',' || c == ';' || c == '=';
}
bool IsGenDelim(char c) {
    return c == ':' || c == '/' || c == '?' || c == '#' || c == '[' || c == ']' || c == '@';
}
bool IsReserved(char c) { return IsGenDelim(c) || IsSubDelim(c); }

// Folds ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// characters pass through unchanged.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Takes an unsigned byte because a negative char would index before the table. Byte 0xE9 gives
// indexes 14 and 9, hence "%E9".
void AppendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// Escapes what may not stand in a URI but keeps well-formed "%XX" triplets.
std::string Canonical(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A percent sign without two hex digits after it falls through to the escape: "50%"
        // becomes "50%25", while "%2f" stays as it is. The digits themselves are copied by the
        // next two rounds.
        if (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]))
            out += c;
        else if (IsUnreserved(c) || IsReserved(c))
            out += c;
        else
            AppendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

// Reasons are fixed texts without any of the input, so a password in the URI cannot reach the
// exception message.
[[noreturn]] void Fail(const std::string& reason) { throw UriFormatError("Uri::Parse(): " + reason); }

// Where the scheme's "://" is, or npos when the text does not start with a scheme.
size_t SchemeEnd(std::string_view text) {
    if (text.empty() || !IsAlpha(text[0]))
        return std::string_view::npos;
    size_t i = 1;
    while (i < text.size() && (IsAlpha(text[i]) || IsDigit(text[i]) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
        ++i;
    // The index is at most the text's size here, so substr cannot throw; a text that ends early
    // just compares unequal.
    if (text.substr(i, 3) != "://")
        return std::string_view::npos;
    return i;
}
} // namespace

Uri Uri::Parse(std::string_view text) {
    if (text.empty())
        Fail("the URI is empty");
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            Fail("the URI holds a control character");

    const size_t schemeEnd = SchemeEnd(text);
    if (schemeEnd == std::string_view::npos)
        Fail("no scheme followed by \"://\"");

    Uri uri;
    uri.m_scheme = Lower(text.substr(0, schemeEnd));

    const size_t authorityBegin = schemeEnd + 3;
    const size_t authorityEnd = text.find_first_of("/?#", authorityBegin);
    std::string_view authority = text.substr(authorityBegin, authorityEnd == std::string_view::npos
                                                                 ? std::string_view::npos
                                                                 : authorityEnd - authorityBegin);
    // The last '@' separates, so user info may itself hold one: "a@b@host" gives user info "a@b"
    // and host "host".
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        uri.m_userInfo = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }

    std::string_view host = authority;
    std::string_view port;
    // An IP literal has colons of its own, so the closing bracket must be found before a port is
    // looked for. Only ":" and a port may follow it.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
            Fail("unterminated IP literal in the host");
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                Fail("unexpected text after the IP literal");
            port = after.substr(1);
        }
        for (char c : host.substr(1, host.size() - 2))
            if (!(IsHex(c) || c == ':' || c == '.'))
                Fail("invalid IP literal in the host");
    } else {
        // With the last colon taken as the port separator, an IPv6 address without brackets leaves
        // a colon in the host and is refused below.
        const size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        for (char c : host)
            if (!(IsUnreserved(c) || IsSubDelim(c) || c == '%' || static_cast<unsigned char>(c) >= 0x80))
                Fail("invalid character in the host");
    }
    if (host.empty())
        Fail("the host is empty");
    uri.m_host = Lower(host);

    // An empty port, as in "host:", counts as none and leaves m_port at -1.
    if (!port.empty()) {
        int value = 0;
        for (char c : port) {
            if (!IsDigit(c))
                Fail("the port is not a number");
            value = value * 10 + (c - '0');
            // Checked after each digit so that a long run of digits cannot overflow the int.
            // "65536" fails at its last digit, when 6553 * 10 + 6 passes the limit.
            if (value > 65535)
                Fail("the port is out of range");
        }
        uri.m_port = value;
    }

    if (authorityEnd != std::string_view::npos) {
        std::string_view rest = text.substr(authorityEnd);
        // The fragment is cut off first because a '?' after '#' belongs to it: "/a#b?c" has no
        // query and the fragment "#b?c".
        const size_t hash = rest.find('#');
        if (hash != std::string_view::npos) {
            uri.m_fragment = std::string(rest.substr(hash));
            rest = rest.substr(0, hash);
        }
        const size_t question = rest.find('?');
        if (question != std::string_view::npos) {
            uri.m_query = std::string(rest.substr(question));
            rest = rest.substr(0, question);
        }
        uri.m_path = std::string(rest);
    }
    return uri;
}

std::optional<Uri> Uri::TryParse(std::string_view text) {
    // Only the format error turns into an empty result; other exceptions, such as a failed
    // allocation, pass through.
    try {
        return Parse(text);
    } catch (const UriFormatError&) {
        return std::nullopt;
    }
}

std::string Uri::Authority() const {
    if (IsDefaultPort())
        return m_host;
    return m_host + ":" + std::to_string(m_port);
}

std::string Uri::SchemeAndAuthority() const { return m_scheme + "://" + Authority(); }

std::string Uri::AbsoluteUri() const {
    std::string out = m_scheme + "://";
    if (!m_userInfo.empty())
        out += Canonical(m_userInfo) + "@";
    out += Authority();
    out += m_path.empty() ? std::string("/") : Canonical(m_path);
    // Query and fragment carry their own '?' and '#', which are reserved characters and so survive
    // Canonical; an empty part adds nothing.
    out += Canonical(m_query);
    out += Canonical(m_fragment);
    return out;
}

bool Uri::HasSameOrigin(const Uri& other) const {
    return m_scheme == other.m_scheme && m_host == other.m_host && Port() == other.Port();
}

// Unlike Canonical it has no exception for triplets: "a b%20" becomes "a%20b%2520".
std::string Uri::EscapeUriString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsUnreserved(c) || IsReserved(c))
            out += c;
        else
            AppendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string Uri::WithoutUserInfo(std::string_view text) {
    size_t lead = 0;
    // Leading white space, which Parse would refuse, is skipped so that user info is still found
    // in untrimmed text.
    while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead])))
        ++lead;
    const size_t schemeEnd = SchemeEnd(text.substr(lead));
    if (schemeEnd == std::string_view::npos)
        return std::string(text);
    const size_t begin = lead + schemeEnd + 3;
    const size_t end = text.find_first_of("/?#", begin);
    const size_t at = text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin).rfind('@');
    if (at == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, begin));
    out += text.substr(begin + at + 1);
    return out;
}

int Uri::DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}

} // namespace Engine
