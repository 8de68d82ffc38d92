/*
 * Turns a catalog entry's URL into the one to request, using a root that the caller first gets
 * from CatalogRoot and then passes to EncodeEntryUrl; nothing is kept between calls.
 */
#include "Assets/Scripts/CatalogUrls.h"

#include "Engine/Net/Uri.h"

namespace Viewer {

namespace {
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr std::string_view k_loopbackAddress = "http://127.0.0.1";
constexpr std::string_view k_loopbackName = "http://localhost";
} // namespace

// Text of nothing but white space brings begin up to end, so the second loop stops at once and the
// result is empty.
std::string CatalogUrls::Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string CatalogUrls::CatalogRoot(std::string_view catalogJsonUrl) {
    return Engine::Uri::Parse(Trim(catalogJsonUrl)).SchemeAndAuthority();
}

std::string CatalogUrls::RewriteLoopback(std::string_view url, std::string_view root) {
    // One pass over the original text: a root that is itself "http://localhost:<port>" must
    // not be rewritten a second time once it has replaced "http://127.0.0.1".
    std::string result;
    size_t at = 0;
    while (at < url.size()) {
        const std::string_view rest = url.substr(at);
        if (rest.starts_with(k_loopbackAddress)) {
            result += root;
            // Skips the whole match, 16 characters here, so copying resumes at the port or path.
            at += k_loopbackAddress.size();
        } else if (rest.starts_with(k_loopbackName)) {
            result += root;
            at += k_loopbackName.size();
        } else {
            result += url[at++];
        }
    }
    return result;
}

std::string CatalogUrls::EncodeEntryUrl(std::string_view entryUrl, std::string_view root) {
    // Trimming comes first because escaping would turn outer spaces into "%20", which Trim no
    // longer recognises.
    return Engine::Uri::EscapeUriString(RewriteLoopback(Trim(entryUrl), root));
}

} // namespace Viewer
