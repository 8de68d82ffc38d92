// The catalog document and the URLs in it, as the catalog turns them into requests: the
// body is read or refused with the JSON reader's or the document's error; every URL is
// rewritten, escaped and parsed without reading outside its text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "Assets/Scripts/CatalogUrls.h"
#include "Assets/Scripts/SplatItemData.h"
#include "Engine/Net/Uri.h"

namespace {
const std::string kRoot = Viewer::CatalogUrls::CatalogRoot("https://catalog.example.org:8443/catalog.json");
const Engine::Uri kCatalogUri = Engine::Uri::Parse("https://catalog.example.org:8443/catalog.json");

void Request(std::string_view url) {
    const std::string encoded = Viewer::CatalogUrls::EncodeEntryUrl(url, kRoot);
    if (const std::optional<Engine::Uri> uri = Engine::Uri::TryParse(encoded)) {
        (void)uri->HasSameOrigin(kCatalogUri);
        (void)Engine::Uri::WithoutUserInfo(encoded);
    }
    try {
        (void)Viewer::CatalogUrls::CatalogRoot(url);
    } catch (const Engine::UriFormatError&) {
    }
    (void)Engine::Uri::EscapeUriString(url);
    (void)Engine::Uri::WithoutUserInfo(url);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The whole input as one URL, as a catalog or tile URL may be.
    Request(text);
    try {
        const Viewer::SplatCatalogWrapper catalog = Viewer::SplatCatalogWrapper::FromBareArray(text);
        for (const Viewer::SplatItemData& item : catalog.items) {
            Request(item.thumbnailUrl);
            Request(item.splatUrl);
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
