/*
 * Feeds encoded bytes to ImageDecoder::LoadImage and checks the texture's size and pixels, or the
 * text of FailureReason() after a refusal. Ordinary images come from stb's writers. Files that stb
 * does not write, or that declare more than they hold, are put together byte by byte or cut down
 * by the helpers, and a few inputs are read from disk. The fixture's texture starts at 2 x 2, so a
 * refusal that touched it shows as a changed size. The limits on side length and scan count are
 * tried both at the limit and one past it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stb/stb_image_write.h>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

#include "Engine/Core/Object.h"
#include "Engine/Images/ImageDecoder.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
// Callback for stb's writers, which may hand over one file in many pieces; it therefore appends,
// and `context` is the vector that collects them.
void Append(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(context);
    out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// `pixels` must hold width * height * channels bytes, rows packed without padding; stb gets a bare
// pointer and cannot check. EXPECT is used because ASSERT cannot return from a function with a
// result.
std::vector<uint8_t> Png(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    EXPECT_NE(stbi_write_png_to_func(&Append, &out, width, height, channels, pixels.data(), width * channels), 0);
    return out;
}

// JPEG loses detail even at quality 95, so tests that use this compare pixels within a tolerance.
std::vector<uint8_t> Jpeg(int width, int height, const std::vector<uint8_t>& pixels, int channels = 3) {
    std::vector<uint8_t> out;
    EXPECT_NE(stbi_write_jpg_to_func(&Append, &out, width, height, channels, pixels.data(), 95), 0);
    return out;
}

// A missing file records a failure and gives an empty vector, so the calling test runs on with no
// bytes.
std::vector<uint8_t> ReadRepro(const std::string& name) {
    std::ifstream in(std::string(ORVEX_REPRO_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The bytes up to the first pixel data: a PNG through its IHDR chunk and the length and
// type of the IDAT chunk after it, a JPEG through its scan header. What is left declares
// the size and holds no pixel.
std::vector<uint8_t> HeaderOnly(std::vector<uint8_t> image) {
    // 0x89 is the first byte of the PNG signature; anything else is treated as a JPEG. `image`
    // must not be empty.
    if (image[0] == 0x89) {
        // Signature 8, then IHDR as length 4, type 4, data 13 and CRC 4, which makes 33. The next
        // chunk's type is at 37 to 40, and the cut at idat + 8 = 41 falls right after it. This
        // holds only if IDAT follows IHDR directly, hence the check.
        const size_t idat = 8 + 4 + 4 + 13 + 4;
        EXPECT_EQ(std::string(image.begin() + idat + 4, image.begin() + idat + 8), "IDAT");
        image.resize(idat + 8);
        return image;
    }
    // Walks the segments after the two start bytes. A segment's length is big-endian and counts
    // itself but not the two marker bytes, hence the 2 added to each step: a segment at 2 with
    // length 16 puts the next at 20.
    for (size_t i = 2; i + 3 < image.size(); i += 2 + size_t(image[i + 2] << 8 | image[i + 3]))
        if (image[i + 1] == 0xDA) {
            // 0xDA starts a scan. Its header is kept whole, and the compressed data behind it
            // goes.
            image.resize(i + 2 + size_t(image[i + 2] << 8 | image[i + 3]));
            return image;
        }
    ADD_FAILURE() << "no scan header";
    return image;
}

// A progressive JPEG of `scans` scans, each the same first DC scan of one block whose every
// coefficient is 0: mid grey. Repeating that scan is allowed, so only a limit on scans ends
// such a file early. With a side of more than 8, or more than one component, the other
// blocks have no data, which libjpeg only warns about.
std::vector<uint8_t> ProgressiveJpeg(int scans, uint16_t side = 8, uint8_t components = 1) {
    // Start of image, then a quantiser table whose length 0x43 = 67 is 2 for the length itself, 1
    // for the table number and 64 entries.
    std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    out.insert(out.end(), 64, 1); // all quantisers 1
    // 0xC2 marks a progressive frame. Its length is 8 fixed bytes plus 3 for each component, so 11
    // for one and 17 for three. Height and width are both `side`, each written high byte first.
    out.insert(out.end(), {0xFF, 0xC2, 0x00, uint8_t(8 + 3 * components), 8, uint8_t(side >> 8), uint8_t(side),
                           uint8_t(side >> 8), uint8_t(side), components});
    for (uint8_t c = 1; c <= components; ++c)
        out.insert(out.end(), {c, 0x11, 0}); // full resolution, quantiser table 0
    // The length 0x14 = 20 is 2 + 1 + 16 counts + 1 symbol. The first count is 1 and the other
    // fifteen are 0, so the only code is the single bit '0'.
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 1}); // DC table: one code
    out.insert(out.end(), 15, 0);
    out.push_back(0); // its symbol: no difference
    for (int s = 0; s < scans; ++s) {
        // The scan header's length is 2 + 1 + 2 for each component + 3, that is 8 for one
        // component and 12 for three.
        out.insert(out.end(), {0xFF, 0xDA, 0x00, uint8_t(6 + 2 * components), components});
        for (uint8_t c = 1; c <= components; ++c)
            out.insert(out.end(), {c, 0x00});
        out.insert(out.end(), {0, 0, 0x00, 0x7F}); // DC only; code '0', 1-bits to the byte
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// PNG keeps its integers high byte first, whatever the byte order of the machine.
void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    out.insert(out.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

// `type` must have four characters: RawPng copies exactly that many from the pointer.
struct PngChunk {
    const char* type;
    std::vector<uint8_t> data;
};

// A PNG made chunk by chunk, for the colour types and depths stb cannot write. `rows` are
// the raw scanlines, each with its filter byte.
std::vector<uint8_t> RawPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                            const std::vector<uint8_t>& rows, const std::vector<PngChunk>& before = {}) {
    // Nothing checks `rows` against the header, so the caller has to supply for each row one
    // filter byte and the packed samples. Two 16-bit grey pixels, for example, take 1 + 4 bytes.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        AppendBigEndian(out, uint32_t(data.size()));
        // Taken after the length is written, because a chunk's CRC covers its type and data but
        // not its length.
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        AppendBigEndian(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
    };
    std::vector<uint8_t> header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    // Completes the 13 bytes of IHDR: 4 + 4 for the size and 5 here, the last three zeros being
    // compression, filter and no interlacing.
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    chunk("IHDR", header);
    // These go in the order given, between IHDR and IDAT. A palette has to come before the pixels,
    // and its transparency after the palette.
    for (const PngChunk& c : before)
        chunk(c.type, c.data);
    // Goes into compress() as the room available and comes back as the bytes used, so `packed` is
    // cut to it before it becomes a chunk.
    uLongf packedLength = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedLength);
    EXPECT_EQ(compress(packed.data(), &packedLength, rows.data(), uLong(rows.size())), Z_OK);
    packed.resize(packedLength);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

class ImageDecoderTest : public ::testing::Test {
protected:
    // Declared before `texture`, so it is built first and destroyed last.
    World world;
    Ref<Texture2D> texture = Object::Create<Texture2D>(2, 2);
};
} // namespace

TEST_F(ImageDecoderTest, DecodesPngIntoRgbaRowsFromTheTop) {
    // 3 x 2, every pixel different, alpha included.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255,  0, 255, 0, 128,  0, 0, 255, 0,
                                       10, 20, 30, 40,  50, 60, 70, 80,  90, 100, 110, 120};
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Png(3, 2, 4, rgba))) << ImageDecoder::FailureReason();
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(texture->Format(), TextureFormat::RGBA32);
    // The third pixel has alpha 0 and must still keep its blue: colours are neither cleared nor
    // multiplied by alpha. The unequal sides would show a mix-up of width and height.
    EXPECT_EQ(texture->Pixels(), rgba);
}

TEST_F(ImageDecoderTest, ExpandsRgbAndGreyToOpaqueRgba) {
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Png(2, 1, 3, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(texture->Pixels(), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    // Loads into the texture that is 2 x 1 by now, so the pixel array also has to shrink from 8
    // bytes to 4.
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Png(1, 1, 1, {77})));
    EXPECT_EQ(texture->Pixels(), (std::vector<uint8_t>{77, 77, 77, 255}));
}

TEST_F(ImageDecoderTest, ExpandsGreyJpegToOpaqueRgba) {
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Jpeg(8, 8, std::vector<uint8_t>(64, 200), 1)))
        << ImageDecoder::FailureReason();
    ASSERT_EQ(texture->Pixels().size(), 8u * 8u * 4u);
    // The grey level may be off by 2 after compression, but the three channels of a pixel must
    // agree exactly.
    for (size_t i = 0; i < texture->Pixels().size(); i += 4) {
        EXPECT_NEAR(texture->Pixels()[i], 200, 2);
        EXPECT_EQ(texture->Pixels()[i + 1], texture->Pixels()[i]);
        EXPECT_EQ(texture->Pixels()[i + 2], texture->Pixels()[i]);
        EXPECT_EQ(texture->Pixels()[i + 3], 255);
    }
}

TEST_F(ImageDecoderTest, EveryPngColourTypeAndDepthBecomesRgba) {
    struct Case {
        const char* what;
        std::vector<uint8_t> png;
        std::vector<uint8_t> rgba;
    };
    std::vector<uint8_t> largeText = {'k', 0};
    // Keeps the keyword 'k' and its terminator, and fills the rest of the 16 MiB with text.
    largeText.resize(16 << 20, 'a'); // past what libpng takes into memory for a chunk
    // Each row begins with filter byte 0. Samples of 16 bits come down to 8, so 0x1234 gives 18.
    // Bits are read from the top, so 0b10110000 is white, black, white, white. The tRNS chunk
    // covers two of the three palette colours, and the third stays opaque.
    const Case cases[] = {
        // 16-bit samples without gAMA are sRGB like 8-bit ones: 0x8080 is 128, not brightened.
        {"grey, 16 bits", RawPng(2, 1, 16, 0, {0, 0x80, 0x80, 0x12, 0x34}), {128, 128, 128, 255, 18, 18, 18, 255}},
        {"RGB, 16 bits", RawPng(1, 1, 16, 2, {0, 0xFF, 0xFF, 0, 0, 0x80, 0x80}), {255, 0, 128, 255}},
        {"RGBA, 16 bits", RawPng(1, 1, 16, 6, {0, 0x80, 0x80, 0x40, 0x40, 0xFF, 0xFF, 0x80, 0x80}), {128, 64, 255, 128}},
        {"grey and alpha", RawPng(2, 1, 8, 4, {0, 10, 20, 200, 100}), {10, 10, 10, 20, 200, 200, 200, 100}},
        {"grey, 1 bit", RawPng(4, 1, 1, 0, {0, 0b10110000}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255,
                                                              255, 255, 255, 255}},
        {"palette with transparency",
         RawPng(3, 1, 8, 3, {0, 0, 1, 2}, {{"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255}}, {"tRNS", {255, 128}}}),
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255}},
        {"a text chunk of 16 MiB", RawPng(1, 1, 8, 0, {0, 77}, {{"tEXt", largeText}}), {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ImageDecoder::LoadImage(*texture, c.png)) << ImageDecoder::FailureReason();
        EXPECT_EQ(texture->Width() * texture->Height() * 4, int(c.rgba.size()));
        EXPECT_EQ(texture->Pixels(), c.rgba);
    }
}

TEST_F(ImageDecoderTest, CompressedTextChunksTakeNoMemory) {
    // Each zTXt chunk of 7 KB inflates to 7 MiB, which libpng would keep: 700 MiB for a
    // file of 700 KB.
    std::vector<uint8_t> text(7 << 20, 'a');
    uLongf packedLength = compressBound(uLong(text.size()));
    // Three bytes go ahead of the compressed text. Only the keyword is set below; its terminator
    // and the method number are both 0, which the vector already holds.
    std::vector<uint8_t> zTXt(3 + packedLength);
    zTXt[0] = 'k'; // keyword, its end, deflate, then the text
    ASSERT_EQ(compress2(zTXt.data() + 3, &packedLength, text.data(), uLong(text.size()), 9), Z_OK);
    zTXt.resize(3 + packedLength);
    text = {};
    const std::vector<uint8_t> png = RawPng(1, 1, 8, 0, {0, 77}, std::vector<PngChunk>(100, PngChunk{"zTXt", zTXt}));
    // Keeps the input itself small, so that a large rise in memory can only come from inflating
    // the chunks.
    ASSERT_LT(png.size(), size_t(1) << 20);

    // Run in a process of its own, whose peak resident size is this decode's alone.
    const auto decode = [&] {
        // ru_maxrss is a peak that never falls, so the difference counts only what the decode adds
        // above the highest use so far.
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const bool loaded = ImageDecoder::LoadImage(*texture, png);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const std::vector<uint8_t> grey = {77, 77, 77, 255};
        // The parent sees nothing of the child's texture, so the exit code carries the result: 1
        // for a failed or wrong decode, 2 for a peak that rose by 64 MiB or more, 0 for success.
        if (!loaded || texture->Pixels() != grey)
            std::_Exit(1);
        std::_Exit(after.ru_maxrss - before.ru_maxrss >= 64 * 1024 ? 2 : 0); // in KiB
    };
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(decode(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ImageDecoderTest, DecodesJpeg) {
    const std::vector<uint8_t> rgb(16 * 8 * 3, 0);
    std::vector<uint8_t> orange = rgb;
    // Three clearly different channel values, so that swapped channels would fall outside the
    // tolerance of 6 below.
    for (size_t i = 0; i < orange.size(); i += 3)
        orange[i] = 240, orange[i + 1] = 120, orange[i + 2] = 16;
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Jpeg(16, 8, orange))) << ImageDecoder::FailureReason();
    ASSERT_EQ(texture->Width(), 16);
    ASSERT_EQ(texture->Height(), 8);
    const std::vector<uint8_t>& p = texture->Pixels();
    for (size_t i = 0; i < p.size(); i += 4) {
        EXPECT_NEAR(p[i], 240, 6);
        EXPECT_NEAR(p[i + 1], 120, 6);
        EXPECT_NEAR(p[i + 2], 16, 6);
        EXPECT_EQ(p[i + 3], 255);
    }
}

TEST_F(ImageDecoderTest, RefusalsLeaveTheTextureAsItWas) {
    // Noise hardly compresses, so the 4096 pixel bytes make up nearly the whole PNG and a cut at
    // half its length falls inside them.
    std::vector<uint8_t> noise(32 * 32 * 4);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t((i * 2654435761u) >> 13);
    std::vector<uint8_t> png = Png(32, 32, 4, noise);
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2); // inside the pixels
    const std::string text = "<html>Not Found</html>";
    const std::vector<uint8_t> notImage(text.begin(), text.end());
    std::vector<uint8_t> pngSignatureOnJpeg = Jpeg(4, 4, std::vector<uint8_t>(48, 9));
    // The format is chosen by the first bytes, so this goes to the PNG reader, which must then
    // fail on what follows the signature.
    pngSignatureOnJpeg.insert(pngSignatureOnJpeg.begin(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"no bytes", {}, "no bytes"},
        {"not an image", notImage, "not a PNG or JPEG image"},
        {"truncated PNG", truncated, "cannot decode the PNG image: "},
        {"PNG signature, JPEG body", pngSignatureOnJpeg, "cannot read the PNG image: "},
        {"JPEG signature alone", {0xFF, 0xD8, 0xFF}, "cannot decode the JPEG image: "},
        // Images the decoder once took but which are no PNG or JPEG.
        {"HDR that never finished decoding", ReadRepro("hdr-infinite-loop-166B.hdr"), "not a PNG or JPEG image"},
        {"TGA header of 6168 x 6168", ReadRepro("tga-6168x6168-24B.tga"), "not a PNG or JPEG image"},
        {"JPEG with a broken Huffman table", ReadRepro("jpeg-build-huffman-oob-9B.jpg"), "cannot decode the JPEG image: "},
    };
    // Taken once for all cases: they share one texture, so a change made by one refusal would show
    // in its own checks.
    const std::vector<uint8_t> before = texture->Pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ImageDecoder::LoadImage(*texture, c.bytes));
        // Only the start is compared. Where a reason ends in ": ", the text after it is left open.
        EXPECT_EQ(ImageDecoder::FailureReason().rfind(std::string("ImageDecoder::LoadImage(): ") + c.reason, 0), 0u)
            << ImageDecoder::FailureReason();
        EXPECT_EQ(texture->Width(), 2);
        EXPECT_EQ(texture->Height(), 2);
        EXPECT_EQ(texture->Pixels(), before);
    }
}

TEST_F(ImageDecoderTest, OnlyPngAndJpegAreTaken) {
    // Whole, valid images of the other formats the old decoder read.
    const std::vector<uint8_t> rgb(4 * 4 * 3, 90);
    const std::vector<float> hdr(4 * 4 * 3, 0.5f);
    std::vector<uint8_t> bmp, tga, radiance;
    ASSERT_NE(stbi_write_bmp_to_func(&Append, &bmp, 4, 4, 3, rgb.data()), 0);
    ASSERT_NE(stbi_write_tga_to_func(&Append, &tga, 4, 4, 3, rgb.data()), 0);
    ASSERT_NE(stbi_write_hdr_to_func(&Append, &radiance, 4, 4, 3, hdr.data()), 0);
    for (const auto& bytes : {bmp, tga, radiance}) {
        EXPECT_FALSE(ImageDecoder::LoadImage(*texture, bytes));
        // The exact message shows that each file is refused for its format and not for an error
        // met while decoding.
        EXPECT_EQ(ImageDecoder::FailureReason(), "ImageDecoder::LoadImage(): not a PNG or JPEG image");
    }
    EXPECT_EQ(texture->Width(), 2);
}

TEST_F(ImageDecoderTest, SizeCapAppliesToEachSide) {
    const std::vector<uint8_t> grey(15, 1), rgb(45, 1);
    // Both shapes hold 15 pixels, which is 15 grey bytes or 45 RGB bytes. One passes the cap of 4
    // by its width only, the other by its height only.
    const std::pair<const char*, std::vector<uint8_t>> wide[] = {{"PNG", Png(5, 3, 1, grey)}, {"JPEG", Jpeg(5, 3, rgb)}};
    const std::pair<const char*, std::vector<uint8_t>> tall[] = {{"PNG", Png(3, 5, 1, grey)}, {"JPEG", Jpeg(3, 5, rgb)}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(wide[i].first);
        // A new texture for each format, because the last step of a round leaves it at 5 x 3 and
        // the check for an untouched 2 would fail.
        texture = Object::Create<Texture2D>(2, 2);
        EXPECT_FALSE(ImageDecoder::LoadImage(*texture, wide[i].second, 4));
        EXPECT_EQ(ImageDecoder::FailureReason(), "ImageDecoder::LoadImage(): image of 5 x 3 pixels is larger than 4 x 4");
        EXPECT_FALSE(ImageDecoder::LoadImage(*texture, tall[i].second, 4));
        EXPECT_EQ(texture->Width(), 2);
        // The same bytes load once the cap is 5, so the cap was the only reason for the refusal,
        // and a side equal to it is allowed.
        EXPECT_TRUE(ImageDecoder::LoadImage(*texture, wide[i].second, 5));
        EXPECT_EQ(texture->Width(), 5);
    }
}

TEST_F(ImageDecoderTest, DefaultCapIs8192PixelsPerSide) {
    // No cap is passed, so the default applies. A height of 1 keeps the image small while the
    // width is one pixel past the limit.
    std::vector<uint8_t> png = Png(8193, 1, 1, std::vector<uint8_t>(8193, 0));
    EXPECT_FALSE(ImageDecoder::LoadImage(*texture, png));
    EXPECT_NE(ImageDecoder::FailureReason().find("8193 x 1"), std::string::npos);
    std::vector<uint8_t> fits = Png(8192, 1, 1, std::vector<uint8_t>(8192, 0));
    EXPECT_TRUE(ImageDecoder::LoadImage(*texture, fits));
}

TEST_F(ImageDecoderTest, TheDeclaredSizeIsCheckedBeforeAnyPixel) {
    // Headers alone: past the cap they are refused for their size, not for the pixels they
    // lack; within it they get as far as the pixels.
    const std::vector<uint8_t> grey(9000, 0);
    const std::vector<uint8_t> rgb(9000 * 3, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The first case passes the cap by its width alone and the second by its height alone. The
    // third is within it, so its reason must be the missing pixels.
    const Case cases[] = {
        {"PNG", HeaderOnly(Png(9000, 1, 1, grey)), "image of 9000 x 1 pixels is larger than 8192 x 8192"},
        {"JPEG", HeaderOnly(Jpeg(1, 9000, rgb)), "image of 1 x 9000 pixels is larger than 8192 x 8192"},
        {"small PNG", HeaderOnly(Png(90, 100, 1, grey)), "cannot decode the PNG image: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ImageDecoder::LoadImage(*texture, c.bytes));
        EXPECT_EQ(ImageDecoder::FailureReason().rfind(std::string("ImageDecoder::LoadImage(): ") + c.reason, 0), 0u)
            << ImageDecoder::FailureReason();
    }
}

TEST_F(ImageDecoderTest, JpegScansAreLimited) {
    // 500 scans are still accepted, and the 501 tried below are one too many.
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, ProgressiveJpeg(500))) << ImageDecoder::FailureReason();
    EXPECT_EQ(texture->Width(), 8);
    EXPECT_EQ(texture->Height(), 8);
    std::vector<uint8_t> midGrey;
    // Coefficients of 0 decode to the middle of the range, 128, for each of the 8 x 8 = 64 pixels.
    for (int i = 0; i < 64; ++i)
        midGrey.insert(midGrey.end(), {128, 128, 128, 255});
    EXPECT_EQ(texture->Pixels(), midGrey);
    EXPECT_FALSE(ImageDecoder::LoadImage(*texture, ProgressiveJpeg(501)));
    EXPECT_EQ(ImageDecoder::FailureReason(), "ImageDecoder::LoadImage(): cannot decode the JPEG image: more than 500 scans");
}

TEST_F(ImageDecoderTest, ProgressiveJpegMemoryIsLimited) {
    // Within the size cap, but its three full-size components' coefficients alone would
    // take 384 MiB beside the pixels; a few hundred bytes may not cost that. Refused before
    // any is decoded.
    const std::vector<uint8_t> colour = ProgressiveJpeg(1, 8192, 3);
    EXPECT_LT(colour.size(), 200u);
    EXPECT_FALSE(ImageDecoder::LoadImage(*texture, colour));
    EXPECT_EQ(ImageDecoder::FailureReason(),
              "ImageDecoder::LoadImage(): cannot decode the JPEG image: it needs more than 256 MiB of memory");
    EXPECT_EQ(texture->Width(), 2);
}

TEST_F(ImageDecoderTest, TextureRefusesInconsistentSizes) {
    // Unlike LoadImage, which returns false and keeps a reason, the texture throws on sizes that
    // cannot be right.
    EXPECT_THROW(Object::Create<Texture2D>(0, 2), std::invalid_argument);
    // 2 x 2 pixels of 4 bytes need 16, so 15 is one byte short.
    EXPECT_THROW(texture->SetPixels(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
}
