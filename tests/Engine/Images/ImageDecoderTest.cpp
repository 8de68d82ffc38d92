/*
 * Encodes small images in memory with stb_image_write, feeds the bytes to ImageDecoder::LoadImage
 * and checks the size, pixels and failure text that come out. The PNG and JPEG helpers collect the
 * encoder's output through a callback, so the tests need no image files on disk. LoadImage
 * replaces the content of the fixture's 2 x 2 texture on success and leaves it alone on a refusal.
 * Googletest builds a new fixture for each test, so no texture state carries over from one to the
 * next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Images/ImageDecoder.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
// stb may call this several times for one image, so it appends instead of assigning. The context
// pointer is the output vector that the helpers below pass in.
void Append(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(context);
    out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> Png(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    // The stride of width * channels means rows without padding: 3 x 2 with 4 channels gives a
    // stride of 12 and needs 24 bytes of pixels. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_NE(stbi_write_png_to_func(&Append, &out, width, height, channels, pixels.data(), width * channels), 0);
    return out;
}

std::vector<uint8_t> Jpeg(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    // Quality 95 keeps the JPEG loss small enough for the tolerance of 6 in DecodesJpeg.
    EXPECT_NE(stbi_write_jpg_to_func(&Append, &out, width, height, 3, rgb.data(), 95), 0);
    return out;
}

class ImageDecoderTest : public ::testing::Test {
protected:
    // Declared before the texture, so the World exists when the texture is created and is
    // destroyed after it.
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
    EXPECT_EQ(texture->Pixels(), rgba);
}

TEST_F(ImageDecoderTest, ExpandsRgbAndGreyToOpaqueRgba) {
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Png(2, 1, 3, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(texture->Pixels(), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    ASSERT_TRUE(ImageDecoder::LoadImage(*texture, Png(1, 1, 1, {77})));
    EXPECT_EQ(texture->Pixels(), (std::vector<uint8_t>{77, 77, 77, 255}));
}

TEST_F(ImageDecoderTest, DecodesJpeg) {
    const std::vector<uint8_t> rgb(16 * 8 * 3, 0);
    std::vector<uint8_t> orange = rgb;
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
    std::vector<uint8_t> png = Png(4, 4, 4, std::vector<uint8_t>(64, 9));
    // Half of the file still holds the 8-byte PNG signature, so this case gets past a check of the
    // first bytes, where the HTML text would fail.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    const std::string text = "<html>Not Found</html>";
    const std::vector<uint8_t> notImage(text.begin(), text.end());

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"no bytes", {}},
        {"not an image", notImage},
        {"truncated", truncated},
    };
    // A copy rather than a reference, so a texture changed by a refused load would differ from it.
    const std::vector<uint8_t> before = texture->Pixels();
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(ImageDecoder::LoadImage(*texture, bytes)) << what;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(ImageDecoder::FailureReason().rfind("ImageDecoder::LoadImage(): ", 0), 0u) << what;
        EXPECT_EQ(texture->Width(), 2) << what;
        EXPECT_EQ(texture->Height(), 2) << what;
        EXPECT_EQ(texture->Pixels(), before) << what;
    }
}

TEST_F(ImageDecoderTest, SizeCapAppliesToEachSide) {
    // Each image breaks a cap of 4 on one side only, 5 x 3 in width and 3 x 5 in height, so a
    // check of a single side would let one through.
    const std::vector<uint8_t> wide = Png(5, 3, 1, std::vector<uint8_t>(15, 1));
    const std::vector<uint8_t> tall = Png(3, 5, 1, std::vector<uint8_t>(15, 1));
    EXPECT_FALSE(ImageDecoder::LoadImage(*texture, wide, 4));
    EXPECT_NE(ImageDecoder::FailureReason().find("larger than 4 x 4"), std::string::npos);
    EXPECT_FALSE(ImageDecoder::LoadImage(*texture, tall, 4));
    EXPECT_EQ(texture->Width(), 2);
    // The cap is inclusive: a width of 5 passes a cap of 5.
    EXPECT_TRUE(ImageDecoder::LoadImage(*texture, wide, 5));
    EXPECT_EQ(texture->Width(), 5);
}

TEST_F(ImageDecoderTest, DefaultCapIs8192PixelsPerSide) {
    std::vector<uint8_t> png = Png(8193, 1, 1, std::vector<uint8_t>(8193, 0));
    EXPECT_FALSE(ImageDecoder::LoadImage(*texture, png));
    EXPECT_NE(ImageDecoder::FailureReason().find("8193 x 1"), std::string::npos);
    std::vector<uint8_t> fits = Png(8192, 1, 1, std::vector<uint8_t>(8192, 0));
    EXPECT_TRUE(ImageDecoder::LoadImage(*texture, fits));
}

TEST_F(ImageDecoderTest, TextureRefusesInconsistentSizes) {
    EXPECT_THROW(Object::Create<Texture2D>(0, 2), std::invalid_argument);
    // 2 x 2 RGBA pixels take 16 bytes, so 15 is one short.
    EXPECT_THROW(texture->SetPixels(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
}
