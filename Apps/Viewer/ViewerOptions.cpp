/*
 * Turns the command line into a ViewerOptions and builds the help text. Parsing first looks for a
 * help request, then reads the arguments from left to right, and only then checks which options
 * may stand together, so their order does not matter to those checks. Bad input is reported by
 * throwing std::invalid_argument with a message meant for the user; no partly filled options are
 * returned.
 */
#include "ViewerOptions.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "Engine/Host/HostBindings.h"
#include "Engine/Net/Uri.h"

namespace {
// Reads the whole text as a decimal number within min and max, both included. With 16 to 8192,
// "8192" passes, while "8193", "12px" (reading stops at the p, before the end), "+20" and " 20"
// are refused. A number too large for long is caught through ec, where value would still be 0.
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

std::string ViewerOptions::Usage() {
    // A default-constructed object supplies the numbers, so the help follows the defaults when
    // they change.
    const ViewerOptions d;
    char defaults[1024];
    // The arguments must keep the order of the format's placeholders. Text beyond 1023 characters
    // would be cut without an error, so the buffer has to grow with the options listed here.
    std::snprintf(defaults, sizeof defaults,
                  "  --frames N      frames to write, counted from the first that draws every splat (%d)\n"
                  "  --progressive   count them from the first frame that draws any, to watch an upload\n"
                  "  --out DIR       folder of the frames, made when the first is written (%s)\n"
                  "  --width W       frame width in pixels (%u)\n"
                  "  --height H      frame height in pixels (%u)\n"
                  "  --window        show the frames in a window instead of writing them\n"
                  "  --timeout S     longest wait in seconds for a scene that is still on its way (%.0f)\n"
                  "  -h, --help      this text\n",
                  d.frames, d.outDir.c_str(), d.width, d.height, d.timeoutSeconds);
    // The leading std::string makes each + below a string concatenation; two bare literals could
    // not be added.
    return std::string("usage: orvex-viewer [scene.ply] [options]      a PLY file; none: the built-in default scene\n"
                       "       orvex-viewer --url URL [options]        a scene streamed from a server, PLY or ZIP\n"
                       "       orvex-viewer --catalog [URL] [--tile N] [options]\n"
                       "                     the catalog's tiles (no URL: the configured catalog's); with --tile,\n"
                       "                     stream tile N (from 0)\n"
                       "       orvex-viewer --script FILE [scene.ply] [--catalog [URL]] [--out DIR] [--window]\n"
                       "                     the script's steps; the scene file answers the file dialog\n"
                       "       orvex-viewer --xr [scene.ply | --url URL] [--frames N] [--out DIR]   (in a headset)\n"
                       "options:\n") +
           defaults +
           "Server addresses and credentials come from the configuration, never from the command\n"
           "line (a URL with user info is refused): a JSON file named by ORVEX_CONFIG, or these\n"
           "variables, which win key by key:\n"
           "  defaultStreamURL  ORVEX_STREAM_URL        the stream server: the server credentials\n"
           "  serverUsername    ORVEX_SERVER_USERNAME   go only to URLs of its scheme, host and port\n"
           "  serverPassword    ORVEX_SERVER_PASSWORD   (user name kivo-dock when unset)\n"
           "  catalogJsonUrl    ORVEX_CATALOG_URL       the catalog (--catalog replaces it): the\n"
           "  catalogUsername   ORVEX_CATALOG_USERNAME  catalog credentials go only to its scheme,\n"
           "  catalogPassword   ORVEX_CATALOG_PASSWORD  host and port (user name kivo-app when unset)\n"
           "  caBundle          ORVEX_CA_BUNDLE         a PEM file of the authorities HTTPS trusts\n"
           "A --url on another server than defaultStreamURL's is sent without credentials.\n"
           "In a window (--window) the keys and mouse stand in for the headset:\n" +
           Engine::HostBindingsHelp();
}

namespace {
// Credentials typed into a URL show in the process list and bypass the rule of which server
// gets them.
void RefuseUserInfo(std::string_view option, const std::string& url, const char* keys) {
    // A URL that changes when its user info is removed had some. The message shows the stripped
    // form, so a password does not end up in the error output.
    if (Engine::Uri::WithoutUserInfo(url) != url)
        throw std::invalid_argument(std::string(option) + " " + Engine::Uri::WithoutUserInfo(url) +
                                    ": a URL with user info is refused; put the credentials in the configuration (" +
                                    keys + "; see --help)");
}
} // namespace

ViewerOptions ViewerOptions::Parse(int argc, char** argv) {
    ViewerOptions o;
    // Asked for help, the usage is all, whatever else the line holds.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            // The other fields still hold their defaults here, and nothing has been checked, so a
            // caller has to look at help first.
            o.help = true;
            return o;
        }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An empty value (an unset variable on the caller's line) would quietly mean its default.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                throw std::invalid_argument(std::string(arg) + " wants a value");
            if (argv[i + 1][0] == '\0')
                throw std::invalid_argument(std::string(arg) + " was given an empty value");
            // Moves i onto the value, so that the loop's own ++i goes on behind it. For "--frames
            // 5" at i = 1 this returns argv[2] and leaves i at 2, and the next argument read is
            // argv[3]. Each call consumes one argument, so a branch may call it only once.
            return argv[++i];
        };
        if (arg == "--frames") {
            // The upper bound also keeps the cast from long to int free of loss.
            o.frames = static_cast<int>(ParseNumber(arg, value(), 1, 100000));
            // The number alone cannot tell an explicit --frames from the default, and --script
            // must refuse the former.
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
        else if (arg == "--progressive")
            o.progressive = true;
        else if (arg == "--url")
            o.url = value();
        else if (arg == "--catalog") {
            // Alone it names the configured catalog.
            o.catalog = true;
            // The URL is optional, so the next argument is taken unless it starts with "--":
            // "--catalog --tile 3" leaves catalogUrl empty, while "--catalog scene.ply" reads
            // scene.ply as the URL. A scene file for a script therefore goes before --catalog or
            // after some other option. An empty next argument is taken too, and value() refuses
            // it.
            if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"))
                o.catalogUrl = value();
        } else if (arg == "--script")
            o.scriptPath = value();
        else if (arg == "--tile")
            o.tile = static_cast<int>(ParseNumber(arg, value(), 0, 100000));
        else if (arg == "--timeout")
            o.timeoutSeconds = static_cast<double>(ParseNumber(arg, value(), 1, 3600));
        else if (arg.starts_with("--"))
            throw std::invalid_argument("unknown option " + std::string(arg));
        else if (arg.empty())
            throw std::invalid_argument("the scene file's name is empty");
        else if (o.scenePath.empty())
            o.scenePath = arg;
        else
            throw std::invalid_argument("one scene at a time");
    }
    // Both checks come before the early return for scripts, so that a script run is held to them
    // as well.
    RefuseUserInfo("--url", o.url, "serverUsername, serverPassword");
    RefuseUserInfo("--catalog", o.catalogUrl, "catalogUsername, catalogPassword");
    // A script run has its own rules and returns before the count of roads below, which would
    // refuse the scene file together with --catalog that is allowed here. With --xr, a script may
    // have neither --catalog nor --window.
    if (!o.scriptPath.empty()) {
        if (!o.url.empty() || o.tile || o.framesGiven || (o.xr && (o.catalog || o.window)))
            throw std::invalid_argument("--script takes a scene file for the file dialog and --catalog (not with "
                                        "--xr), not --url, --tile or --frames");
        return o;
    }
    // Each bool counts as 0 or 1. The catalog is counted by its flag, since its URL may be empty.
    // A sum of 0 is accepted and leads to the default scene; a file plus --url gives 2 and is
    // refused.
    const int roads = !o.scenePath.empty() + !o.url.empty() + o.catalog;
    if (roads > 1)
        throw std::invalid_argument("give a scene file, --url or --catalog, not several");
    // Tests whether a tile was given, not its number, so tile 0 counts as well.
    if (o.tile && !o.catalog)
        throw std::invalid_argument("--tile needs --catalog");
    if (o.xr && (o.window || o.catalog))
        throw std::invalid_argument("--xr takes a scene file or --url, and no --window");
    return o;
}
