#pragma once

#include <cstdint>
#include <string>

// The scene shown when no file is given: a sphere of splats in a rainbow of hues, wrapped in
// a double helix, with one band of SH. Generated in code so the viewer needs no data files.
class DefaultScene {
public:
    static constexpr uint32_t k_SphereSplats = 3000;
    static constexpr uint32_t k_HelixSplats = 1200;

    // Writes the scene as a binary little-endian PLY file; throws std::runtime_error when
    // the file cannot be written.
    static void WritePly(const std::string& path);

    // The scene's file in the cache folder that every instance shares, written there once and
    // reused. It is written into this instance's own folder first and then renamed into
    // place, so a run killed meanwhile leaves no half-written scene to be taken for whole.
    static std::string CachedPly();
};
