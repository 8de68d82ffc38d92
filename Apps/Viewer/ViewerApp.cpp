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
#include "Engine/IO/Application.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/Uri.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Engine/Window/Window.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "ViewerScene.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// Steps the frame loop on the real clock, so downloads and uploads advance as they would.
class FrameClock {
public:
    void Step(Engine::World& world) {
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        world.Step(dt);
    }

private:
    Clock::time_point m_last = Clock::now();
};

struct Counters {
    int errors = 0;
    std::string lastError;
};
} // namespace

int ViewerApp::Run() {
    const ViewerOptions& o = m_options;
    Engine::World world;
    Counters counters;
    const int sink = Engine::Log::AddSink([&](const Engine::LogEntry& e) {
        // The scene always fetches its catalog; off the catalog road its failure is no
        // failure of the load.
        const bool catalogLine = e.message.starts_with("[Catalog Server]") || e.message.starts_with("[Thumbnail Error]");
        if (e.level == Engine::LogLevel::Error && (o.catalog || !catalogLine)) {
            ++counters.errors;
            counters.lastError = e.message;
        }
    });
    struct SinkGuard {
        int token;
        ~SinkGuard() { Engine::Log::RemoveSink(token); }
    } sinkGuard{sink};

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
    // Once: the flag lives here, as the frame runs copies of its hooks.
    bool aimed = false;
    world.AddRenderHook([&scene, &aimed] {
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
    FrameClock clock;
    clock.Step(world); // start steps: the catalog fetch begins, the menu is placed

    std::string path = o.scenePath;
    if (o.url.empty() && !o.catalog) {
        if (path.empty()) {
            path = DefaultScene::CachedPly();
            std::printf("default scene: %s\n", path.c_str());
        }
        // The loader ignores a path that names no file; say so here.
        if (!fs::is_regular_file(path)) {
            std::fprintf(stderr, "orvex-viewer: cannot load '%s': no such file\n", path.c_str());
            return 1;
        }
        dialog->QueueSuccess({fs::absolute(path).string()});
        scene.Loader().LaunchFileBrowser();
    } else if (!o.url.empty()) {
        scene.Loader().StartWebStreamDirectly(o.url);
    }

    // Frames run until the scene has been written (or shown) for the frames asked for; a large
    // scene appears progressively, as its batches arrive.
    const auto deadline = Clock::now() + std::chrono::duration<double>(o.timeoutSeconds);
    std::string status;
    bool tileClicked = false;
    bool summarised = false;
    int written = 0;
    Orvex::OrvexRenderer& renderer = scene.Renderer();
    if (!window)
        fs::create_directories(o.outDir);
    while (window ? !window->ShouldClose() && !host->QuitRequested() : written < o.frames) {
        if (window)
            window->PollEvents();
        clock.Step(world);
        if (scene.StatusText() != status) {
            status = scene.StatusText();
            if (!status.empty())
                std::printf("status: %s\n", status.c_str());
        }
        if (renderer.Valid()) {
            const Orvex::OrvexAsset& asset = *renderer.OrvexAsset;
            if (!summarised && renderer.SplatCount() == asset.SplatCount) {
                const Engine::Bounds& b = asset.Bounds;
                std::printf("splats: %u\nSH bands: %u\nbounds: centre (%g, %g, %g) extents (%g, %g, %g)\n",
                            asset.SplatCount, static_cast<unsigned>(asset.SHBands), b.center.x, b.center.y,
                            b.center.z, b.extents.x, b.extents.y, b.extents.z);
                summarised = true;
            }
            if (!window) {
                char name[32];
                std::snprintf(name, sizeof name, "frame_%04d.png", written++);
                Engine::PngFile::Write(fs::path(o.outDir) / name, offscreen);
            }
            continue;
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "orvex-viewer: no scene arrived within %.0f s\n", o.timeoutSeconds);
            return 1;
        }
        if (o.catalog && !tileClicked) {
            const std::vector<Engine::Transform*>& tiles = scene.Grid().GetTransform().Children();
            if (!tiles.empty()) {
                for (size_t i = 0; i < tiles.size(); ++i) {
                    const auto labels = Engine::Text::FindInChildren(tiles[i]->GetSceneObject());
                    std::printf("tile %zu: %s\n", i, labels.empty() ? "" : labels.front()->GetText().c_str());
                }
                if (!o.tile)
                    return counters.errors ? 1 : 0;
                if (size_t(*o.tile) >= tiles.size()) {
                    std::fprintf(stderr, "orvex-viewer: the catalog has %zu tiles, no tile %d\n", tiles.size(), *o.tile);
                    return 1;
                }
                tiles[*o.tile]->GetSceneObject().GetComponent<Engine::Button>()->OnClick().Invoke();
                tileClicked = true;
            }
        }
        // A road that failed leaves the loader idle with nothing to show.
        const bool idle = !scene.Loader().isDownloading && !Engine::FileBrowser::IsOpen();
        if (idle && counters.errors > 0 && !renderer.OrvexAsset && (!o.catalog || tileClicked)) {
            const std::string& source = !path.empty() ? path : (!o.url.empty() ? o.url : scene.Catalog().catalogJsonUrl);
            std::fprintf(stderr, "orvex-viewer: cannot load '%s': %s\n", Engine::Uri::WithoutUserInfo(source).c_str(),
                         counters.lastError.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!window)
        std::printf("frames: %d written to %s\n", written, fs::absolute(o.outDir).c_str());
    return 0;
}
