// Times the CPU build of the world-space UI's quads for a full menu, against the splat frame
// it rides on at 1280x720 (60-degree vertical field of view). bench/ui_frame times the
// viewer's whole frame with its UI and host; this one isolates the batching. The menu: a 640 x 480 canvas 2 m ahead at 2 mm per unit with a panel, a
// status label, a URL field and a grid of 20 tiles (a button, a 128 x 128 thumbnail and a
// caption each); below it the on-screen keyboard: a canvas of 44 keys with two labels each.
// The splats: 20k random Gaussians 3 to 8 m ahead.
// Figures, each the median over the frames:
// - the baseline: whole frames (world step: splat sort and draw) with the UI hidden;
// - the CPU build of the UI's quads (both canvases laid out, batched, textures committed; a
//   steady frame, so no uploads), with the heap allocations it made per frame.
// `RESULT ui_build_ms T` and last `RESULT ui_build_vs_splat_frame R` (build over baseline).
// `--frames N` (default 30).

#include "bench/Support/HeapCount.h"

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/UI/CanvasBatcher.h"
#include "Engine/Rendering/UI/TexturePool.h"
#include "Engine/Rendering/UI/UIQuadBatch.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Engine;

constexpr uint32_t k_width = 1280, k_height = 720;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

Ref<Orvex::OrvexAssetUncompressed> RandomSplats(uint32_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-3, 3), y(0, 3), z(3, 8), unit(0, 1);
    auto asset = Object::Create<Orvex::OrvexAssetUncompressed>();
    asset->SplatCount = n;
    asset->SHBands = 0;
    asset->Allocate();
    asset->Bounds = Bounds({0, 1.5f, 5.5f}, {3, 1.5f, 2.5f});
    for (uint32_t i = 0; i < n; ++i) {
        asset->Positions[i] = {x(rng), y(rng), z(rng)};
        const float s = 0.01f + 0.03f * unit(rng);
        asset->Scales[i] = {s, s, s};
        asset->Rotations[i] = {1, 0, 0, 0};
        asset->Colors[i] = {unit(rng) * 2 - 1, unit(rng) * 2 - 1, unit(rng) * 2 - 1, 1};
    }
    return asset;
}

SceneObject& AddRect(Transform& parent, const std::string& name, Vector2 centre, Vector2 size) {
    Ref<SceneObject> object = SceneObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(*object);
    rect.anchoredPosition = centre;
    rect.sizeDelta = size;
    return *object;
}

Text& AddLabel(Transform& parent, const std::string& text, float size, TextAlignment alignment) {
    Text& label = *AddRect(parent, "Label", {}, {}).AddComponent<Text>();
    RectTransform& rect = RectTransform::Of(label.GetSceneObject());
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    label.SetText(text);
    label.SetFontSize(size);
    label.SetAlignment(alignment);
    label.SetColor(Color::White());
    return label;
}

Ref<SceneObject> BuildMenu(std::vector<Ref<Texture2D>>& textures) {
    Ref<SceneObject> menu = SceneObject::Create("VR Menu");
    menu->GetTransform().SetPosition({0, 1.6f, 2});
    menu->AddComponent<Canvas>();
    RectTransform::Of(*menu).sizeDelta = {640, 480};
    menu->AddComponent<Image>()->color = {0.1f, 0.1f, 0.12f, 0.9f};
    Transform& root = menu->GetTransform();
    AddLabel(AddRect(root, "Status", {0, 210}, {600, 40}).GetTransform(), "Choose a scene or enter its URL",
             Canvas::kMenuBodyFontSize, TextAlignment::Center);
    InputField& field = *AddRect(root, "URL", {0, 160}, {600, 44}).AddComponent<InputField>();
    field.SetText(u"https://example.org/scenes/garden.ply");
    InputFieldStyle style;
    style.fontSize = Canvas::kMenuBodyFontSize;
    field.SetStyle(style);
    SceneObject& grid = AddRect(root, "Catalog Grid", {0, -70}, {600, 380});
    GridLayoutGroup& layout = *grid.AddComponent<GridLayoutGroup>();
    layout.cellSize = {110, 85};
    layout.spacing = {10, 10};
    std::mt19937 rng(3);
    for (int i = 0; i < 20; ++i) {
        SceneObject& tile = AddRect(grid.GetTransform(), "Tile", {}, {110, 85});
        tile.AddComponent<Button>();
        auto texture = Object::Create<Texture2D>(128, 128);
        std::vector<uint8_t> rgba(128 * 128 * 4);
        for (uint8_t& b : rgba)
            b = uint8_t(rng());
        texture->SetPixels(128, 128, std::move(rgba));
        textures.push_back(texture);
        AddRect(tile.GetTransform(), "Thumbnail", {0, 10}, {100, 60}).AddComponent<RawImage>()->SetTexture(texture);
        Text& caption = *AddRect(tile.GetTransform(), "Caption", {0, -32}, {110, 20}).AddComponent<Text>();
        caption.SetText("Scene " + std::to_string(i + 1));
        caption.SetFontSize(16);
        caption.SetAlignment(TextAlignment::Center);
        caption.SetColor(Color::White());
    }
    return menu;
}

Ref<SceneObject> BuildKeyboard() {
    Ref<SceneObject> keyboard = SceneObject::Create("Keyboard");
    keyboard->GetTransform().SetPosition({0, 0.9f, 1.7f});
    keyboard->GetTransform().SetEulerAngles({30, 0, 0});
    keyboard->AddComponent<Canvas>();
    RectTransform::Of(*keyboard).sizeDelta = {760, 260};
    keyboard->AddComponent<Image>()->color = {0.05f, 0.05f, 0.05f, 1};
    const char* rows[] = {"1234567890-", "qwertyuiop/", "asdfghjkl:.", "zxcvbnm,?_@"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 11; ++c) {
            SceneObject& key = AddRect(keyboard->GetTransform(), "Key", {-330.0f + 66 * c, 90.0f - 60 * r}, {60, 54});
            key.AddComponent<Button>();
            AddLabel(key.GetTransform(), std::string(1, rows[r][c]), 36, TextAlignment::Center);
            Text& secondary = AddLabel(key.GetTransform(), "!", 24, TextAlignment::TopLeft);
            RectTransform::Of(secondary.GetSceneObject()).sizeDelta = {-10, -6};
        }
    return keyboard;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 30;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));

    World world;
    Orvex::RegisterBuiltInSettings();
    CameraRenderLoop::Install(world);
    RenderTexture target(k_width, k_height, "bench target");
    Ref<SceneObject> eye = SceneObject::Create("Main Camera");
    eye->GetTransform().SetPosition({0, 1.6f, 0});
    Camera& camera = *eye->AddComponent<Camera>();
    camera.TargetTexture = target;
    camera.FieldOfView = 60;
    camera.NearClipPlane = 0.05f;

    Ref<SceneObject> splats = SceneObject::Create("Splats");
    splats->AddComponent<Orvex::OrvexRenderer>()->OrvexAsset = RandomSplats(20000);
    std::vector<Ref<Texture2D>> textures;
    Ref<SceneObject> menu = BuildMenu(textures);
    Ref<SceneObject> keyboard = BuildKeyboard();

    menu->SetActive(false);
    keyboard->SetActive(false);
    for (int i = 0; i < 3; ++i)
        world.Step(1.0 / 72);  // warm: uploads, pipelines
    std::vector<double> frameMs;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        world.Step(1.0 / 72);
        frameMs.push_back(Ms(t0, Clock::now()));
    }
    const double bare = Median(frameMs);
    menu->SetActive(true);
    keyboard->SetActive(true);

    // The build alone, as UIRenderer does it for one camera.
    TexturePool pool;
    CanvasBatcher batcher(pool);
    UIQuadBatch batch;
    CanvasBatcher::View view;
    view.worldToView = camera.WorldToCameraMatrix();
    view.pixelsPerMetreAtUnitDepth = float(k_height) / (2 * std::tan(30.0f * 3.14159265f / 180));
    std::vector<double> build;
    build.reserve(size_t(frames));  // so that keeping the figures allocates nothing while counting
    uint64_t allocations = 0, uploaded = 0;
    for (int i = 0; i < frames + 3; ++i) {
        const uint64_t a0 = HeapCount::MainThreadAllocations();
        const auto t0 = Clock::now();
        pool.BeginPass();
        batch.Clear();
        batcher.AddCanvas(*menu->GetComponent<Canvas>(), view, batch);
        batcher.AddCanvas(*keyboard->GetComponent<Canvas>(), view, batch);
        batcher.FinishPass();
        pool.Commit();
        const auto t1 = Clock::now();
        if (i >= 3) {
            allocations += HeapCount::MainThreadAllocations() - a0;
            build.push_back(Ms(t0, t1));
            uploaded += pool.UploadedWords();
        }
    }
    const double buildMs = Median(build);
    std::printf("splat frame, UI hidden (baseline): %.3f ms\n", bare);
    std::printf("UI build on the CPU:               %.3f ms, %zu quads, 2 canvases, %.1f allocations and %.0f words uploaded per frame\n",
                buildMs, batch.Size(), double(allocations) / frames, double(uploaded) / frames);
    std::printf("RESULT ui_build_ms %.4f\n", buildMs);
    std::printf("RESULT ui_build_vs_splat_frame %.4f\n", buildMs / bare);
    pool.Release();
    target.Dispose();
    return 0;
}
