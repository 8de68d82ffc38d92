#include "Engine/Images/ImageDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <optional>
#include <png.h>
#include <vector>

#include "Engine/Images/Texture2D.h"

namespace Engine {

namespace {
thread_local std::string t_failure;

// More scans than this are no thumbnail; libjpeg would decode them all, for ever it seems.
constexpr int kMaxJpegScans = 500;
// libjpeg's working memory, beside the pixels: a progressive image keeps all its
// coefficients, 1.5 times its RGBA pixels at full colour. At most as much as the pixels of
// the largest image the default cap takes.
constexpr long kMaxJpegMemory = long(ImageDecoder::k_DefaultMaxSide) * ImageDecoder::k_DefaultMaxSide * 4;

bool Fail(std::string reason) {
    t_failure = "ImageDecoder::LoadImage(): " + std::move(reason);
    return false;
}

bool FailTooLarge(uint64_t width, uint64_t height, int maxSide) {
    return Fail("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is larger than " +
                std::to_string(maxSide) + " x " + std::to_string(maxSide));
}

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

bool IsTextChunk(const uint8_t* type) {
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

// The PNG without its text chunks, or nothing when it has none. libpng keeps every text
// chunk it reads, inflated to up to 8 MB each: a few MB of compressed text would take GBs.
// The chunks are walked by their lengths only; whatever does not parse is left to libpng.
std::optional<std::vector<uint8_t>> WithoutTextChunks(std::span<const uint8_t> bytes) {
    std::optional<std::vector<uint8_t>> out;
    size_t at = 8;   // past the signature
    size_t from = 0; // the start of the bytes kept but not yet copied
    while (bytes.size() - at >= 12) {
        const uint64_t length = uint64_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            break;
        const size_t end = at + 12 + size_t(length); // length, type, data, CRC
        if (IsTextChunk(&bytes[at + 4])) {
            if (!out)
                out.emplace();
            out->insert(out->end(), bytes.begin() + long(from), bytes.begin() + long(at));
            from = end;
        }
        at = end;
    }
    if (out)
        out->insert(out->end(), bytes.begin() + long(from), bytes.end());
    return out;
}

// libpng's simplified reader: it keeps its own error handling inside and answers 0 on failure.
bool DecodePng(std::span<const uint8_t> bytes, int maxSide, Image& out) {
    const std::optional<std::vector<uint8_t>> withoutText = WithoutTextChunks(bytes);
    if (withoutText)
        bytes = *withoutText;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    struct Freer {
        png_image& image;
        ~Freer() { png_image_free(&image); }
    } freer{image};
    // Reads the chunks up to the pixel data, the size among them.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Fail(std::string("cannot read the PNG image: ") + image.message);
    if (image.width > uint32_t(maxSide) || image.height > uint32_t(maxSide))
        return FailTooLarge(image.width, image.height, maxSide);
    image.format = PNG_FORMAT_RGBA;
    // Without gAMA or sRGB, libpng takes 16-bit samples as linear light and would brighten
    // them; they are sRGB, like 8-bit ones.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    try {
        out.rgba.resize(size_t(image.width) * 4 * image.height);
    } catch (const std::bad_alloc&) {
        return Fail("no memory for the pixels");
    }
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        return Fail(std::string("cannot decode the PNG image: ") + image.message);
    out.width = int(image.width);
    out.height = int(image.height);
    return true;
}

// libjpeg ends a failed call through error_exit, which must not return: it jumps back to
// DecodeJpeg. Everything the jump passes over is libjpeg's C code, and DecodeJpeg keeps no
// object with a destructor on the path after setjmp.
struct JpegState {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

JpegState& StateOf(j_common_ptr info) { return *static_cast<JpegState*>(info->client_data); }

void OnJpegError(j_common_ptr info) {
    JpegState& state = StateOf(info);
    if (info->err->msg_code == JERR_NO_BACKING_STORE) // what libjpeg says past max_memory_to_use
        std::snprintf(state.message, sizeof state.message, "it needs more than %ld MiB of memory", kMaxJpegMemory >> 20);
    else
        (*info->err->format_message)(info, state.message);
    std::longjmp(state.jump, 1);
}

void OnJpegProgress(j_common_ptr info) {
    if (!info->is_decompressor || reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxJpegScans)
        return;
    JpegState& state = StateOf(info);
    std::snprintf(state.message, sizeof state.message, "more than %d scans", kMaxJpegScans);
    std::longjmp(state.jump, 1);
}

bool DecodeJpeg(std::span<const uint8_t> bytes, int maxSide, Image& out) {
    const std::unique_ptr<JpegState> state = std::make_unique<JpegState>();
    jpeg_decompress_struct& info = state->info;
    info.err = jpeg_std_error(&state->errors);
    info.client_data = state.get(); // kept by jpeg_create_decompress, which may fail already
    state->errors.error_exit = &OnJpegError;
    state->errors.output_message = [](j_common_ptr) {}; // warnings: decoding goes on, quietly
    state->progress.progress_monitor = &OnJpegProgress;

    if (setjmp(state->jump)) {
        jpeg_destroy_decompress(&info);
        return Fail(std::string("cannot decode the JPEG image: ") + state->message);
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxJpegMemory;
    info.progress = &state->progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE); // no image in it: an error
    if (info.image_width > JDIMENSION(maxSide) || info.image_height > JDIMENSION(maxSide)) {
        const bool result = FailTooLarge(info.image_width, info.image_height, maxSide);
        jpeg_destroy_decompress(&info);
        return result;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 4;
    bool allocated = true;
    try {
        out.rgba.resize(stride * info.output_height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) {
        jpeg_destroy_decompress(&info);
        return Fail("no memory for the pixels");
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool ImageDecoder::LoadImage(Texture2D& texture, std::span<const uint8_t> bytes, int maxSide) {
    t_failure.clear();
    if (bytes.empty())
        return Fail("no bytes");
    Image image;
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
        if (!DecodePng(bytes, maxSide, image))
            return false;
    } else if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        if (!DecodeJpeg(bytes, maxSide, image))
            return false;
    } else {
        return Fail("not a PNG or JPEG image");
    }
    texture.SetPixels(image.width, image.height, std::move(image.rgba));
    return true;
}

const std::string& ImageDecoder::FailureReason() { return t_failure; }

} // namespace Engine
