#pragma once

#include <string>
#include <string_view>

namespace Viewer {

// How the catalog turns the URLs of its entries into the URLs it requests: a server that
// lists itself as the loop-back host (as it does when run on a developer's machine) is
// reached at the catalog's own address instead, and the result is escaped.
class CatalogUrls {
public:
    // The text without white space at either end.
    static std::string Trim(std::string_view text);

    // Scheme, "://" and authority of the trimmed catalog URL, the scheme's default port left
    // out (user info is never part of it). Throws Engine::UriFormatError.
    static std::string CatalogRoot(std::string_view catalogJsonUrl);

    // Every "http://127.0.0.1" and every "http://localhost" of url replaced by root; exact and
    // case-sensitive, so whatever follows (a port, the path) stays. Text that root brings in
    // is not looked at again.
    static std::string RewriteLoopback(std::string_view url, std::string_view root);

    // Trimmed, rewritten, then escaped as a whole URI string (a percent sign included).
    static std::string EncodeEntryUrl(std::string_view entryUrl, std::string_view root);
};

} // namespace Viewer
