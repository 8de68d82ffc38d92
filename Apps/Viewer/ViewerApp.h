#pragma once

#include "ViewerOptions.h"

// Runs orvex-viewer: builds the scene, brings a scene in by the road the options name (a
// file through the loader's file dialog, a URL, or a catalog tile), then renders frames into
// PNG files or a window. Returns the process exit code.
class ViewerApp {
public:
    explicit ViewerApp(ViewerOptions options) : m_options(std::move(options)) {}
    int Run();

private:
    ViewerOptions m_options;
};
