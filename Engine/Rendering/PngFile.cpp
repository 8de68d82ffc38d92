/*
 * Checks that a pixel buffer matches its dimensions and encodes it as a PNG through
 * stb_image_write; the texture overload reads the pixels back first and goes through the same
 * check.
 */
#include "Engine/Rendering/PngFile.h"

#include <stdexcept>
#include <string>

#include "Engine/Gpu/RenderTexture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Engine {

void PngFile::Write(const std::filesystem::path& path, uint32_t width, uint32_t height,
                    std::span<const uint8_t> rgba) {
    // The size_t cast widens the product before multiplying, so it does not wrap at 32 bits on a
    // 64-bit target; a 2 x 3 image needs exactly 24 bytes.
    if (width == 0 || height == 0 || rgba.size() != size_t(width) * height * 4)
        throw std::invalid_argument("PngFile::Write(): " + std::to_string(rgba.size()) + " bytes are not " +
                                    std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
    if (!stbi_write_png(path.string().c_str(), int(width), int(height), 4, rgba.data(), int(width * 4)))
        throw std::runtime_error("PngFile::Write(): cannot write '" + path.string() + "'");
}

void PngFile::Write(const std::filesystem::path& path, const RenderTexture& texture) {
    const std::vector<uint8_t> pixels = texture.ReadPixels();
    Write(path, texture.Width(), texture.Height(), pixels);
}

} // namespace Engine
