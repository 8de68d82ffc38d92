// The thumbnail decoder on any downloaded body: an image within the size cap, or a refusal
// that leaves the texture as it was.

#include <cstdint>
#include <span>

#include "Engine/Core/Object.h"
#include "Engine/Images/ImageDecoder.h"
#include "Engine/Images/Texture2D.h"

namespace {
constexpr int kMaxSide = 1024; // small, so that large images cost little time per input
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Ref<Engine::Texture2D> texture = Engine::Object::Create<Engine::Texture2D>(2, 2);
    const bool decoded = Engine::ImageDecoder::LoadImage(*texture, std::span<const uint8_t>(data, size), kMaxSide);
    const int width = texture->Width(), height = texture->Height();
    if (decoded ? width < 1 || height < 1 || width > kMaxSide || height > kMaxSide : width != 2 || height != 2)
        __builtin_trap(); // a size the decoder must not leave
    if (texture->Pixels().size() != size_t(width) * size_t(height) * 4)
        __builtin_trap();
    Engine::Object::DestroyImmediate(texture.Get());
    return 0;
}
