/*
 * Runs the viewer in an OpenXR session, from setting up the host and the world to the exit code.
 * Two closures share one clock: step advances the world, and frame wraps a step in the host's
 * begin and end and reports when the session is over. Either a script drives frame, or the main
 * loop here does, while it requests a scene, counts the frames that show it and writes eye images
 * if asked. Both ways end by requesting an exit and running frames until the session has ended.
 */
#include "XrRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/ShellConfig.h"
#include "DefaultScene.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/OpenXR/OpenXRHost.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "Script.h"
#include "ScriptRun.h"
#include "ScriptRunner.h"
#include "ViewerScene.h"
#include "XrScriptHost.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Frame 7 gives eye0_0007.png and eye1_0007.png. The host must have been set up with
// keepEyePixels, as RunXr does when --out is given.
void WriteEyes(const Engine::OpenXRHost& host, const fs::path& dir, int frame) {
    for (int eye = 0; eye < 2; ++eye) {
        char name[32];
        std::snprintf(name, sizeof name, "eye%d_%04d.png", eye, frame);
        Engine::PngFile::Write(dir / name, host.EyeWidth(), host.EyeHeight(), host.EyePixels(eye));
    }
}

// The script's steps against the session; a scene file beside it answers the file dialog.
int RunXrScript(const ViewerOptions& o, Engine::OpenXRHost& host, ViewerScene& scene,
                Engine::ScriptedFileDialog& dialog, const std::function<bool()>& frame) {
    Script script;
    try {
        script = Script::Load(o.scriptPath);
    } catch (const ScriptError& e) {
        PrintScriptError(o.scriptPath, e);
        return 1;
    }
    // Queued before the first step runs, so the answer is waiting when the script opens the file
    // dialog.
    if (!o.scenePath.empty())
        dialog.QueueSuccess({fs::absolute(o.scenePath).string()});
    XrScriptHost scriptHost(host, frame);
    ScriptRunner::Settings settings;
    settings.outDir = o.outDir;
    settings.statusText = [&scene] { return scene.StatusText(); };
    try {
        ScriptRunner(scriptHost, settings).Run(script);
    } catch (const ScriptError& e) {
        PrintScriptError(o.scriptPath, e);
        return 1;
    }
    // Done: the runtime ends the session.
    host.RequestExit();
    // The exit is only a request, so frames go on until the runtime has ended the session and
    // frame returns false.
    while (frame()) {
    }
    return 0;
}

} // namespace

int RunXr(const ViewerOptions& o) {
    // First: the runtime makes the GPU device the rest of the run draws with.
    Engine::OpenXRHost::Settings settings;
    // Eye pixels are kept only for runs that may read them: --out writes them, and a script may
    // take shots.
    settings.keepEyePixels = o.outGiven || !o.scriptPath.empty();
    Engine::OpenXRHost host(settings);
    std::printf("OpenXR runtime: %s, %ux%u per eye, %s space\n", host.RuntimeName().c_str(), host.EyeWidth(),
                host.EyeHeight(), host.ReferenceSpaceName());

    Engine::World world;
    auto dialog = std::make_shared<Engine::ScriptedFileDialog>();
    Engine::FileBrowser::SetBackend(dialog);
    Orvex::RegisterBuiltInSettings();
    const Viewer::ShellConfig config = Viewer::ShellConfig::Load();
    config.ApplyHttpSettings();
    // The world must exist by now, since the scene is built into it, and the host can attach only
    // once the scene has a camera and a hand.
    ViewerScene scene(config);
    host.Attach(scene.MainCamera(), &scene.RightController().GetTransform());
    host.Install(world);

    // The clock starts after the setup above, so the first step does not count the time spent
    // building the scene.
    auto last = Clock::now();
    auto step = [&] {
        const auto now = Clock::now();
        world.Step(std::chrono::duration<double>(now - last).count());
        last = now;
    };
    step(); // start steps
    // One frame as the runtime paces it; false once the runtime has ended the session.
    auto frame = [&] {
        while (true) {
            host.PollEvents();
            if (host.ShouldExit())
                return false;
            // Until the session runs, this loop polls events without stepping the world; the time
            // spent waiting goes into the next step.
            if (host.SessionRunning())
                break;
            // Waiting for the runtime to make the session ready, or to end it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        host.BeginFrame();
        step();
        host.EndFrame();
        return true;
    };

    // A script takes over the whole run: --url, --frames and --timeout are not read on this path.
    if (!o.scriptPath.empty())
        return RunXrScript(o, host, scene, *dialog, frame);
    if (o.url.empty()) {
        std::string path = o.scenePath;
        if (path.empty())
            path = DefaultScene::CachedPly();
        // Checked up front, so a wrong path ends the run with exit code 1 at once instead of
        // leaving it waiting for a scene.
        if (!fs::is_regular_file(path)) {
            std::fprintf(stderr, "orvex-viewer: cannot load '%s': no such file\n", path.c_str());
            return 1;
        }
        // The file goes in by the same operation as the menu's "Open File" button. The answer must
        // be queued first, because the launch is what asks for it.
        dialog->QueueSuccess({fs::absolute(path).string()});
        scene.Loader().LaunchFileBrowser();
    } else {
        scene.Loader().StartWebStreamDirectly(o.url);
    }
    if (o.outGiven)
        fs::create_directories(o.outDir);

    int written = 0;
    bool exitAsked = false, late = false;
    Orvex::OrvexRenderer& renderer = scene.Renderer();
    // A run asked for a number of frames waits for the scene as long as a desktop run does.
    const auto deadline = Clock::now() + std::chrono::duration<double>(o.timeoutSeconds);
    while (frame()) {
        // The deadline holds only with --frames and only until the first counted frame. Without
        // --frames the session waits for as long as the runtime keeps it.
        if (o.framesGiven && !exitAsked && written == 0 && Clock::now() > deadline) {
            std::fprintf(stderr, "orvex-viewer: no scene arrived within %.0f s\n", o.timeoutSeconds);
            host.RequestExit();
            exitAsked = late = true;
        }
        // A frame counts only if it was submitted while the renderer was valid and no exit was
        // requested. With --frames 3 and --out, the files are numbered 0000 to 0002, and the third
        // makes written 3 and requests the exit.
        if (host.LastFrameSubmitted() && renderer.Valid() && !exitAsked) {
            if (o.outGiven)
                WriteEyes(host, o.outDir, written);
            ++written;
            if (o.framesGiven && written >= o.frames) {
                host.RequestExit();
                exitAsked = true;
            }
        }
    }
    std::printf("frames: %d submitted with the scene", written);
    if (o.outGiven)
        std::printf(", eye images in %s", fs::absolute(o.outDir).c_str());
    std::printf("\n");
    // Only the timeout gives 1 here; a session the runtime ends early returns 0, and the printed
    // count shows how far it got.
    return late ? 1 : 0;
}
