// orvex-viewer: shows a splat scene from a file, a URL or a catalog tile, headless into PNG
// files or in a window. Without a scene it shows the built-in default scene.

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "ViewerApp.h"
#include "ScriptRun.h"
#include "ViewerOptions.h"
#include "XrRun.h"

int main(int argc, char** argv) {
    ViewerOptions options;
    try {
        options = ViewerOptions::Parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "orvex-viewer: %s\n%s", e.what(), ViewerOptions::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ViewerOptions::Usage().c_str(), stdout);
        return 0;
    }
    try {
        if (options.xr)
            return RunXr(options);
        if (!options.scriptPath.empty())
            return RunScript(options);
        return ViewerApp(options).Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvex-viewer: %s\n", e.what());
        return 1;
    }
}
