#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Engine {

class Texture2D;

// Decodes PNG (libpng) and JPEG (libjpeg-turbo) bytes into a texture. Bytes from outside
// reach it: the format is told by the signature alone, everything else is refused.
class ImageDecoder {
public:
    static constexpr int k_DefaultMaxSide = 8192;

    // On success the texture takes the image's size and its pixels as RGBA and true is
    // returned. Bytes that are no PNG or JPEG image, a damaged one, or an image wider or
    // taller than maxSide pixels (checked from its header, before any pixel is decoded),
    // return false and leave the texture as it was; FailureReason() then tells why.
    static bool LoadImage(Texture2D& texture, std::span<const uint8_t> bytes,
                          int maxSide = k_DefaultMaxSide);

    // Why the last LoadImage on this thread failed.
    static const std::string& FailureReason();
};

} // namespace Engine
