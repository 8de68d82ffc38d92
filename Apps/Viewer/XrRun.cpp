#include "XrRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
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
#include "ViewerScene.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void WriteEyes(const Engine::OpenXRHost& host, const fs::path& dir, int frame) {
    for (int eye = 0; eye < 2; ++eye) {
        char name[32];
        std::snprintf(name, sizeof name, "eye%d_%04d.png", eye, frame);
        Engine::PngFile::Write(dir / name, host.EyeWidth(), host.EyeHeight(), host.EyePixels(eye));
    }
}

} // namespace

int RunXr(const ViewerOptions& o) {
    // First: the runtime makes the GPU device the rest of the run draws with.
    Engine::OpenXRHost::Settings settings;
    settings.keepEyePixels = o.outGiven;
    Engine::OpenXRHost host(settings);
    std::printf("OpenXR runtime: %s, %ux%u per eye, %s space\n", host.RuntimeName().c_str(), host.EyeWidth(),
                host.EyeHeight(), host.ReferenceSpaceName());

    Engine::World world;
    auto dialog = std::make_shared<Engine::ScriptedFileDialog>();
    Engine::FileBrowser::SetBackend(dialog);
    Orvex::RegisterBuiltInSettings();
    const Viewer::ShellConfig config = Viewer::ShellConfig::Load();
    config.ApplyHttpSettings();
    ViewerScene scene(config);
    host.Attach(scene.MainCamera(), &scene.RightController().GetTransform());
    host.Install(world);

    auto last = Clock::now();
    auto step = [&] {
        const auto now = Clock::now();
        world.Step(std::chrono::duration<double>(now - last).count());
        last = now;
    };
    step(); // start steps

    if (o.url.empty()) {
        std::string path = o.scenePath;
        if (path.empty())
            path = DefaultScene::CachedPly();
        if (!fs::is_regular_file(path)) {
            std::fprintf(stderr, "orvex-viewer: cannot load '%s': no such file\n", path.c_str());
            return 1;
        }
        dialog->QueueSuccess({fs::absolute(path).string()});
        scene.Loader().LaunchFileBrowser();
    } else {
        scene.Loader().StartWebStreamDirectly(o.url);
    }
    if (o.outGiven)
        fs::create_directories(o.outDir);

    int written = 0;
    bool exitAsked = false;
    Orvex::OrvexRenderer& renderer = scene.Renderer();
    while (true) {
        host.PollEvents();
        if (host.ShouldExit())
            break;
        if (!host.SessionRunning()) {
            // Waiting for the runtime to make the session ready, or to end it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        host.BeginFrame();
        step();
        host.EndFrame();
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
    return 0;
}
