/*
 * Turns the catalog server's response text into typed entries and throws at the first malformed
 * one, so a caller gets either the whole catalog or an exception.
 */
#include "Assets/Scripts/SplatItemData.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Viewer {

namespace {
std::string ReadText(const nlohmann::json& entry, const char* member, size_t index) {
    const auto it = entry.find(member);
    // Null has to be tested before the string check, which would otherwise reject it.
    if (it == entry.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::runtime_error("SplatCatalogWrapper::FromBareArray(): \"" + std::string(member) + "\" of entry " +
                                 std::to_string(index) + " is not text");
    return it->get<std::string>();
}
} // namespace

SplatCatalogWrapper SplatCatalogWrapper::FromBareArray(std::string_view body) {
    // The body "[]" becomes {"items":[]} and gives an empty catalog, while an empty body becomes
    // {"items":}, which the parser rejects by throwing.
    const std::string wrapped = "{\"items\":" + std::string(body) + "}";
    const nlohmann::json document = nlohmann::json::parse(wrapped);
    const nlohmann::json& items = document.at("items");
    if (!items.is_array())
        throw std::runtime_error("SplatCatalogWrapper::FromBareArray(): \"items\" is not an array");

    SplatCatalogWrapper catalog;
    catalog.items.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const nlohmann::json& entry = items[i];
        if (!entry.is_object())
            throw std::runtime_error("SplatCatalogWrapper::FromBareArray(): entry " + std::to_string(i) +
                                     " is not an object");
        // The braces fill SplatItemData by position, so this order must match the order of its
        // fields.
        catalog.items.push_back({ReadText(entry, "title", i), ReadText(entry, "thumbnailUrl", i),
                                 ReadText(entry, "splatUrl", i)});
    }
    return catalog;
}

} // namespace Viewer
