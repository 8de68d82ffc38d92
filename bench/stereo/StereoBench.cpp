// Times a headset's frame on the Vulkan device: the head camera rendered once per eye, as the
// XR host does (each eye's view and asymmetric projection, its own depth sort, its own draw),
// against one mono camera of the same image size (the left eye alone), the baseline. The scene:
// the frame bench's 1M random Gaussians at SH degree 3 (positions uniform in [-5, 5]^3,
// log-scales normal (mean -4, deviation 0.3), opacity logits uniform in [-1, 2], random base
// colours, higher SH coefficients normal (deviation 0.05), random unit quaternions), made in
// memory, drawn by an OrvexRenderer through the camera loop, seen from 8 units outside the
// cube by eyes 63 mm apart. Eye images: 1440x1584 (a current headset's recommended size) unless
// --width/--height say otherwise; fields of view 50 degrees out and down, 45 in and up.
// It also times the mono frame with its sort skipped, so the sort's share of a frame shows
// what sorting once for both eyes would save. Last line: `RESULT stereo_vs_mono_1M R`.
// `--frames N` (default 10), `--out DIR` writes both eye images.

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
    // eye's field of view wider outward, the right one's its mirror.
    struct Eye {
        TrackedPose pose;
        Matrix4x4 projection;
    };
    const float out_ = 50 * k_degrees, in = 45 * k_degrees, up = 45 * k_degrees, down = -50 * k_degrees;
    const Eye eyes[2] = {
        {TrackedPose::FromOpenXR(0, 0, 0, 1, -k_ipd / 2, 0, 8), ProjectionFromFov(-out_, in, up, down, 0.05f, 1000)},
        {TrackedPose::FromOpenXR(0, 0, 0, 1, k_ipd / 2, 0, 8), ProjectionFromFov(-in, out_, up, down, 0.05f, 1000)},
    };

    int eyeCount = 2;
    world.AddRenderHook([&] {
        for (int e = 0; e < eyeCount; ++e) {
            camera.SetWorldToCameraMatrix(eyes[e].pose.WorldToView());
            camera.SetProjectionMatrix(eyes[e].projection);
            camera.TargetTexture = eyeTargets[e];
            CameraRenderLoop::Render(camera);
        }
        DrawQueue::Clear();
    });
    // The renderer binds and uploads the asset in its first frame; one frame of each kind
    // builds the pipelines.
    world.Step(1.0 / 60);
    auto timeFrame = [&](int count) {
        eyeCount = count;
        const auto t0 = Clock::now();
        world.Step(1.0 / 60);
        return Ms(Clock::now() - t0);
    };
    timeFrame(2);
    timeFrame(1);

    std::vector<double> stereo, mono;
    for (int i = 0; i < frames; ++i) {
        stereo.push_back(timeFrame(2));
        mono.push_back(timeFrame(1));
    }
    if (!out.empty()) {
        timeFrame(2);
        PngFile::Write(out / "stereo_eye0.png", eyeTargets[0]);
        PngFile::Write(out / "stereo_eye1.png", eyeTargets[1]);
    }
    // The same mono frame with the order kept from its last sort: the draw alone.
    renderer.SortMode = OrvexSortMode::SortEveryNFrames;
    renderer.SortRefreshRate = 1000000;
    timeFrame(1);
    std::vector<double> unsorted;
    for (int i = 0; i < frames; ++i)
        unsorted.push_back(timeFrame(1));

    const double s = Median(stereo), m = Median(mono), u = Median(unsorted);
    std::printf("device: %s; %u splats, SH 3; eye images %ux%u; %d frames per figure\n",
                SystemInfo::GraphicsDeviceName().c_str(), k_splats, width, height, frames);
    std::printf("stereo frame (two eyes, each sorted) %8.1f ms\n", s);
    std::printf("mono frame (one eye)                 %8.1f ms   baseline\n", m);
    std::printf("mono frame, sort skipped             %8.1f ms   so one sort takes %.1f ms (%.0f%% of the mono frame)\n",
                u, m - u, 100 * (m - u) / m);
    std::printf("stereo with one sort for both eyes   %8.1f ms   (estimate: stereo minus one sort, %.0f%% saved)\n",
                s - (m - u), 100 * (m - u) / s);
    for (RenderTexture& target : eyeTargets)
        target.Dispose();
    std::printf("RESULT stereo_vs_mono_1M %.3f\n", s / m);
    return 0;
}
