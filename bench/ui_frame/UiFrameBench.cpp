// Times what the UI and the desktop host add to the viewer's frame. The viewer's own scene
// (ViewerScene: rig, splat renderer, VR menu, on-screen keyboard) runs its real frame into a
// 1280x720 offscreen target: per-frame steps, the splats sorted and drawn, the UI drawn after
// them. The splats: the viewer's default scene, or a PLY file given with `--ply FILE`.
//
// Two kinds of frames, in alternating blocks:
// - baseline: the menu and the keyboard hidden, no host, no pointer: the splat frame alone;
// - with UI: the menu with its buttons, URL field, status and 20 catalog tiles with 128x96
//   thumbnails, the on-screen keyboard, and the desktop host aiming the pointer at a
//   different tile each frame (hit-testing, highlight, the drawn ray and dot).
// Each frame is timed on the wall clock and on the main thread's CPU clock (lavapipe
// rasterises on worker threads, so the main thread's time is what the frame costs the CPU
// beside the GPU's work). The host's aim (one per frame, as BeginFrame does) is also timed
// alone, and the heap allocations the aim makes per frame. It prints the medians and, as figures,
// `RESULT ui_cpu_ms T` (main-thread CPU the UI and host add per frame) and last
// `RESULT ui_vs_splat_frame R` (that over the baseline's wall-clock frame).
// `--frames N` (default 60) frames per kind; `--out DIR` writes the last frame of each kind
// as a PNG.

#include "bench/Support/HeapCount.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/ShellConfig.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Assets/Scripts/VRMenuController.h"
#include "DefaultScene.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/SystemInfo.h"
#include "Engine/Host/DesktopHost.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Rendering/UI/UIRenderer.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/Text.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "ViewerScene.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int k_width = 1280, k_height = 720, k_tiles = 20;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What the catalog builds for each entry: a tile with its thumbnail and caption.
void AddTiles(ViewerScene& scene) {
    for (int i = 0; i < k_tiles; ++i) {
        Ref<SceneObject> tile = scene.Catalog().tileTemplate.Instantiate(&scene.Grid().GetTransform());
        Ref<Texture2D> picture = Object::Create<Texture2D>(128, 96);
        std::vector<uint8_t> rgba(128 * 96 * 4);
        for (size_t p = 0; p < rgba.size(); ++p)
            rgba[p] = uint8_t((p * 7 + size_t(i) * 31) & 0xFF);
        picture->SetPixels(128, 96, std::move(rgba));
        for (Transform* child : tile->GetTransform().Children()) {
            if (auto* image = child->GetSceneObject().GetComponent<RawImage>())
                image->AdoptTexture(picture);
            if (auto* caption = child->GetSceneObject().GetComponent<Text>())
                caption->SetText("Scene " + std::to_string(i + 1));
        }
    }
}

struct Timing {
    std::vector<double> wall, cpu;
};

} // namespace

int main(int argc, char** argv) {
    int frames = 60;
    std::string ply;
    fs::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--ply") == 0 && i + 1 < argc)
            ply = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
    }

    World world;
    RenderTexture target(k_width, k_height, "ui frame");
    CameraRenderLoop::SetDefaultTarget(target);
    auto dialog = std::make_shared<ScriptedFileDialog>();
    FileBrowser::SetBackend(dialog);
    ViewerScene scene(Viewer::ShellConfig{});
    scene.Catalog().SetEnabled(false);  // no fetch: the bench builds the tiles itself
    CameraRenderLoop::Install(world);
    world.Step(1.0 / 60);

    const fs::path folder = fs::temp_directory_path() / ("orvex_ui_frame_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    if (ply.empty()) {
        ply = (folder / "default_scene.ply").string();
        DefaultScene::WritePly(ply);
    }
    dialog->QueueSuccess({fs::absolute(ply).string()});
    scene.Loader().LaunchFileBrowser();
    Orvex::OrvexRenderer& renderer = scene.Renderer();
    world.StepUntil([&] { return renderer.Valid() && renderer.SplatCount() == renderer.OrvexAsset->SplatCount; },
                    1.0 / 60, 10000);
    fs::remove_all(folder);
    if (!renderer.Valid()) {
        std::fprintf(stderr, "bench_ui_frame: the scene did not load\n");
        return 1;
    }
    scene.LookAtScene();
    AddTiles(scene);

    // The menu in front of the eyes (SetMenuState places it), the splats behind it.
    SceneObject& keyboard = scene.Keyboard().GetSceneObject();
    RayPointer& pointer = *scene.RightController().GetComponent<RayPointer>();
    // The tiles' centres, where the host aims in turn.
    std::vector<Vector3> aims;
    auto findAims = [&] {
        aims.clear();
        for (const Transform* tile : scene.Grid().GetTransform().Children())
            if (auto rect = CanvasLayout::WorldRect(tile->GetSceneObject()))
                aims.push_back(rect->WorldPoint({rect->min.x + rect->size.x / 2, rect->min.y + rect->size.y / 2}));
    };

    Timing baseline, withUi;
    std::vector<double> aimCpu;  // the host's own share: one aim (hit test, highlight, pose)
    size_t quads = 0;
    const int block = 10;
    aimCpu.reserve(size_t(frames) + size_t(block));  // so that keeping the figures allocates nothing
    uint64_t aimAllocations = 0;
    std::unique_ptr<DesktopHost> host;
    for (int done = 0; done < frames;) {
        for (bool ui : {false, true}) {
            scene.Menu().SetMenuState(ui);
            keyboard.SetActive(ui);
            pointer.SetEnabled(ui);
            if (ui) {
                host = std::make_unique<DesktopHost>(k_width, k_height);
                findAims();
            }
            // One frame to settle (textures and atlases made, the layout's first pass), then
            // the block's timed frames.
            for (int i = -1; i < block; ++i) {
                if (host && !aims.empty()) {
                    const uint64_t allocations0 = HeapCount::MainThreadAllocations();
                    const double aim0 = ThreadCpuMs();
                    host->AimAt(aims[size_t(done + i + 1) % aims.size()]);
                    const double aimMs = ThreadCpuMs() - aim0;
                    if (i >= 0) {
                        aimAllocations += HeapCount::MainThreadAllocations() - allocations0;
                        aimCpu.push_back(aimMs);
                    }
                }
                const double cpu0 = ThreadCpuMs();
                const auto wall0 = Clock::now();
                world.Step(1.0 / 60);
                const double wall = std::chrono::duration<double, std::milli>(Clock::now() - wall0).count();
                const double cpu = ThreadCpuMs() - cpu0;
                if (i < 0)
                    continue;
                Timing& t = ui ? withUi : baseline;
                t.wall.push_back(wall);
                t.cpu.push_back(cpu);
            }
            if (ui)
                quads = UIRenderer::LastStats().quads;
            if (!out.empty())
                PngFile::Write(out / (ui ? "with_ui.png" : "splats_only.png"), target);
            host.reset();
        }
        done += block;
    }

    if (aims.empty()) {
        std::fprintf(stderr, "bench_ui_frame: no tile was shown to aim at\n");
        return 1;
    }
    const double baseWall = Median(baseline.wall), baseCpu = Median(baseline.cpu);
    const double uiWall = Median(withUi.wall), uiCpu = Median(withUi.cpu);
    std::printf("device: %s; %dx%d; %u splats; %zu frames of each kind\n", SystemInfo::GraphicsDeviceName().c_str(),
                k_width, k_height, renderer.SplatCount(), baseline.wall.size());
    std::printf("splat frame (UI hidden, no host): %7.2f ms wall, %7.2f ms main-thread CPU\n", baseWall, baseCpu);
    std::printf("with UI and host:                 %7.2f ms wall, %7.2f ms main-thread CPU (%zu UI quads)\n", uiWall,
                uiCpu, quads);
    std::printf("UI and host add:                  %7.2f ms wall (%.3f of the splat frame), %7.2f ms main-thread CPU\n",
                uiWall - baseWall, (uiWall - baseWall) / baseWall, uiCpu - baseCpu);
    std::printf("of which the host's aim (hit test, highlight, pose): %.3f ms main-thread CPU, %.1f heap allocations\n",
                Median(aimCpu), double(aimAllocations) / double(aimCpu.size()));
    std::printf("RESULT ui_cpu_ms %.3f\n", uiCpu - baseCpu);
    std::printf("RESULT ui_vs_splat_frame %.3f\n", (uiCpu - baseCpu) / baseWall);
    target.Dispose();
    return 0;
}
