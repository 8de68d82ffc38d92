// Times a headset's frame on the Vulkan device: the head camera rendered once per eye, as the
// XR host does (each eye's view and asymmetric projection, its own depth sort, its own draw),
// against one mono camera of the same image size (the left eye alone), the baseline. The scene:
// the frame bench's 1M random Gaussians at SH degree 3 (positions uniform in [-5, 5]^3,
// log-scales normal (mean -4, deviation 0.3), opacity logits uniform in [-1, 2], random base
// colours, higher SH coefficients normal (deviation 0.05), random unit quaternions), made in
// memory, drawn by an OrvexRenderer through the camera loop, seen from 8 units outside the
// cube by eyes 63 mm apart. Eye images: 1440x1584 (a current headset's recommended size) unless
// --width/--height say otherwise; fields of view 50 degrees out and down, 45 in and up.
// It also times the mono frame with its sort skipped and the stereo frame with one sort for
// both eyes (the right eye drawn in the left one's order), all four kinds interleaved, which
// says what a shared sort would save; and counts what it would cost: of the splats drawn one
// after another onto the same 16-pixel tile in the left eye's order, the pairs the right eye's
// own sort puts the other way round, for parallel and canted eyes, outside the cloud and inside
// it (all of them, and those within 1.5 m of the head).
// Last line: `RESULT stereo_vs_mono_1M R`. `--frames N` (default 10), `--out DIR` writes both
// eye images.

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/SystemInfo.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/OpenXR/OpenXRPose.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "Runtime/Sorting/ISorterResource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Engine;
using namespace Orvex;

constexpr uint32_t k_splats = 1000000;
constexpr float k_ipd = 0.063f;
constexpr float k_degrees = std::numbers::pi_v<float> / 180;

Ref<OrvexAssetUncompressed> MakeScene(uint32_t n) {
    std::mt19937 rng(20240601u + n);
    std::uniform_real_distribution<float> position(-5.0f, 5.0f), logit(-1.0f, 2.0f), unit(0.0f, 1.0f);
    std::normal_distribution<float> logScale(-4.0f, 0.3f), sh(0.0f, 0.05f), gauss(0.0f, 1.0f);
    Ref<OrvexAssetUncompressed> asset = Object::Create<OrvexAssetUncompressed>();
    asset->SplatCount = n;
    asset->SHBands = 3;
    asset->Allocate();
    const size_t shPerSplat = asset->SHs.size() / n;
    for (uint32_t i = 0; i < n; ++i) {
        asset->Positions[i] = {position(rng), position(rng), position(rng)};
        const float opacity = 1.0f / (1.0f + std::exp(-logit(rng)));
        asset->Colors[i] = {(unit(rng) - 0.5f) / 0.28209479f, (unit(rng) - 0.5f) / 0.28209479f,
                            (unit(rng) - 0.5f) / 0.28209479f, opacity};
        for (size_t k = 0; k < shPerSplat; ++k)
            asset->SHs[i * shPerSplat + k] = {sh(rng), sh(rng), sh(rng)};
        asset->Scales[i] = {std::exp(logScale(rng)), std::exp(logScale(rng)), std::exp(logScale(rng))};
        Vector4 q(gauss(rng), gauss(rng), gauss(rng), gauss(rng));
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        asset->Rotations[i] = {q.x / length, q.y / length, q.z / length, q.w / length};
        if (i == 0)
            asset->Bounds = Bounds(asset->Positions[0], {});
        else
            asset->Bounds.Encapsulate(asset->Positions[i]);
    }
    return asset;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv) {
    int frames = 10;
    uint32_t width = 1440, height = 1584;
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc)
            width = uint32_t(std::max(16, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--height") == 0 && i + 1 < argc)
            height = uint32_t(std::max(16, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
    }

    World world;
    RegisterBuiltInSettings();
    Ref<OrvexAssetUncompressed> asset = MakeScene(k_splats);
    Ref<SceneObject> splats = SceneObject::Create("splats");
    OrvexRenderer& renderer = *splats->AddComponent<OrvexRenderer>();
    renderer.OrvexAsset = asset;

    Ref<SceneObject> head = SceneObject::Create("Main Camera");
    head->GetTransform().SetPosition({0, 0, -8});
    Camera& camera = *head->AddComponent<Camera>();
    camera.NearClipPlane = 0.05f;
    RenderTexture eyeTargets[2] = {RenderTexture(width, height, "left eye"), RenderTexture(width, height, "right eye")};
    // Eye poses and fields of view as a runtime gives them (OpenXR convention), the left
    // eye's field of view wider outward, the right one's its mirror; canted eyes turn outward
    // by `cant` degrees each.
    struct Eye {
        TrackedPose pose;
        Matrix4x4 projection;
    };
    const float out_ = 50 * k_degrees, in = 45 * k_degrees, up = 45 * k_degrees, down = -50 * k_degrees;
    auto eyePair = [&](Vector3 head, float cant) {
        std::vector<Eye> pair;
        for (int e = 0; e < 2; ++e) {
            const float side = e == 0 ? -1.0f : 1.0f;
            const float h = -side * cant * k_degrees / 2;  // about +Y: positive turns left
            pair.push_back({TrackedPose::FromOpenXR(0, std::sin(h), 0, std::cos(h), head.x + side * k_ipd / 2, head.y,
                                                    -head.z),
                            e == 0 ? ProjectionFromFov(-out_, in, up, down, 0.05f, 1000)
                                   : ProjectionFromFov(-in, out_, up, down, 0.05f, 1000)});
        }
        return pair;
    };
    const std::vector<Eye> eyes = eyePair({0, 0, -8}, 0);

    // The eyes drawn this frame, and whether each runs the sort (the sorter's command buffer,
    // attached to the camera at its first render) or draws with the order the last sort left.
    std::vector<Eye> shown = eyes;
    std::vector<bool> sorts = {true, true};
    CommandBuffer* sortCommands = nullptr;
    world.AddRenderHook([&] {
        for (size_t e = 0; e < shown.size(); ++e) {
            if (sortCommands) {
                camera.RemoveCommandBuffer(CameraEvent::BeforeForwardAlpha, sortCommands);
                if (sorts[e])
                    camera.AddCommandBuffer(CameraEvent::BeforeForwardAlpha, sortCommands);
            }
            camera.SetWorldToCameraMatrix(shown[e].pose.WorldToView());
            camera.SetProjectionMatrix(shown[e].projection);
            camera.TargetTexture = eyeTargets[e];
            CameraRenderLoop::Render(camera);
        }
        DrawQueue::Clear();
    });
    // The renderer binds and uploads the asset in its first frame; one frame of each kind
    // builds the pipelines.
    world.Step(1.0 / 60);
    if (camera.CommandBuffers(CameraEvent::BeforeForwardAlpha).size() != 1) {
        std::fprintf(stderr, "bench_stereo: the sorter attached no command buffer to the camera\n");
        return 1;
    }
    sortCommands = camera.CommandBuffers(CameraEvent::BeforeForwardAlpha).front();
    auto timeFrame = [&](std::vector<bool> sorting) {
        shown.assign(eyes.begin(), eyes.begin() + sorting.size());
        sorts = std::move(sorting);
        const auto t0 = Clock::now();
        world.Step(1.0 / 60);
        return Ms(Clock::now() - t0);
    };
    // Interleaved, so that a machine busy with other work weighs on every kind alike.
    std::vector<double> stereo, mono, unsorted, shared;
    for (int i = -1; i < frames; ++i) {
        const double s2 = timeFrame({true, true}), m1 = timeFrame({true}), u1 = timeFrame({false}),
                     sh = timeFrame({true, false});
        if (i < 0)
            continue;
        stereo.push_back(s2);
        mono.push_back(m1);
        unsorted.push_back(u1);
        shared.push_back(sh);
    }
    if (!out.empty()) {
        timeFrame({true, true});
        PngFile::Write(out / "stereo_eye0.png", eyeTargets[0]);
        PngFile::Write(out / "stereo_eye1.png", eyeTargets[1]);
    }
    // What one sort for both eyes would draw: how far each eye's own order is from the other's.
    // Both sorts key on view-space z along each eye's forward axis.
    auto orderFor = [&](const Eye& eye) {
        shown = {eye};
        world.Step(1.0 / 60);
        return renderer.SorterResource()->OrderBuffer().template GetData<uint32_t>();
    };
    struct View {
        const char* name;
        Vector3 head;
        float cant;
    };
    for (const View v : {View{"outside, parallel eyes", {0, 0, -8}, 0}, View{"outside, eyes canted 10 degrees", {0, 0, -8}, 10},
                         View{"inside, parallel eyes", {0, 0, 0}, 0}, View{"inside, eyes canted 10 degrees", {0, 0, 0}, 10}}) {
        const std::vector<Eye> pair = eyePair(v.head, v.cant);
        const std::vector<uint32_t> left = orderFor(pair[0]), right = orderFor(pair[1]);
        // Blending goes wrong where two splats that cover the same pixels are drawn the other
        // way round: for each 16-pixel tile of the left eye's image, each splat drawn there in
        // the shared (left) order against the one drawn there before it.
        std::vector<uint32_t> rankRight(k_splats);
        for (uint32_t i = 0; i < k_splats; ++i)
            rankRight[right[i]] = i;
        const Matrix4x4 viewProjection = pair[0].projection * pair[0].pose.WorldToView();
        const uint32_t tilesX = (width + 15) / 16, tilesY = (height + 15) / 16;
        std::vector<uint32_t> lastInTile(size_t(tilesX) * tilesY, UINT32_MAX);
        uint64_t pairs = 0, inverted = 0, nearPairs = 0, nearInverted = 0;
        for (uint32_t i = 0; i < k_splats; ++i) {
            const uint32_t splat = left[i];
            const Vector4 clip = viewProjection * Vector4(asset->Positions[splat].x, asset->Positions[splat].y,
                                                          asset->Positions[splat].z, 1);
            if (clip.w <= 0.05f || std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w)
                continue;
            const uint32_t tx = std::min(tilesX - 1, uint32_t((clip.x / clip.w + 1) * 0.5f * width / 16));
            const uint32_t ty = std::min(tilesY - 1, uint32_t((clip.y / clip.w + 1) * 0.5f * height / 16));
            uint32_t& before = lastInTile[size_t(ty) * tilesX + tx];
            if (before != UINT32_MAX) {
                const bool wrong = rankRight[before] > rankRight[splat];
                ++pairs;
                inverted += wrong;
                if (Vector3::Distance(asset->Positions[splat], v.head) < 1.5f) {
                    ++nearPairs;
                    nearInverted += wrong;
                }
            }
            before = splat;
        }
        std::printf("one order for both eyes, %-32s %6.3f%% of overlapping pairs drawn in the wrong order for "
                    "the right eye; within 1.5 m of the head: %6.3f%% of %llu\n",
                    v.name, pairs ? 100.0 * inverted / pairs : 0.0, nearPairs ? 100.0 * nearInverted / nearPairs : 0.0,
                    static_cast<unsigned long long>(nearPairs));
    }
    const double st = Median(stereo), m = Median(mono), u = Median(unsorted), sh = Median(shared);
    std::printf("device: %s; %u splats, SH 3; eye images %ux%u; %d frames per figure (medians)\n",
                SystemInfo::GraphicsDeviceName().c_str(), k_splats, width, height, frames);
    std::printf("stereo frame, each eye sorted   %8.1f ms\n", st);
    std::printf("mono frame (one eye)            %8.1f ms   baseline\n", m);
    std::printf("mono frame, sort skipped        %8.1f ms   one sort: %.1f ms, %.0f%% of the mono frame\n", u, m - u,
                100 * (m - u) / m);
    std::printf("stereo frame, one sort for both %8.1f ms   %.0f%% less than sorting per eye\n", sh,
                100 * (st - sh) / st);

    for (RenderTexture& target : eyeTargets)
        target.Dispose();
    std::printf("RESULT stereo_vs_mono_1M %.3f\n", st / m);
    return 0;
}
