#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Viewer {

// One entry of the remote catalog.
struct SplatItemData {
    std::string title;        // the tile's caption
    std::string thumbnailUrl; // the tile's image
    std::string splatUrl;     // the scene: a PLY file or a ZIP archive holding one
};

// The catalog document: its entries in the order of the tiles.
struct SplatCatalogWrapper {
    std::vector<SplatItemData> items;

    // Reads the server's body, a bare JSON array of entries, by wrapping it as the value of
    // "items" of an object. A member that is missing or null reads as empty text; members
    // other than the three are not read. Text that is no JSON raises the JSON reader's parse
    // error; std::runtime_error is raised for "items" that is no array, an entry that is no
    // object, or one of the three members holding anything but text.
    static SplatCatalogWrapper FromBareArray(std::string_view body);
};

} // namespace Viewer
