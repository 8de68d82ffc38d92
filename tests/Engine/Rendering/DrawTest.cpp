#include "DrawFixture.h"

#include <cstring>
#include <filesystem>

#include <stb/stb_image.h>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Rendering/PngFile.h"
#include "Support/TestFolder.h"
#include "tests/Engine/Rendering/TestBitsProgram.h"

using namespace Engine;
using EngineTest::Pixel;

namespace {

class DrawTest : public EngineTest::DrawFixture {};

const Pixel k_red{255, 0, 0, 255}, k_green{0, 255, 0, 255}, k_white{255, 255, 255, 255};

TEST_F(DrawTest, QuadAppearsUprightWhereItProjectsAndFollowsItsMesh) {
    // Each quad fills its own spot; image rows run from the top, so +y is up in the picture.
    struct Case { const char* name; Vector3 centre; };
    const Case cases[] = {{"centre", {0, 0, 10}}, {"upper left", {-3, 2, 10}}, {"lower right", {3, -2, 10}}};
    for (const Case& c : cases) {
        Submit(ColorMaterial({1, 0, 0, 1}), c.centre, 0.5f);
        const std::vector<uint8_t> pixels = RenderAndRead();
        DrawQueue::Clear();
        const auto [x, y] = Project(c.centre);
        EXPECT_EQ(At(pixels, x, y), k_red) << c.name;
        EXPECT_EQ(At(pixels, k_width - 1 - x, k_height - 1 - y) == k_red, c.centre.x == 0) << c.name << " mirrored";
        EXPECT_EQ(At(pixels, 0, 0), k_background) << c.name;
    }
    EXPECT_NEAR(camera->Aspect, float(k_width) / k_height, 1e-6f);

    // Moving the mesh's vertices uploads them again.
    Submit(ColorMaterial({1, 0, 0, 1}), {0, 0, 10}, 0.5f);
    RenderAndRead();
    quad->SetVertices({{3, 3, 0}, {5, 3, 0}, {3, 5, 0}, {5, 5, 0}});
    const std::vector<uint8_t> moved = RenderAndRead();
    EXPECT_EQ(Centre(moved), k_background);
    const auto [x, y] = Project({2, 2, 10});
    EXPECT_EQ(At(moved, x, y), k_red);
}

TEST_F(DrawTest, PngHoldsThePixelsReadBack) {
    Submit(ColorMaterial({0.2f, 0.4f, 0.6f, 1}), {-3, 2, 10}, 0.5f);
    const std::vector<uint8_t> pixels = RenderAndRead();
    const TestFolder folder;
    const std::filesystem::path path = folder / "quad.png";
    PngFile::Write(path, target);
    int w = 0, h = 0, channels = 0;
    uint8_t* decoded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w, int(k_width));
    ASSERT_EQ(h, int(k_height));
    EXPECT_EQ(std::memcmp(decoded, pixels.data(), pixels.size()), 0);
    stbi_image_free(decoded);

    EXPECT_THROW(PngFile::Write(path, k_width, k_height, std::span(pixels).first(10)), std::invalid_argument);
    EXPECT_THROW(PngFile::Write(folder / "missing" / "x.png", target),
                 std::runtime_error);
}

TEST_F(DrawTest, DrawsInQueueOrderForTheirCameraAndLayer) {
    // Opaque full-screen quads: the one drawn last shows.
    Camera* other = MakeCamera("other", target);
    camera->CullingMask = (1 << 0) | (1 << 3);
    struct Draw { Color color; int queue; int layer; Camera* only; };
    struct Case { const char* name; std::vector<Draw> draws; Pixel expected; };
    const Case cases[] = {
        {"higher queue drawn later", {{{1, 0, 0, 1}, 3001, 0, nullptr}, {{0, 1, 0, 1}, 3000, 0, nullptr}}, k_red},
        {"same queue: submission order", {{{1, 0, 0, 1}, 3000, 0, nullptr}, {{0, 1, 0, 1}, 3000, 0, nullptr}}, k_green},
        {"layer in the mask", {{{1, 0, 0, 1}, 3000, 0, nullptr}, {{0, 1, 0, 1}, 3000, 3, nullptr}}, k_green},
        {"layer outside the mask", {{{1, 0, 0, 1}, 3000, 0, nullptr}, {{0, 1, 0, 1}, 3000, 2, nullptr}}, k_red},
        {"for this camera", {{{1, 0, 0, 1}, 3000, 0, nullptr}, {{0, 1, 0, 1}, 3000, 0, camera}}, k_green},
        {"for another camera", {{{1, 0, 0, 1}, 3000, 0, nullptr}, {{0, 1, 0, 1}, 3000, 0, other}}, k_red},
        {"nothing for it", {{{0, 1, 0, 1}, 3000, 0, other}}, k_background},
    };
    for (const Case& c : cases) {
        for (const Draw& d : c.draws)
            Submit(ColorMaterial(d.color, d.queue), {0, 0, 10}, 20.0f, d.layer, d.only);
        EXPECT_EQ(Centre(RenderAndRead()), c.expected) << c.name;
        DrawQueue::Clear();
    }
}

TEST_F(DrawTest, PropertyBlockWinsOverTheMaterialAndKeywordsPickTheVariant) {
    struct Case { const char* name; bool blockColor; bool half; Pixel expected; };
    const Case cases[] = {
        {"material value", false, false, k_white},
        {"block value", true, false, k_green},
        {"keyword on", false, true, {128, 128, 128, 255}},
        {"block value, keyword on", true, true, {0, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        auto material = ColorMaterial({1, 1, 1, 1});
        if (c.half)
            material->EnableKeyword("HALF");
        RenderParams params(material);
        params.worldBounds = Bounds({0, 0, 10}, {20, 20, 1});
        params.matProps.SetMatrix(k_matrixM, Matrix4x4::TRS({0, 0, 10}, Quaternion::Identity(), {20, 20, 1}));
        if (c.blockColor)
            params.matProps.SetVector(k_color, {0, 1, 0, 1});
        DrawQueue::RenderMeshInstanced(params, quad, 0, 1);
        EXPECT_EQ(Centre(RenderAndRead()), c.expected) << c.name;
        DrawQueue::Clear();
    }
}

TEST_F(DrawTest, VertexPositionsReachTheProgramBitForBit) {
    // One quad per pixel column block, its z holding bit patterns a float conversion would
    // change: denormals, negative zero, NaNs with payloads, infinity.
    const uint32_t bits[] = {0x00000000u, 0x00000001u, 0x007FFFFFu, 0x80000000u,
                             0x7FC00001u, 0xFFFFFFFFu, 0x7F800000u, 0x12345678u};
    const int n = int(std::size(bits));
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    for (int i = 0; i < n; ++i) {
        const float x0 = -1.0f + 2.0f * i / n, x1 = -1.0f + 2.0f * (i + 1) / n;
        float z;
        std::memcpy(&z, &bits[i], 4);
        const uint32_t v = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {{x0, -1, z}, {x1, -1, z}, {x0, 1, z}, {x1, 1, z}});
        indices.insert(indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
    }
    auto mesh = Object::Create<Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(indices);
    auto shader = Object::Create<Shader>(&TestShaders::TestBits(), "TestBits", BlendMode::Opaque);
    RenderParams params(Object::Create<Material>(shader));
    params.worldBounds = Bounds({0, 0, 10}, {100, 100, 100});
    DrawQueue::RenderMeshInstanced(params, mesh, 0, 1);
    const std::vector<uint8_t> pixels = RenderAndRead();
    for (int i = 0; i < n; ++i) {
        const uint32_t x = uint32_t((i + 0.5f) * k_width / n);
        const Pixel p = At(pixels, x, k_height / 2);
        const uint32_t got = p.r | (p.g << 8) | (uint32_t(p.b) << 16) | (uint32_t(p.a) << 24);
        EXPECT_EQ(got, bits[i]) << std::hex << "quad " << i;
    }
}

TEST_F(DrawTest, DrawWhoseBoundsAreOutsideTheFrustumIsCulled) {
    // The quad itself covers the view; only its declared bounds move.
    struct Case { const char* name; Bounds bounds; bool drawn; };
    const Case cases[] = {
        {"in view", Bounds({0, 0, 10}, {1, 1, 1}), true},
        {"straddling the left plane", Bounds({-9, 0, 10}, {4, 1, 1}), true},
        {"left of the view", Bounds({-50, 0, 10}, {1, 1, 1}), false},
        {"above the view", Bounds({0, 50, 10}, {1, 1, 1}), false},
        {"behind the camera", Bounds({0, 0, -5}, {1, 1, 1}), false},
        {"beyond the far plane", Bounds({0, 0, 2000}, {1, 1, 1}), false},
    };
    for (const Case& c : cases) {
        RenderParams params(ColorMaterial({1, 0, 0, 1}));
        params.worldBounds = c.bounds;
        params.matProps.SetMatrix(k_matrixM, Matrix4x4::TRS({0, 0, 10}, Quaternion::Identity(), {20, 20, 1}));
        DrawQueue::RenderMeshInstanced(params, quad, 0, 1);
        EXPECT_EQ(CameraRenderLoop::VisibleDraws(*camera).size(), c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(Centre(RenderAndRead()), c.drawn ? k_red : k_background) << c.name;
        DrawQueue::Clear();
    }
}

TEST_F(DrawTest, CameraWithoutTargetDrawsNothingAndKeepsOthersTargets) {
    camera->TargetTexture = RenderTarget();
    Submit(ColorMaterial({1, 0, 0, 1}), {0, 0, 10}, 20.0f);
    CameraRenderLoop::Render(*camera);
    EXPECT_EQ(Centre(target.ReadPixels()), (Pixel{0, 0, 0, 0})) << "never drawn into";

    // The default target serves cameras without their own.
    CameraRenderLoop::SetDefaultTarget(target);
    CameraRenderLoop::Render(*camera);
    CameraRenderLoop::SetDefaultTarget(RenderTarget());
    EXPECT_EQ(Centre(target.ReadPixels()), k_red);

    // Nothing to clear: the image stays as it was.
    camera->TargetTexture = target;
    camera->ClearFlags = Camera::ClearMode::Nothing;
    DrawQueue::Clear();
    EXPECT_EQ(Centre(RenderAndRead()), k_red);
}

TEST_F(DrawTest, ProgramWithoutTheVariantOrBufferFails) {
    // A copy of the program without its HALF variant.
    static GraphicsProgramSource partial = TestShaders::TestColor();
    std::erase_if(partial.variants, [](const GraphicsProgramVariant& v) { return v.keywordMask != 0; });
    auto shader = Object::Create<Shader>(&partial, "partial", BlendMode::Opaque);
    auto material = Object::Create<Material>(shader);
    material->EnableKeyword("HALF");
    RenderParams params(material);
    params.worldBounds = Bounds({0, 0, 10}, {1, 1, 1});
    DrawQueue::RenderMeshInstanced(params, quad, 0, 1);
    try {
        CameraRenderLoop::Render(*camera);
        FAIL() << "drew without the variant";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Graphics::DrawMeshes(): program 'TestColor' has no variant for keywords HALF");
    }

    EXPECT_THROW(RenderTexture(0, 16), std::invalid_argument);
    RenderTexture disposed(4, 4, "gone");
    disposed.Dispose();
    EXPECT_FALSE(disposed.IsValid());
    EXPECT_THROW(disposed.ReadPixels(), std::logic_error);
}

} // namespace
