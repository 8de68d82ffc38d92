#include "ViewerApp.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/ShellConfig.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "DefaultScene.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Host/DesktopHost.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "RoadWatcher.h"
#include "ViewerConsole.h"
#include "ViewerScene.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// Steps the frame loop on the real clock, so downloads and uploads advance as they would.
class FrameClock {
public:
    // Passes the world the seconds since the previous Step, so time spent outside Step, such as
    // writing a PNG, counts towards the next frame.
    void Step(Engine::World& world) {
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        world.Step(dt);
    }

private:
    // Set at construction, so the first Step reports only the short time since then.
    Clock::time_point m_last = Clock::now();
};

std::string Summary(const Orvex::OrvexAsset& asset) {
    const Engine::Bounds& b = asset.Bounds;
    char text[256];
    std::snprintf(text, sizeof text, "splats: %u\nSH bands: %u\nbounds: centre (%g, %g, %g) extents (%g, %g, %g)",
                  asset.SplatCount, static_cast<unsigned>(asset.SHBands), b.center.x, b.center.y, b.center.z,
                  b.extents.x, b.extents.y, b.extents.z);
    return text;
}

std::string UploadProgress(const RoadWatcher& road) {
    return "Uploading: " + std::to_string(road.Uploaded()) + " / " + std::to_string(road.Total()) + " splats";
}
} // namespace

int ViewerApp::Run() {
    const ViewerOptions& o = m_options;
    // Outlives the world, whose teardown still logs.
    ViewerConsole console;
    Engine::World world;

    // The file road's dialog answers with the given path; headless runs need no display.
    auto dialog = std::make_shared<Engine::ScriptedFileDialog>();
    Engine::FileBrowser::SetBackend(dialog);
    Orvex::RegisterBuiltInSettings();

    std::unique_ptr<Engine::Window> window;
    Engine::RenderTexture offscreen;
    if (o.window) {
        window = std::make_unique<Engine::Window>(o.width, o.height, "Orvex");
        Engine::CameraRenderLoop::SetDefaultTarget(window->Target());
    } else {
        offscreen = Engine::RenderTexture(o.width, o.height, "orvex-viewer");
        Engine::CameraRenderLoop::SetDefaultTarget(offscreen);
    }
    const Viewer::ShellConfig config = Viewer::ShellConfig::Load();
    config.ApplyHttpSettings();
    ViewerScene scene(config, o.catalogUrl);
    // Turn the camera to the scene in the frame it first draws, before the cameras render.
    world.AddRenderHook([&scene, aimed = false]() mutable {
        if (!aimed && scene.Renderer().Valid()) {
            scene.LookAtScene();
            aimed = true;
        }
    });
    Engine::CameraRenderLoop::Install(world);
    // In a window the keys and mouse drive head and hand (the right controller's pointer).
    std::unique_ptr<Engine::DesktopHost> host;
    if (window) {
        host = std::make_unique<Engine::DesktopHost>(int(window->Target().Width()), int(window->Target().Height()));
        window->SetEventReceiver(host.get());
        scene.RightController().GetComponent<Engine::RayPointer>()->showRay = true;
    }
    // Watching from before the start steps, which begin the catalog's fetch.
    RoadWatcher road(scene);
    if (o.catalog)
        road.WatchCatalog(scene.Catalog().catalogJsonUrl);
    FrameClock clock;
    // Held until the first frame of the loop ends: the start steps and the road's start may
    // already fail, and the failure line takes the place of the error line it restates.
    console.BeginFrame();
    clock.Step(world); // start steps: the catalog fetch begins, the menu is placed

    bool defaultScene = false;
    bool menuOpened = false;
    if (!o.url.empty()) {
        road.StartUrl(o.url);
    } else if (!o.catalog) {
        std::string path = o.scenePath;
        defaultScene = path.empty();
        if (path.empty()) {
            path = DefaultScene::CachedPly();
            console.Out("default scene: " + path);
        }
        road.StartFile(path, *dialog);
    }

    // Frames run until the road ends. Frames are written once the whole scene is drawn (or,
    // progressive, from the first frame that draws any of it); the output folder is made
    // with the first.
    const auto deadline = Clock::now() + std::chrono::duration<double>(o.timeoutSeconds);
    bool summarised = false;
    int written = 0;
    while (window ? !window->ShouldClose() && !host->QuitRequested() : written < o.frames) {
        if (road.GetStage() != RoadWatcher::Stage::Failed) {
            if (window)
                window->PollEvents();
            console.BeginFrame();
            clock.Step(world);
            road.Update();
        }
        if (road.GetStage() == RoadWatcher::Stage::Failed) {
            console.EndFrame(road.RestatedLine());
            console.Error(road.FailureLine());
            return 1;
        }
        console.EndFrame();
        const bool drawn = road.Drawn(o.progressive);
        if (!summarised || window) {
            const bool uploading = road.GetStage() == RoadWatcher::Stage::Uploading;
            console.Status(scene.StatusText(), uploading && !drawn ? UploadProgress(road) : "");
        }

        if (road.GetStage() == RoadWatcher::Stage::Listed) {
            const std::vector<std::string> titles = road.TileTitles();
            for (size_t i = 0; i < titles.size(); ++i)
                console.Out("tile " + std::to_string(i) + ": " + titles[i]);
            if (!o.tile) {
                if (titles.empty())
                    console.Out("the catalog lists no scenes");
                return 0;
            }
            // Held like a frame's lines: the click may fail at once.
            console.BeginFrame();
            road.ClickTile(size_t(*o.tile));
            if (road.GetStage() != RoadWatcher::Stage::Failed)
                console.EndFrame();
            continue;
        }
        if (drawn) {
            // The default scene greets a user with the menu open in front of it, looking level.
            if (defaultScene && !menuOpened) {
                scene.MainCamera().GetTransform().SetLocalRotation(Engine::Quaternion::Identity());
                scene.Menu().SetMenuState(true);
                menuOpened = true;
                continue;
            }
            if (!summarised) {
                console.Out(Summary(*scene.Loader().activeAsset));
                summarised = true;
            }
            if (!window) {
                if (written == 0)
                    fs::create_directories(o.outDir);
                char name[32];
                std::snprintf(name, sizeof name, "frame_%04d.png", written++);
                Engine::PngFile::Write(fs::path(o.outDir) / name, offscreen);
            }
            continue;
        }
        // Only a road still on its way can run out of time.
        if (Clock::now() > deadline) {
            console.Error("no scene arrived within " + std::to_string(int(o.timeoutSeconds)) + " s");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!window)
        console.Out("frames: " + std::to_string(written) + " written to " + fs::absolute(o.outDir).string());
    return 0;
}
