// Times a splat frame on the Vulkan device: depth keys and radix sort of the order buffer,
// then the draw of every splat into a 1280x720 offscreen target (clear included), each run
// to completion. The scene: random Gaussians (fixed seed) at SH degree 3, positions uniform
// in [-5, 5]^3, log-scales normal (mean -4, deviation 0.3), opacity logits uniform in
// [-1, 2], random base colours, higher SH coefficients normal (deviation 0.05), random unit
// quaternions, written as a PLY file and read into the layout measured. Two cameras with a
// vertical field of view of 26.3 degrees and a near plane at 0.2: at the cube's centre, and
// 25 units away on the z axis looking at it. For 1M and 100k splats it prints the median,
// minimum and maximum over the frames of the whole frame, its sort and its draw, and the
// same frame with the sort skipped (the baseline); then the packed layout's frames at 1M.
// Figures: `RESULT frame_vs_unsorted_1M R` (outside camera, 1M, over its unsorted frame),
// `RESULT frame_ms_1M T` (median frame of the outside camera at 1M) and last
// `RESULT packed_frame_vs_uncompressed R` (that frame over the packed layout's).
// `--frames N` (default 30), `--out DIR` writes each camera's image as a PNG.

#include "Engine/Gpu/Graphics.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Gpu/SystemInfo.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "Runtime/Settings/OrvexMaterial.h"
#include "Runtime/Sorting/OrvexSortPass.h"
#include "Runtime/Sorting/OrvexSorter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Engine;
using namespace Orvex;

constexpr uint32_t k_width = 1280, k_height = 720;
constexpr float k_fieldOfView = 26.3f;

// The generated scene as a binary PLY file of SH degree 3 (45 f_rest values per splat).
void WriteScene(uint32_t n, const std::filesystem::path& path) {
    std::mt19937 rng(20240601u + n);
    std::uniform_real_distribution<float> position(-5.0f, 5.0f), logit(-1.0f, 2.0f), unit(0.0f, 1.0f);
    std::normal_distribution<float> logScale(-4.0f, 0.3f), sh(0.0f, 0.05f), gauss(0.0f, 1.0f);
    constexpr int k_rest = 45, k_floats = 3 + 3 + k_rest + 1 + 3 + 4;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << n << "\n";
    for (const char* p : {"x", "y", "z", "f_dc_0", "f_dc_1", "f_dc_2"})
        out << "property float " << p << "\n";
    for (int i = 0; i < k_rest; ++i)
        out << "property float f_rest_" << i << "\n";
    for (const char* p : {"opacity", "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"})
        out << "property float " << p << "\n";
    out << "end_header\n";
    std::vector<float> record(k_floats);
    for (uint32_t i = 0; i < n; ++i) {
        float* f = record.data();
        for (int k = 0; k < 3; ++k)
            *f++ = position(rng);
        // Base colour uniform in 0..1, stored as the coefficient that gives it.
        for (int k = 0; k < 3; ++k)
            *f++ = (unit(rng) - 0.5f) / 0.28209479f;
        for (int k = 0; k < k_rest; ++k)
            *f++ = sh(rng);
        *f++ = logit(rng);
        for (int k = 0; k < 3; ++k)
            *f++ = logScale(rng);
        float q[4] = {gauss(rng), gauss(rng), gauss(rng), gauss(rng)};
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (float v : q)
            *f++ = v / length;
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size() * sizeof(float)));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

template <class Asset>
Ref<OrvexAsset> LoadScene(const std::filesystem::path& path) {
    Ref<Asset> asset = Object::Create<Asset>();
    asset->LoadFromPly(path.string());
    return asset;
}

struct Stats {
    double median = 0, min = 0, max = 0;
};
Stats Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}
std::string Format(const Stats& s) {
    char text[96];
    std::snprintf(text, sizeof text, "%8.1f ms (min %7.1f, max %7.1f)", s.median, s.min, s.max);
    return text;
}
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One asset on the GPU with its order buffer, sort buffers and draw parameters.
class SplatFrame {
public:
    explicit SplatFrame(const Ref<OrvexAsset>& asset) : m_asset(asset) {
        OrvexSettings& settings = *OrvexSettings::Instance();
        const uint32_t n = asset->SplatCount;
        m_resource = asset->CreateResource();
        asset->UploadData(*m_resource);
        m_order = GraphicsBuffer(GraphicsBuffer::Target::Append, n, 4, "order");
        m_sorter = OrvexSorter::Instance().CreateSorterResource(n, m_order);
        m_pass.emplace(settings.ComputeShader);
        CommandBuffer init("init");
        m_pass->InitPayload(init, m_order, n);
        Graphics::ExecuteCommandBuffer(init);

        m_params.emplace(asset->Materials()[0]);
        asset->SetupMaterialPropertyBlock(m_params->matProps, *m_resource);
        MaterialPropertyBlock& p = m_params->matProps;
        p.SetBuffer(ShaderParams::PropertyToID("_OrderBuffer"), m_order);
        p.SetInt(ShaderParams::PropertyToID("_SplatCount"), int(n));
        p.SetInt(ShaderParams::PropertyToID("_SplatInstanceSize"), int(settings.SplatInstanceSize));
        p.SetInt(ShaderParams::PropertyToID("_SHDegree"), 3);
        p.SetInt(ShaderParams::PropertyToID("_GammaToLinear"), 0);
        p.SetFloat(ShaderParams::PropertyToID("_Brightness"), 1.0f);
        p.SetFloat(ShaderParams::PropertyToID("_ScaleFactor"), 1.0f);
        p.SetMatrix(ShaderParams::PropertyToID("_MATRIX_M"), Matrix4x4::Identity());
        m_params->worldBounds = asset->Bounds;
        m_instances = int(std::ceil(float(n) / float(settings.SplatInstanceSize)));
    }
    ~SplatFrame() {
        m_sorter->Dispose();
        m_order.Dispose();
        m_resource->Dispose();
    }

    void Sort(Camera& camera) {
        const Matrix4x4 mv = camera.WorldToCameraMatrix();
        m_commands.Clear();
        m_asset->ComputeDepth(m_commands, mv, *m_sorter, *m_resource);
        OrvexSortPass::Args args;
        args.Count = m_asset->SplatCount;
        args.MatrixMv = mv;
        args.InputKeys = m_sorter->InputKeys();
        args.InputValues = m_order;
        args.Resources = static_cast<OrvexSorter::Resource&>(*m_sorter).Resources();
        m_pass->Dispatch(m_commands, args);
        Graphics::ExecuteCommandBuffer(m_commands);
    }

    void Draw(Camera& camera) {
        DrawQueue::RenderMeshInstanced(*m_params, OrvexSettings::Instance()->Mesh(), 0, m_instances);
        CameraRenderLoop::Render(camera);
        DrawQueue::Clear();
    }

private:
    Ref<OrvexAsset> m_asset;
    std::shared_ptr<OrvexResource> m_resource;
    GraphicsBuffer m_order;
    std::unique_ptr<ISorterResource> m_sorter;
    std::optional<OrvexSortPass> m_pass;
    std::optional<RenderParams> m_params;
    CommandBuffer m_commands{"SortOrvexs"};
    int m_instances = 0;
};

struct Result {
    Stats frame, sort, draw, unsorted;
};

Result Measure(SplatFrame& frame, Camera& camera, int frames) {
    // One frame first: pipelines built, memory touched.
    frame.Sort(camera);
    frame.Draw(camera);
    std::vector<double> total, sort, draw, unsorted;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        frame.Sort(camera);
        const auto t1 = Clock::now();
        frame.Draw(camera);
        const auto t2 = Clock::now();
        frame.Draw(camera);
        const auto t3 = Clock::now();
        total.push_back(Ms(t2 - t0));
        sort.push_back(Ms(t1 - t0));
        draw.push_back(Ms(t2 - t1));
        unsorted.push_back(Ms(t3 - t2));
    }
    return {Summarise(total), Summarise(sort), Summarise(draw), Summarise(unsorted)};
}

} // namespace

int main(int argc, char** argv) {
    int frames = 30;
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
    }

    World world;
    RegisterBuiltInSettings();
    RenderTexture target(k_width, k_height, "frame");
    auto makeCamera = [&](const char* name, Vector3 position) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        Camera* camera = object->AddComponent<Camera>().Get();
        camera->FieldOfView = k_fieldOfView;
        camera->NearClipPlane = 0.2f;  // splats nearer than this are not drawn
        camera->TargetTexture = target;
        camera->BackgroundColor = Color(0, 0, 0, 1);
        return camera;
    };
    Camera* inside = makeCamera("inside", {0, 0, 0});
    Camera* outside = makeCamera("outside", {0, 0, -25});

    std::printf("device: %s; %ux%u, vertical field of view %.1f degrees, %d frames per figure\n",
                SystemInfo::GraphicsDeviceName().c_str(), k_width, k_height, k_fieldOfView, frames);
    const std::filesystem::path scene = std::filesystem::temp_directory_path() / "orvex_frame_bench.ply";
    struct Run {
        uint32_t n;
        bool packed;
    };
    double frame1M = 0, ratio1M = 0, packed1M = 0;
    for (const Run run : {Run{1000000u, false}, Run{100000u, false}, Run{1000000u, true}}) {
        WriteScene(run.n, scene);
        Ref<OrvexAsset> asset = run.packed ? LoadScene<OrvexAssetSpark>(scene) : LoadScene<OrvexAssetUncompressed>(scene);
        std::filesystem::remove(scene);
        const char* layout = run.packed ? "packed" : "uncompressed";
        SplatFrame frame(asset);
        for (Camera* camera : {inside, outside}) {
            const Result r = Measure(frame, *camera, frames);
            const std::string name = camera->GetSceneObject().Name();
            std::printf("%7u splats, SH 3, %-12s camera %-7s frame %s = sort %s + draw %s\n", run.n, layout,
                        name.c_str(), Format(r.frame).c_str(), Format(r.sort).c_str(), Format(r.draw).c_str());
            std::printf("%7s                                         unsorted frame %s; %.1f M splats/s sorted and drawn\n",
                        "", Format(r.unsorted).c_str(), run.n / (r.frame.median / 1000.0) / 1e6);
            if (!out.empty())
                PngFile::Write(out / ("frame_" + std::to_string(run.n) + "_" + layout + "_" + name + ".png"), target);
            if (run.n == 1000000u && camera == outside && !run.packed) {
                frame1M = r.frame.median;
                ratio1M = r.frame.median / r.unsorted.median;
            }
            if (run.n == 1000000u && camera == outside && run.packed)
                packed1M = r.frame.median;
        }
        Object::DestroyImmediate(asset.Get());
    }
    target.Dispose();
    std::printf("RESULT frame_vs_unsorted_1M %.3f\n", ratio1M);
    std::printf("RESULT frame_ms_1M %.1f\n", frame1M);
    std::printf("RESULT packed_frame_vs_uncompressed %.3f\n", frame1M / packed1M);
    return 0;
}
