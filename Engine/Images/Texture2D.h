#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/DataObject.h"

namespace Engine {

enum class TextureFormat { RGBA32 }; // 8 bits per channel: R, G, B, A

// A CPU-side image: width x height RGBA pixels, rows from the top. Made through
// Object::Create<Texture2D>(width, height); ImageDecoder replaces its size and pixels.
class Texture2D : public DataObject {
public:
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureFormat Format() const { return TextureFormat::RGBA32; }
    // Width * Height * 4 bytes.
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }

    // Replaces size and pixels; throws std::invalid_argument when the sizes do not agree.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // Changes with every SetPixels, so copies (on the GPU) know when to refresh.
    uint64_t Version() const { return m_version; }

protected:
    friend class Object;
    // Throws std::invalid_argument for a size below 1.
    Texture2D(int width, int height);

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

} // namespace Engine
