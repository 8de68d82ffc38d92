#pragma once

#include <filesystem>

namespace Engine {

// Where the application keeps its files.
class Application {
public:
    // The temporary-cache folder: $XDG_CACHE_HOME/orvex, else $HOME/.cache/orvex, else the
    // system's temporary folder /orvex. Created on first use; throws FileError when it cannot be.
    static std::filesystem::path TemporaryCachePath();
};

} // namespace Engine
