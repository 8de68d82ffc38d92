#include "ScriptRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Assets/Scripts/ShellConfig.h"
#include "DefaultScene.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Host/DesktopHost.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"
#include "ScriptRunner.h"
#include "ViewerScene.h"
#include "ViewerScriptHost.h"

namespace fs = std::filesystem;

void PrintScriptError(const std::string& scriptPath, const ScriptError& e) {
    if (e.Line() > 0)
        std::fprintf(stderr, "orvex-viewer: %s:%d: %s\n", scriptPath.c_str(), e.Line(), e.what());
    else
        std::fprintf(stderr, "orvex-viewer: %s\n", e.what());
}

int RunScript(const ViewerOptions& o) {
    Script script;
    try {
        script = Script::Load(o.scriptPath);
    } catch (const ScriptError& e) {
        PrintScriptError(o.scriptPath, e);
        return 1;
    }

    Engine::World world;
    // The file dialog picks the scene file given beside the script, else the built-in default
    // scene; in a window without a file a person picks in the desktop's own dialog.
    auto dialog = std::make_shared<Engine::ScriptedFileDialog>();
    if (!o.window || !o.scenePath.empty())
        dialog->QueueSuccess({fs::absolute(o.scenePath.empty() ? DefaultScene::CachedPly() : o.scenePath).string()});
    Engine::FileBrowser::SetBackend(o.window && o.scenePath.empty() ? nullptr : dialog);

    std::unique_ptr<Engine::Window> window;
    Engine::RenderTexture offscreen(o.width, o.height, "orvex-viewer");
    if (o.window) {
        window = std::make_unique<Engine::Window>(o.width, o.height, "Orvex");
        Engine::CameraRenderLoop::SetDefaultTarget(window->Target());
    } else {
        Engine::CameraRenderLoop::SetDefaultTarget(offscreen);
    }
    const Viewer::ShellConfig config = Viewer::ShellConfig::Load();
    config.ApplyHttpSettings();
    ViewerScene scene(config, o.catalogUrl);
    Engine::CameraRenderLoop::Install(world);
    // The script is the run's only input: the window's own events (a cursor resting over it)
    // would move the aim between a click's press and its release.
    Engine::DesktopHost desktop(int(o.width), int(o.height));

    ViewerScriptHost host(world, desktop, window.get(), offscreen);
    // The drawn ray helps a person; headless shots of one scene from different roads compare
    // equal without it.
    host.SetPointerShown(window != nullptr);
    ScriptRunner::Settings settings;
    settings.outDir = o.outDir;
    settings.statusText = [&scene] { return scene.StatusText(); };
    ScriptRunner runner(host, settings);
    try {
        runner.Run(script);
    } catch (const ScriptError& e) {
        PrintScriptError(o.scriptPath, e);
        Engine::FileBrowser::SetBackend(nullptr);
        return 1;
    }
    Engine::FileBrowser::SetBackend(nullptr);
    return 0;
}
