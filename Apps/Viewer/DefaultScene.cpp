/*
 * Builds a fixed scene of splats as one flat float array and writes it out as a PLY file.
 * CachedPly returns the shared cached file when there is one; otherwise WritePly fills a temporary
 * file, which is then renamed into place. The order of floats in AppendSplat has to agree with the
 * property list given to the writer.
 */
#include "DefaultScene.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Engine/IO/Application.h"
#include "Runtime/Assets/PlyFileWriter.h"

namespace {

constexpr float k_Pi = 3.14159265358979f;
// Base-band SH factor: a colour c is stored as (c - 0.5) / k_SH0.
constexpr float k_SH0 = 0.28209479f;
constexpr int k_SHProperties = 9;

struct Rgb {
    float r, g, b;
};

// Wraps h into [0, 1) and reads three shifted copies of one clamped triangle wave. For h = 0 the
// raw values are 2, 0 and 0, clamped to pure red; for h = 0.5 they are -1, 1 and 1, which is cyan.
Rgb Hue(float h) {
    const float t = h - std::floor(h);
    auto channel = [t](float offset) {
        const float x = std::fabs(std::fmod(t * 6.0f + offset, 6.0f) - 3.0f) - 1.0f;
        return std::fmin(std::fmax(x, 0.0f), 1.0f);
    };
    return {channel(0.0f), channel(4.0f), channel(2.0f)};
}

// Each call adds 26 floats: 6 + 3 + 9 + 8. The size must be positive, because its logarithm is
// stored.
void AppendSplat(std::vector<float>& records, float x, float y, float z, Rgb colour, float size, float shTint) {
    records.insert(records.end(), {x, y, z, 0, 0, 0});
    records.insert(records.end(), {(colour.r - 0.5f) / k_SH0, (colour.g - 0.5f) / k_SH0, (colour.b - 0.5f) / k_SH0});
    // Band 1, channel-major: a slight view-dependent shift of each channel.
    for (int channel = 0; channel < 3; ++channel)
        records.insert(records.end(), {shTint * channel, 0.0f, -shTint * channel});
    const float opacityLogit = 2.2f; // alpha about 0.9
    const float logScale = std::log(size);
    records.insert(records.end(), {opacityLogit, logScale, logScale, logScale, 1, 0, 0, 0});
}

} // namespace

void DefaultScene::WritePly(const std::string& path) {
    std::vector<float> records;

    // Fibonacci sphere of radius 1: even coverage, hue following latitude.
    const float golden = k_Pi * (3.0f - std::sqrt(5.0f));
    for (uint32_t i = 0; i < k_SphereSplats; ++i) {
        // The half-step offset keeps y strictly between -1 and 1 (the first splat has 1 - 1/3000),
        // so no splat sits on a pole and the square root below stays real.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(k_SphereSplats);
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * static_cast<float>(i);
        AppendSplat(records, ring * std::cos(angle), y, ring * std::sin(angle), Hue(0.5f * (y + 1.0f)), 0.035f, 0.05f);
    }
    // Two strands winding three times around the sphere, hue following height.
    for (uint32_t i = 0; i < k_HelixSplats; ++i) {
        // Integer division pairs the splats: 0 and 1 share t = 0, and the odd one is half a turn
        // away on the other strand.
        const float t = static_cast<float>(i / 2) / static_cast<float>(k_HelixSplats / 2);
        const float angle = 6.0f * k_Pi * t + (i % 2 ? k_Pi : 0.0f);
        const float y = 3.0f * t - 1.5f;
        AppendSplat(records, 1.6f * std::cos(angle), y, 1.6f * std::sin(angle), Hue(t + (i % 2 ? 0.5f : 0.0f)), 0.05f,
                    0.1f);
    }

    Orvex::PlyFileWriter out(path, k_SphereSplats + k_HelixSplats, Orvex::PlyFileWriter::SplatProperties(k_SHProperties),
                             "orvex default scene");
    out.Write(records);
    if (!out.Close())
        throw std::runtime_error("cannot write '" + path + "'");
}

std::string DefaultScene::CachedPly() {
    namespace fs = std::filesystem;
    const fs::path path = Engine::Application::SharedCachePath() / "default_scene.ply";
    // An existing file is returned without a look at its contents, so a change to WritePly shows
    // only once the cached file is deleted.
    if (fs::is_regular_file(path))
        return path.string();
    const fs::path part = Engine::Application::TemporaryCachePath() / "default_scene.ply.tmp";
    WritePly(part.string());
    // Another instance may be renaming its own copy at the same time: either whole file wins.
    std::error_code error;
    fs::rename(part, path, error);
    if (error)
        throw std::runtime_error("cannot write '" + path.string() + "': " + error.message());
    return path.string();
}
