/*
 * Turns encoded image bytes into a texture in two steps: the header is read first to check the
 * size, and the pixels are decoded only if it passes. The texture is touched last, so a refused
 * image leaves it alone. Refusals go through Fail, which stores the text that FailureReason
 * returns.
 */
#include "Engine/Images/ImageDecoder.h"

#include <climits>
#include <memory>
#include <stb_image.h>
#include <vector>

#include "Engine/Images/Texture2D.h"

namespace Engine {

namespace {
thread_local std::string t_failure;

bool Fail(std::string reason) {
    t_failure = "ImageDecoder::LoadImage(): " + std::move(reason);
    return false;
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
} // namespace

bool ImageDecoder::LoadImage(Texture2D& texture, std::span<const uint8_t> bytes, int maxSide) {
    t_failure.clear();
    if (bytes.empty())
        return Fail("no bytes");
    // stb_image takes the length as an int.
    if (bytes.size() > size_t(INT_MAX))
        return Fail("too many bytes");
    const int length = int(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return Fail(std::string("not an image: ") + stbi_failure_reason());
    if (width > maxSide || height > maxSide)
        return Fail("image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is larger than " + std::to_string(maxSide) + " x " + std::to_string(maxSide));
    // The last argument asks for four channels whatever the file holds, while channels receives
    // the file's own count; a 2 x 3 image thus gives 24 bytes.
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
    if (!pixels)
        return Fail(std::string("cannot decode: ") + stbi_failure_reason());
    texture.SetPixels(width, height, std::vector<uint8_t>(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4));
    return true;
}

const std::string& ImageDecoder::FailureReason() { return t_failure; }

} // namespace Engine
