#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace Engine {

class RenderTexture;

// Writes RGBA8 images as PNG files.
class PngFile {
public:
    // `rgba` holds width x height pixels, rows from the top. Throws when the file cannot be written.
    static void Write(const std::filesystem::path& path, uint32_t width, uint32_t height,
                      std::span<const uint8_t> rgba);
    // Reads the texture back and writes it.
    static void Write(const std::filesystem::path& path, const RenderTexture& texture);
};

} // namespace Engine
