#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What orvex-viewer was asked to do.
struct ViewerOptions {
    std::string scenePath;          // a PLY file; empty: the built-in default scene
    std::string url;                // --url: stream the scene from there
    bool catalog = false;           // --catalog [URL]: fetch the catalog and list its tiles
    std::string catalogUrl;         // its address; empty: the configured catalog's
    std::optional<int> tile;        // --tile N: stream the catalog's tile N (from 0)
    int frames = 3;                 // --frames: frames written once the whole scene is drawn
    bool progressive = false;       // --progressive: frames counted from the first that draws
    std::string outDir = "orvex-frames"; // --out
    uint32_t width = 1280;          // --width
    uint32_t height = 720;          // --height
    bool window = false;            // --window: show the frames instead of writing them
    double timeoutSeconds = 120;    // --timeout: longest wait for the scene to arrive
    bool xr = false;                // --xr: run as a headset app on the OpenXR runtime
    bool framesGiven = false;       // --frames was given (an XR run otherwise lasts until it is ended)
    bool outGiven = false;          // --out was given (an XR run then also writes its eye images)
    std::string scriptPath;         // --script: run its steps; a scene file answers the file dialog
    bool help = false;              // --help, -h: print the usage and end

    // Throws std::invalid_argument with a message for the user. A URL with user info is
    // refused: credentials belong in the configuration, not in the process list.
    static ViewerOptions Parse(int argc, char** argv);
    // The usage with the defaults and where credentials go.
    static std::string Usage();
};
