/*
 * Draws whole frames of splats and judges the pixels read back: sorting for each camera, drawing
 * with and without a render pipeline, progressive upload, the packed layout, and a menu over the
 * splats. A test gives the shared renderer an asset, makes cameras that each draw into a texture
 * of their own, runs Frame, and reads the image through Pixels. Frame steps the world, which sets
 * off the drawing, so assets, cameras and settings must be in place before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Apps/Viewer/DefaultScene.h"
#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/Pipeline/RenderPipeline.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Pipeline/OrvexPipelineFeature.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Support/TestFolder.h"

using namespace Engine;
using namespace Orvex;

namespace {

constexpr uint32_t k_width = 96, k_height = 64;
constexpr double k_shC0 = 0.28209479177387814;

// Whole frames of the world, as the app runs them: the renderer's per-frame step, then every
// camera drawing through CameraRenderLoop.
class SceneDrawTest : public ::testing::Test {
protected:
    SceneDrawTest() {
        RegisterBuiltInSettings();
        hook = CameraRenderLoop::Install(world);
        // The queue is reached through static calls and outlives a test, so it is cleared at both
        // ends to keep one test's draws out of the next.
        DrawQueue::Clear();
        Ref<SceneObject> object = SceneObject::Create("splats");
        renderer = object->AddComponent<OrvexRenderer>().Get();
    }
    ~SceneDrawTest() override {
        // An installed pipeline is shared in the same way; left in place, it would change how the
        // next test's cameras draw. This body runs before the members are destroyed, so the
        // textures are disposed of while the world still exists.
        RenderPipeline::Uninstall();
        DrawQueue::Clear();
        for (RenderTexture& t : targets)
            t.Dispose();
    }

    // Each call adds one target and one camera, so equal indices in the two lists belong together,
    // and Pixels relies on that. lookAt must differ from position, because their difference is the
    // viewing direction.
    Camera* MakeCamera(const char* name, Vector3 position, Vector3 lookAt, uint32_t width = k_width,
                       uint32_t height = k_height) {
        targets.emplace_back(width, height, name);
        Ref<SceneObject> object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetRotation(Quaternion::LookRotation(lookAt - position));
        Camera* camera = object->AddComponent<Camera>().Get();
        camera->TargetTexture = targets.back();
        camera->BackgroundColor = Color(0, 0, 0, 1);
        cameras.push_back(camera);
        return camera;
    }

    void Frame() { world.Step(1.0 / 60); }

    // Compares by address, so it takes only cameras made by MakeCamera. Any other camera records a
    // test failure and gives an empty image.
    std::vector<uint8_t> Pixels(const Camera& camera) const {
        for (size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i] == &camera)
                return targets[i].ReadPixels();
        ADD_FAILURE() << "no target for the camera";
        return {};
    }
    // Pixels are four bytes each, in rows from the top, and alpha is left out. width must be that
    // of the image read: in a 96-wide image, pixel (2, 1) starts at byte (96 + 2) * 4 = 392.
    static std::array<int, 3> At(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
        const size_t i = (size_t(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // Splats with base colours, opaque, round, unrotated.
    struct Splat {
        Vector3 position;
        float size;
        Vector3 color;
    };
    // Needs at least one splat, since the first one seeds the bounds.
    static Ref<OrvexAssetUncompressed> MakeAsset(const std::vector<Splat>& splats) {
        auto asset = Object::Create<OrvexAssetUncompressed>();
        asset->SplatCount = uint32_t(splats.size());
        asset->SHBands = 0;
        asset->Allocate();
        // Starts as a point at the first splat, so that the origin is not drawn into the box when
        // no splat lies there. The bounds take in the centres only, not the sizes.
        asset->Bounds = Bounds(splats[0].position, {});
        for (size_t i = 0; i < splats.size(); ++i) {
            const Splat& s = splats[i];
            asset->Positions[i] = s.position;
            asset->Scales[i] = {s.size, s.size, s.size};
            // The identity rotation, with the scalar part first.
            asset->Rotations[i] = {1, 0, 0, 0};
            // Turns a colour into the coefficient of the constant spherical-harmonics term, whose
            // factor is 1 / (2 * sqrt(pi)). A channel of 1 becomes 0.5 / 0.2821 = 1.77, 0 becomes
            // -1.77 and mid-grey becomes 0.
            const Vector3 dc = (s.color - Vector3(0.5f, 0.5f, 0.5f)) / float(k_shC0);
            asset->Colors[i] = {dc.x, dc.y, dc.z, 1.0f};
            asset->Bounds.Encapsulate(s.position);
        }
        return asset;
    }

    World world;
    int hook = 0;
    OrvexRenderer* renderer = nullptr;
    std::vector<RenderTexture> targets;
    std::vector<Camera*> cameras;  // the camera drawing into each target
};

// Peak signal-to-noise ratio in decibels over the colour channels; b must be at least as long as
// a, and a must not be empty. A mean squared error of 65.025 gives 10 * log10(1000) = 30 dB.
// Identical images would divide by zero, so they get 99.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Alpha is skipped: bytes that agree in both images would only raise the score.
        if (i % 4 == 3)
            continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++n;
    }
    const double mse = sum / double(n);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(SceneDrawTest, TheNearSplatHidesTheFarOneFromEitherSide) {
    // Red at z = -0.5, blue at z = 0.5, overlapping on the screen; the sorter must put the
    // nearer one last whichever side the camera is on.
    renderer->OrvexAsset = MakeAsset({{{0, 0, -0.5f}, 0.3f, {1, 0, 0}}, {{0, 0, 0.5f}, 0.3f, {0, 0, 1}}});
    // Both cameras look along the z axis, so both splat centres fall on the middle pixel and the
    // drawing order alone decides its colour.
    Camera* front = MakeCamera("front", {0, 0, -5}, {0, 0, 0});
    Camera* back = MakeCamera("back", {0, 0, 5}, {0, 0, 0});
    Frame();
    // Both cameras in one frame, each with its own sort.
    const auto seenFront = At(Pixels(*front), k_width, k_width / 2, k_height / 2);
    const auto seenBack = At(Pixels(*back), k_width, k_width / 2, k_height / 2);
    EXPECT_GT(seenFront[0], 200);
    EXPECT_LT(seenFront[2], 40) << "from the front the red splat is nearer";
    EXPECT_GT(seenBack[2], 200);
    EXPECT_LT(seenBack[0], 40) << "from behind the blue splat is nearer";
}

TEST_F(SceneDrawTest, BothCameraRoadsGiveTheSameImage) {
    std::vector<Splat> splats;
    // Neighbours are 0.1 apart in x with a size of 0.12, and they lie at five depths in differing
    // colours. The image therefore depends on the blending order, and a different sort on one road
    // would show.
    for (int i = 0; i < 40; ++i)
        splats.push_back({{-2.0f + 0.1f * i, 0.05f * float(i % 7) - 0.2f, 0.3f * float(i % 5)}, 0.12f,
                          {float(i % 3) * 0.45f, float(i % 4) * 0.3f, 0.9f - 0.02f * i}});
    renderer->OrvexAsset = MakeAsset(splats);
    Camera* camera = MakeCamera("camera", {0.3f, 0.4f, -4}, {0, 0, 0.5f});
    Frame();
    const std::vector<uint8_t> plain = Pixels(*camera);

    RenderPipeline::Install(RenderPipelineAsset{{std::make_shared<OrvexPipelineFeature>()}});
    // Clear the target so the image below can only come from the pipeline's frame.
    targets.back().Dispose();
    targets.back() = RenderTexture(k_width, k_height, "camera");
    // The camera needs the new texture as well, because the old one is disposed of. Keeping it at
    // the same index lets Pixels go on finding it.
    camera->TargetTexture = targets.back();
    Frame();
    const std::vector<uint8_t> piped = Pixels(*camera);

    // Two black images would be equal too, so the scene must first be shown to light some pixels.
    int lit = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
        lit += plain[i] + plain[i + 1] + plain[i + 2] > 30;
    EXPECT_GT(lit, 100) << "the scene is on screen";
    // No tolerance: both roads must agree in every byte, alpha included.
    EXPECT_EQ(piped, plain);
}

TEST_F(SceneDrawTest, EachFrameOfAProgressiveUploadDrawsTheUploadedPrefix) {
    // One splat per cell of a 10 x 3 grid; 8 per batch.
    OrvexSettings::Instance()->UploadBatchSize = 8;
    std::vector<Splat> splats;
    for (int i = 0; i < 30; ++i)
        splats.push_back({{-2.25f + 0.5f * float(i % 10), 0.5f - 0.5f * float(i / 10), 0}, 0.06f, {1, 1, 1}});
    renderer->OrvexAsset = MakeAsset(splats);
    renderer->AsyncUpload = true;
    Camera* camera = MakeCamera("camera", {0, 0, -5}, {0, 0, 0}, 160, 96);
    // The pixel on which a splat's centre falls. Normalised x and y run from -1 to 1 with y up,
    // while image rows run down, hence the flipped sign: (0, 0) gives pixel (80, 48).
    auto cellOf = [&](const Splat& s) {
        const Vector3 ndc = (camera->ProjectionMatrix() * camera->WorldToCameraMatrix()).MultiplyPoint(s.position);
        return std::array<uint32_t, 2>{uint32_t((ndc.x * 0.5f + 0.5f) * 160), uint32_t((0.5f - ndc.y * 0.5f) * 96)};
    };
    for (uint32_t frame = 1; frame <= 5; ++frame) {
        Frame();
        // The counts are 8, 16, 24, 30 and 30: the fourth batch is cut short at the end, and the
        // fifth frame shows that the count stays there.
        const uint32_t uploaded = std::min(30u, 8u * frame);
        ASSERT_EQ(renderer->SplatCount(), uploaded);
        const std::vector<uint8_t> pixels = Pixels(*camera);
        for (uint32_t i = 0; i < 30; ++i) {
            const auto [x, y] = cellOf(splats[i]);
            // Centres are 0.5 apart with a size of 0.06, so a neighbour does not light this pixel.
            // The comparison works both ways: uploaded splats must show and the rest must stay
            // dark.
            EXPECT_EQ(At(pixels, 160, x, y)[1] > 128, i < uploaded) << "frame " << frame << ", splat " << i;
        }
    }
}

TEST_F(SceneDrawTest, ThePackedLayoutDrawsNearlyTheSameImage) {
    const TestFolder folder;
    const std::string defaultScene = (folder / "default_scene.ply").string();
    DefaultScene::WritePly(defaultScene);
    struct Case {
        const char* name;
        std::string path;
        // The lowest score accepted. 35 dB is a mean squared error of about 20.6, or roughly 4.5
        // levels of 255 per channel.
        double minPsnr;
    };
    const Case cases[] = {
        {"default_scene", defaultScene, 35.0},
        {"train_1000", std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply", 35.0},
    };
    // The viewer's placement: the scene at (0, 0.5, 3) turned 180 degrees about z and mirrored
    // in x (a negative determinant), seen from eye height.
    renderer->GetSceneObject().GetTransform().SetPosition({0, 0.5f, 3});
    renderer->GetSceneObject().GetTransform().SetEulerAngles({0, 0, 180});
    renderer->GetSceneObject().GetTransform().SetLocalScale({-1, 1, 1});
    Camera* camera = MakeCamera("camera", {0, 1.6f, -1}, {0, 0.5f, 3}, 320, 240);
    for (const Case& c : cases) {
        std::vector<uint8_t> images[2];
        // Layout 0 is the uncompressed reference and layout 1 the packed one; camera, placement
        // and source file stay the same, so any difference comes from the layout.
        for (int layout = 0; layout < 2; ++layout) {
            Ref<OrvexAsset> asset;
            if (layout == 0)
                asset = Object::Create<OrvexAssetUncompressed>();
            else
                asset = Object::Create<OrvexAssetSpark>();
            asset->LoadFromPly(c.path);
            renderer->OrvexAsset = asset;
            Frame();
            ASSERT_TRUE(renderer->Valid()) << c.name;
            images[layout] = Pixels(*camera);
            PngFile::Write(folder / (std::string(c.name) + "_" + std::to_string(layout) + ".png"), 320, 240,
                           images[layout]);
            // The renderer lets go of the asset before it is destroyed, so that it is not left
            // holding a dead one until the next layout is assigned.
            renderer->OrvexAsset = Ref<OrvexAsset>();
            Object::DestroyImmediate(asset.Get());
        }
        int lit = 0;
        // Guards the score below: two nearly black images would reach a high PSNR without showing
        // anything.
        for (size_t i = 0; i < images[0].size(); i += 4)
            lit += images[0][i] + images[0][i + 1] + images[0][i + 2] > 30;
        EXPECT_GT(lit, 2000) << c.name << ": the scene fills part of the view";
        const double psnr = Psnr(images[0], images[1]);
        std::printf("%s: packed against uncompressed layout, PSNR %.2f dB\n", c.name, psnr);
        EXPECT_GE(psnr, c.minPsnr) << c.name;
    }
}

TEST_F(SceneDrawTest, TheMenuCoversTheSplatsBehindIt) {
    // White splats on a 15 x 9 grid at z = 0, seen from 5 m; the menu 2 m from the camera.
    std::vector<Splat> splats;
    // i % 15 is the column and i / 15, in whole numbers, the row. Centres run from -3.5 to 3.5 in
    // x and from -2 to 2 in y, well past the menu's edges on the screen.
    for (int i = 0; i < 15 * 9; ++i)
        splats.push_back({{-3.5f + 0.5f * float(i % 15), -2.0f + 0.5f * float(i / 15), 0}, 0.15f, {1, 1, 1}});
    renderer->OrvexAsset = MakeAsset(splats);
    constexpr uint32_t w = 192, h = 128;
    Camera* camera = MakeCamera("camera", {0, 0, -5}, {0, 0, 0}, w, h);

    // One UI unit is one pixel: canvas point (x, y) is pixel (96 + x, 64 - y).
    Ref<SceneObject> menu = SceneObject::Create("menu");
    menu->GetTransform().SetPosition({0, 0, -3});
    // With a vertical field of view of 60 degrees, the view is 2 * 2 * tan(30°) = 2.31 m high at
    // the menu's distance of 2 m. Over 128 rows that is about 0.018 m per pixel. Another field of
    // view or distance would shift every pixel position used below.
    menu->AddComponent<Canvas>()->metresPerUnit = 2 * 2 * std::tan(30.0f * 3.14159265f / 180) / float(h);
    // Anchors and pivot keep their defaults, which make anchoredPosition the rectangle's centre,
    // counted from the middle of the menu.
    auto add = [&](const char* name, Vector2 centre, Vector2 size) -> SceneObject& {
        Ref<SceneObject> object = SceneObject::Create(name, &menu->GetTransform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchoredPosition = centre;
        rect.sizeDelta = size;
        return *object;
    };
    RectTransform::Of(*menu).sizeDelta = {120, 80};
    menu->AddComponent<Image>()->color = {0.1f, 0.1f, 0.1f, 1};
    Button& button = *add("button", {-30, 22}, {50, 20}).AddComponent<Button>();
    ColorBlock colors;
    colors.normalColor = {1, 0, 0, 1};
    button.SetColors(colors);
    Text& label = *add("label", {30, 22}, {50, 20}).AddComponent<Text>();
    label.SetText("Menu");
    label.SetColor(Color::White());
    label.SetAlignment(TextAlignment::Center);
    InputField& field = *add("field", {0, -2}, {100, 20}).AddComponent<InputField>();
    // The same block is used again with another colour; the button must stay red, which the pixel
    // check below confirms.
    colors.normalColor = {0, 0, 0.6f, 1};
    field.SetColors(colors);
    field.SetText(u"https://");
    InputFieldStyle style;
    // Yellow keeps the field's text apart from the white label: litIn asks for blue above 100, the
    // count of yellow pixels for blue below 80.
    style.textColor = {1, 1, 0, 1};
    field.SetStyle(style);
    Ref<Texture2D> green = Object::Create<Texture2D>(1, 1);
    green->SetPixels(1, 1, {0, 255, 0, 255});
    add("thumbnail", {0, -26}, {24, 24}).AddComponent<RawImage>()->AdoptTexture(green);

    // x from -96 to 95 and y from -63 to 64 cover the image.
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return At(p, w, uint32_t(96 + x), uint32_t(64 - y)); };
    // Counts pixels with all three channels above 100, both ends of each range included. White
    // splats and label ink count; the dark panel and pure red, green, blue or yellow do not.
    auto litIn = [&](const std::vector<uint8_t>& p, int x0, int x1, int y0, int y1) {
        int lit = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const auto c = at(p, x, y);
                lit += c[0] > 100 && c[1] > 100 && c[2] > 100;
            }
        return lit;
    };

    // The first frame is drawn without the menu, as the reference for what lies behind and around
    // it.
    menu->SetActive(false);
    Frame();
    const std::vector<uint8_t> bare = Pixels(*camera);
    // The panel of 120 x 80 covers x from -60 to 59 and y from -39 to 40. The upper y is 40
    // because row 64 - 40 = 24 is its first.
    ASSERT_GT(litIn(bare, -60, 59, -39, 40), 1000) << "splats fill the place of the menu";

    menu->SetActive(true);
    Frame();
    const std::vector<uint8_t> shown = Pixels(*camera);
    // Where the panel alone is, it is the panel's colour, whatever splat lay there.
    for (const auto& [x, y] : {std::pair{-58, 38}, {58, -38}, {-58, -38}, {0, 36}, {-55, -25}, {50, -30}})
        EXPECT_EQ(at(shown, x, y), (std::array<int, 3>{26, 26, 26})) << x << ", " << y;
    EXPECT_EQ(at(shown, -30, 22), (std::array<int, 3>{255, 0, 0})) << "the button";
    // The blue of 0.6 comes out as 0.6 * 255 = 153. Exact equality also shows that nothing behind
    // the field is blended in.
    EXPECT_EQ(at(shown, 45, -2), (std::array<int, 3>{0, 0, 153})) << "the field";
    EXPECT_EQ(at(shown, 0, -26), (std::array<int, 3>{0, 255, 0})) << "the thumbnail";
    EXPECT_GT(litIn(shown, 5, 55, 12, 32), 20) << "the label's ink";
    int yellow = 0;
    // These ranges are the field's own rectangle: centre (0, -2), 100 wide and 20 high.
    for (int y = -12; y <= 8; ++y)
        for (int x = -50; x <= 50; ++x) {
            const auto c = at(shown, x, y);
            yellow += c[0] > 150 && c[1] > 150 && c[2] < 80;
        }
    EXPECT_GT(yellow, 15) << "the field's text";
    // The label's ink and the field's text are the only light inside the menu.
    EXPECT_LT(litIn(shown, -60, 59, -39, 40), litIn(shown, 5, 55, 12, 32) + 1);
    // Around the menu the splats still show (their blending order may differ a little).
    EXPECT_NEAR(litIn(shown, -96, -70, -63, 64), litIn(bare, -96, -70, -63, 64), 20);
    // Without splats in this strip, the comparison above would hold for two empty images.
    EXPECT_GT(litIn(bare, -96, -70, -63, 64), 500);
}

} // namespace
