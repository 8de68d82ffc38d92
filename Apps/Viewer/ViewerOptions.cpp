#include "ViewerOptions.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace {
long ParseNumber(std::string_view option, const char* text, long min, long max) {
    const std::string_view s(text);
    long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < min || value > max)
        throw std::invalid_argument(std::string(option) + " wants a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max));
    return value;
}
} // namespace

const char* ViewerOptions::Usage() {
    return "usage: orvex-viewer [scene.ply] [--frames N] [--out DIR] [--width W] [--height H] [--window]\n"
           "       orvex-viewer --url URL [options]\n"
           "       orvex-viewer --catalog [URL] [--tile N] [options]\n"
           "       orvex-viewer --script FILE [scene.ply] [--catalog [URL]] [--out DIR] [--window]\n"
           "       orvex-viewer --xr [scene.ply | --url URL] [--frames N] [--out DIR]   (in a headset)\n"
           "Server credentials come from the configuration (ORVEX_CONFIG or ORVEX_* variables),\n"
           "never from the command line.\n";
}

ViewerOptions ViewerOptions::Parse(int argc, char** argv) {
    ViewerOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                throw std::invalid_argument(std::string(arg) + " wants a value");
            return argv[++i];
        };
        if (arg == "--frames") {
            o.frames = static_cast<int>(ParseNumber(arg, value(), 1, 100000));
            o.framesGiven = true;
        } else if (arg == "--out") {
            o.outDir = value();
            o.outGiven = true;
        } else if (arg == "--xr")
            o.xr = true;
        else if (arg == "--width")
            o.width = static_cast<uint32_t>(ParseNumber(arg, value(), 16, 8192));
        else if (arg == "--height")
            o.height = static_cast<uint32_t>(ParseNumber(arg, value(), 16, 8192));
        else if (arg == "--window")
            o.window = true;
        else if (arg == "--url")
            o.url = value();
        else if (arg == "--catalog") {
            // Alone it names the configured catalog.
            o.catalog = true;
            if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"))
                o.catalogUrl = argv[++i];
        } else if (arg == "--script")
            o.scriptPath = value();
        else if (arg == "--tile")
            o.tile = static_cast<int>(ParseNumber(arg, value(), 0, 100000));
        else if (arg == "--timeout")
            o.timeoutSeconds = static_cast<double>(ParseNumber(arg, value(), 1, 3600));
        else if (arg.starts_with("--"))
            throw std::invalid_argument("unknown option " + std::string(arg));
        else if (o.scenePath.empty())
            o.scenePath = arg;
        else
            throw std::invalid_argument("one scene at a time");
    }
    if (!o.scriptPath.empty()) {
        if (!o.url.empty() || o.tile || o.framesGiven || o.xr)
            throw std::invalid_argument("--script takes a scene file for the file dialog and --catalog, not --url, "
                                        "--tile, --frames or --xr");
        return o;
    }
    const int roads = !o.scenePath.empty() + !o.url.empty() + o.catalog;
    if (roads > 1)
        throw std::invalid_argument("give a scene file, --url or --catalog, not several");
    if (o.tile && !o.catalog)
        throw std::invalid_argument("--tile needs --catalog");
    if (o.xr && (o.window || o.catalog))
        throw std::invalid_argument("--xr takes a scene file or --url, and no --window");
    return o;
}
