/*
 * Keeps a texture's size and pixel buffer in step: both ways of setting them refuse a side below
 * 1, so the buffer holds width x height x 4 bytes.
 */
#include "Engine/Images/Texture2D.h"

#include <stdexcept>
#include <string>

namespace Engine {

Texture2D::Texture2D(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Texture2D::Texture2D(): size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " is not positive");
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, more than an int holds.
    m_pixels.assign(size_t(width) * size_t(height) * 4, 0);
}

void Texture2D::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 1 || height < 1 || rgba.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument("Texture2D::SetPixels(): " + std::to_string(rgba.size()) +
                                    " bytes do not make " + std::to_string(width) + " x " +
                                    std::to_string(height) + " RGBA pixels");
    // Reached only after the checks, so a refused call changes neither image nor version.
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    ++m_version;
}

} // namespace Engine
