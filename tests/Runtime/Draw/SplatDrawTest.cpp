/*
 * Renders small splat scenes through the real draw path and checks the pixels against values
 * worked out on the CPU. A test fills an asset, draws it into the fixture's texture and gets the
 * pixels back; the expected image then comes from the same splats, the same draw arguments and the
 * same camera matrices. The draw has to run before the expected image is computed, because
 * rendering sets the aspect that the projection uses. The colour tests build no image: they
 * compare the centre pixel with a sum of spherical harmonics.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "Runtime/Settings/OrvexMaterial.h"
#include "Support/TestFolder.h"

using namespace Engine;
using namespace Orvex;

namespace {

// Both sizes are even, so the view axis meets a pixel corner. The centre pixel read by the colour
// tests lies half a pixel off the axis each way, which is little beside the wide splats drawn
// there.
constexpr uint32_t k_width = 96, k_height = 64;
// Value of the constant band-0 spherical harmonic, 1 / (2 sqrt(pi)).
constexpr double k_shC0 = 0.28209479177387814;

// Holds values in the form the asset stores them: linear scale and opacity in 0..1, not the
// logarithm and logit found in a PLY record.
struct Splat {
    Vector3 position;
    Vector3 scale{0.1f, 0.1f, 0.1f};
    Vector4 rotation{1, 0, 0, 0}; // w, x, y, z, as in the file
    Vector3 dc;                   // colour = 0.5 + C0 * dc
    float opacity = 1.0f;
};

// dc that gives the colour c at band 0.
Vector3 Dc(Vector3 c) { return (c - Vector3(0.5f, 0.5f, 0.5f)) / float(k_shC0); }

// One set of arguments goes to both Draw and Reference, so the two sides describe the same
// picture. The defaults draw every splat once, in index order and untransformed.
struct DrawArgs {
    std::vector<uint32_t> order; // empty: 0, 1, 2, ...
    int splatCount = -1;          // -1: all
    // Reference does not read this and evaluates band 0 alone, so a test that raises the degree
    // needs its own expected colour.
    int shDegree = 0;
    float brightness = 1.0f;
    bool gammaToLinear = false;
    float scaleFactor = 1.0f;
    Matrix4x4 model = Matrix4x4::Identity();
};

// Lets one entry of a case table change a few fields inside an expression and keep the defaults
// for the others.
template <class F>
DrawArgs Args(F set) {
    DrawArgs a;
    set(a);
    return a;
}

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 Mul(const Mat3& a, const Mat3& b) {
    // Has to start at zero, since the loop accumulates into it.
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}
Mat3 Transposed(const Mat3& a) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[j][i];
    return r;
}

// Draws splats through the embedded draw program the way the renderer does, into a 96 x 64
// texture seen by a camera at (0, 0, -5) looking along +Z; compares with a CPU evaluation of
// the same Gaussians.
class SplatDrawTest : public ::testing::Test {
protected:
    SplatDrawTest() {
        // Draw takes its materials and mesh from OrvexSettings::Instance(), so the settings are
        // registered before any test body runs.
        RegisterBuiltInSettings();
        target = RenderTexture(k_width, k_height, "splats");
        Ref<SceneObject> object = SceneObject::Create("camera");
        object->GetTransform().SetPosition({0, 0, -5});
        camera = object->AddComponent<Camera>().Get();
        camera->TargetTexture = target;
        // Black to agree with Reference, whose image starts at zero.
        camera->BackgroundColor = Color(0, 0, 0, 1);
    }
    ~SplatDrawTest() override {
        // Draw empties the queue itself; this covers a test that was left by an exception before
        // it got there.
        DrawQueue::Clear();
        target.Dispose();
    }

    // The count and the bands are set before Allocate, because the arrays filled below get their
    // sizes from them. Colors takes the raw dc coefficients, not the colour they stand for.
    Ref<OrvexAssetUncompressed> MakeAsset(const std::vector<Splat>& splats, uint8_t shBands = 0) {
        auto asset = Object::Create<OrvexAssetUncompressed>();
        asset->SplatCount = uint32_t(splats.size());
        asset->SHBands = shBands;
        asset->Allocate();
        for (size_t i = 0; i < splats.size(); ++i) {
            const Splat& s = splats[i];
            asset->Positions[i] = s.position;
            asset->Scales[i] = s.scale;
            asset->Rotations[i] = s.rotation;
            asset->Colors[i] = {s.dc.x, s.dc.y, s.dc.z, s.opacity};
        }
        // With every higher band at zero the colour is the same from all directions, until a test
        // writes its own coefficients.
        for (size_t j = 0; j < asset->SHs.size(); ++j)
            asset->SHs[j] = {0, 0, 0};
        return asset;
    }

    // The renderer's draw: the asset's buffers, an order buffer and the draw parameters.
    std::vector<uint8_t> Draw(OrvexAssetUncompressed& asset, const DrawArgs& args) {
        OrvexSettings& settings = *OrvexSettings::Instance();
        std::shared_ptr<OrvexResource> resource = asset.CreateResource();
        asset.UploadData(*resource);
        std::vector<uint32_t> order = args.order;
        for (uint32_t i = uint32_t(order.size()); order.empty() && i < asset.SplatCount; ++i)
            order.push_back(i);
        // Tops the order up to one entry per splat. With 3 splats and no order given, the loop
        // above stops after pushing 0, because the order is then no longer empty, and this one
        // adds 1 and 2.
        for (uint32_t i = uint32_t(order.size()); i < asset.SplatCount; ++i)
            order.push_back(i);
        GraphicsBuffer orderBuffer(GraphicsBuffer::Target::Append, asset.SplatCount, 4, "order");
        orderBuffer.SetData(order);
        // May be smaller than the asset's count; the order buffer still holds an entry for every
        // splat.
        const int count = args.splatCount < 0 ? int(asset.SplatCount) : args.splatCount;

        // The material is chosen by the bands the asset holds, while _SHDegree is set separately
        // below. The two can therefore differ in either direction, which the colour test uses.
        RenderParams params(settings.Materials[0]->Materials()[asset.SHBands][0]);
        asset.SetupMaterialPropertyBlock(params.matProps, *resource);
        params.matProps.SetBuffer(ShaderParams::PropertyToID("_OrderBuffer"), orderBuffer);
        params.matProps.SetInt(ShaderParams::PropertyToID("_SplatCount"), count);
        params.matProps.SetInt(ShaderParams::PropertyToID("_SplatInstanceSize"), int(settings.SplatInstanceSize));
        params.matProps.SetInt(ShaderParams::PropertyToID("_SHDegree"), args.shDegree);
        params.matProps.SetInt(ShaderParams::PropertyToID("_GammaToLinear"), args.gammaToLinear ? 1 : 0);
        params.matProps.SetFloat(ShaderParams::PropertyToID("_Brightness"), args.brightness);
        params.matProps.SetFloat(ShaderParams::PropertyToID("_ScaleFactor"), args.scaleFactor);
        params.matProps.SetMatrix(ShaderParams::PropertyToID("_MATRIX_M"), args.model);
        // Large enough to enclose every splat the tests place, so the bounds give no reason to
        // leave the draw out.
        params.worldBounds = Bounds({0, 0, 0}, {100, 100, 100});
        // Rounded up so that a partly filled last instance is still drawn. If an instance held 128
        // splats, 300 would need ceil(2.34) = 3 instances.
        const int instances = int(std::ceil(float(count) / float(settings.SplatInstanceSize)));
        DrawQueue::RenderMeshInstanced(params, settings.Mesh(), 0, instances);
        CameraRenderLoop::Render(*camera);
        // The queued draw refers to the buffers, so they are released only after the render has
        // used them and the queue is empty.
        DrawQueue::Clear();
        resource->Dispose();
        orderBuffer.Dispose();
        return target.ReadPixels();
    }

    // Where a world point lands, in pixels with y up.
    std::array<double, 2> PixelOf(Vector3 world) const {
        // Maps -1..1 to the pixel range: ndc (0, 0) gives (48, 32), and ndc.x = 0.5 gives 0.75 *
        // 96 = 72.
        const Vector3 ndc = (camera->ProjectionMatrix() * camera->WorldToCameraMatrix()).MultiplyPoint(world);
        return {(ndc.x * 0.5 + 0.5) * k_width, (ndc.y * 0.5 + 0.5) * k_height};
    }

    // The image a straightforward evaluation of the Gaussians gives: each splat's covariance
    // carried to the screen through the numerical derivative of the projection at its centre,
    // plus 0.3 pixel variance, composited "over" in slot order. RGB in 0..1, rows from the top.
    std::vector<double> Reference(const std::vector<Splat>& splats, const DrawArgs& args) const {
        std::vector<double> image(size_t(k_width) * k_height * 3, 0.0);
        const int count = args.splatCount < 0 ? int(splats.size()) : args.splatCount;
        for (int slot = 0; slot < count; ++slot) {
            // A given order must have at least `count` entries, since it is indexed by slot
            // without padding here.
            const Splat& s = splats[args.order.empty() ? slot : args.order[slot]];
            const Vector3 world = args.model.MultiplyPoint3x4(s.position);
            // The camera looks along its own -Z, so points in front have negative z. A centre at
            // world z = -8 seen from z = -5 has view z = +3 and is skipped. The centre alone
            // decides, even for a splat that reaches across the near plane.
            if (camera->WorldToCameraMatrix().MultiplyPoint3x4(world).z > -camera->NearClipPlane)
                continue;
            // The Vector4 holds w first, so its x member is the quaternion's w. The matrix below
            // is a pure rotation only if the quaternion has unit length.
            const double w = s.rotation.x, x = s.rotation.y, y = s.rotation.z, z = s.rotation.w;
            const Mat3 r{{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
            Mat3 scale{};
            for (int i = 0; i < 3; ++i)
                scale[i][i] = s.scale[i] * args.scaleFactor;
            Mat3 model{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    model[i][j] = args.model(i, j);
            // With A = M R S the covariance is A times its transpose. That holds for a mirroring
            // model too, since the product stays symmetric and never turns negative. The model's
            // translation enters through the mean alone.
            const Mat3 a = Mul(model, Mul(r, scale));
            const Mat3 sigma = Mul(a, Transposed(a));

            const std::array<double, 2> mean = PixelOf(world);
            // Pixels moved per world unit along each axis, taken as a central difference over 2h.
            // Row 0 is screen x and row 1 is screen y.
            double jac[2][3];
            for (int k = 0; k < 3; ++k) {
                const float h = 1e-3f;
                Vector3 plus = world, minus = world;
                plus[k] += h;
                minus[k] -= h;
                const auto p = PixelOf(plus), m = PixelOf(minus);
                jac[0][k] = (p[0] - m[0]) / (2 * h);
                jac[1][k] = (p[1] - m[1]) / (2 * h);
            }
            // J sigma J^T, the covariance in square pixels.
            double cov[2][2] = {};
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    for (int k = 0; k < 3; ++k)
                        for (int l = 0; l < 3; ++l)
                            cov[i][j] += jac[i][k] * sigma[k][l] * jac[j][l];
            // Besides widening the splat, this keeps the determinant above zero: a splat that
            // projects to a single point still has 0.3 * 0.3 = 0.09.
            cov[0][0] += 0.3;
            cov[1][1] += 0.3;
            const double det = cov[0][0] * cov[1][1] - cov[0][1] * cov[1][0];
            const double inv[2][2] = {{cov[1][1] / det, -cov[0][1] / det}, {-cov[1][0] / det, cov[0][0] / det}};

            double rgb[3];
            for (int c = 0; c < 3; ++c) {
                // Clamped below before brightness, and brightness comes before the sRGB decoding,
                // so the order matters. A channel of 0.1 at brightness 0.7 becomes 0.07, then
                // ((0.07 + 0.055) / 1.055)^2.4, about 0.006.
                rgb[c] = std::max(0.5 + k_shC0 * s.dc[c], 0.0) * args.brightness;
                if (args.gammaToLinear)
                    rgb[c] = rgb[c] <= 0.04045 ? rgb[c] / 12.92 : std::pow((rgb[c] + 0.055) / 1.055, 2.4);
            }
            for (uint32_t row = 0; row < k_height; ++row)
                for (uint32_t col = 0; col < k_width; ++col) {
                    // Samples at pixel centres. Rows count from the top while the mean has y up,
                    // so row 0 is y = 63.5 and row 63 is y = 0.5.
                    const double dx = col + 0.5 - mean[0], dy = (k_height - row - 0.5) - mean[1];
                    const double power = -0.5 * (inv[0][0] * dx * dx + 2 * inv[0][1] * dx * dy + inv[1][1] * dy * dy);
                    const double alpha = s.opacity * std::exp(power);
                    // A contribution weaker than one 8-bit step is left out.
                    if (alpha < 1.0 / 255.0)
                        continue;
                    double* px = &image[(size_t(row) * k_width + col) * 3];
                    for (int c = 0; c < 3; ++c)
                        px[c] = rgb[c] * alpha + px[c] * (1 - alpha);
                }
        }
        return image;
    }

    // Every pixel within `tolerance` of the reference; both images stay in the test's folder
    // on failure.
    void ExpectMatches(const std::vector<uint8_t>& pixels, const std::vector<double>& reference, const std::string& name) {
        int worst = 0, bad = 0;
        // Filled with 255 so that the written image is opaque; the loop sets the three colour
        // channels and alpha is not compared.
        std::vector<uint8_t> expected(pixels.size(), 255);
        for (size_t i = 0; i < size_t(k_width) * k_height; ++i)
            for (int c = 0; c < 3; ++c) {
                const int want = int(std::lround(std::clamp(reference[i * 3 + c], 0.0, 1.0) * 255));
                expected[i * 4 + c] = uint8_t(want);
                const int diff = std::abs(int(pixels[i * 4 + c]) - want);
                worst = std::max(worst, diff);
                // Counts channels, not pixels, so one wrong pixel can add up to 3.
                bad += diff > k_tolerance;
            }
        if (bad > 0) {
            PngFile::Write(folder / (name + ".png"), k_width, k_height, pixels);
            PngFile::Write(folder / (name + "_expected.png"), k_width, k_height, expected);
        }
        EXPECT_EQ(bad, 0) << name << ": worst difference " << worst << " of 255 (images in " << folder.Path().string()
                          << ")";
    }

    // In steps of 255; leaves room for 8-bit rounding and for the numerical derivative in the
    // reference.
    static constexpr int k_tolerance = 4;

    TestFolder folder;
    // As a member it is constructed before the constructor body creates the camera's scene object.
    World world;
    RenderTexture target;
    Camera* camera = nullptr;
};

Vector4 AboutZ(float degrees) {
    // Half the angle in radians, hence 360 and not 180. For 30 degrees this is 0.2618, giving w =
    // 0.966 and z = 0.259.
    const float h = degrees * 3.14159265f / 360.0f;
    return {std::cos(h), 0, 0, std::sin(h)};
}

TEST_F(SplatDrawTest, SplatsMatchTheGaussiansTheyStandFor) {
    const Splat red{{-1.5f, 0.8f, 0}, {0.15f, 0.15f, 0.15f}, {1, 0, 0, 0}, Dc({1, 0.1f, 0.1f}), 1.0f};
    const Splat green{{1.2f, -0.6f, 1}, {0.1f, 0.2f, 0.1f}, {1, 0, 0, 0}, Dc({0.1f, 0.9f, 0.2f}), 0.8f};
    const Splat wide{{0, 0, 0}, {0.8f, 0.08f, 0.08f}, AboutZ(30), Dc({0.9f, 0.8f, 0.2f}), 0.9f};
    // 4 units from the camera, against 7 for farRed; the two overlap on screen, so the drawing
    // order shows in the blend.
    const Splat nearBlue{{0.1f, 0.1f, -1}, {0.3f, 0.3f, 0.3f}, {1, 0, 0, 0}, Dc({0.1f, 0.2f, 1.0f}), 0.95f};
    const Splat farRed{{0, 0, 2}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 0}, Dc({1, 0.2f, 0.1f}), 0.95f};
    const Splat behind{{0, 0, -8}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 0}, Dc({1, 1, 1}), 1.0f};
    // The rotation has unit length: 0.64 + 0.1296 + 0.2304 = 1.
    const Splat tilted{{0, 0, 0}, {0.7f, 0.05f, 0.3f}, {0.8f, 0.36f, 0.48f, 0.0f}, Dc({0.8f, 0.5f, 0.9f}), 0.9f};

    const Matrix4x4 turned = Matrix4x4::TRS({0.5f, -0.3f, 1}, Quaternion::Euler(0, 40, 70), {1.5f, 1.5f, 1.5f});
    // Negative determinants: the viewer's placement of a capture, and a turned, unevenly
    // scaled mirror.
    const Matrix4x4 handOff = Matrix4x4::TRS({0.2f, 0.1f, 0}, Quaternion::Euler(0, 0, 180), {-1, 1, 1});
    const Matrix4x4 mirrored = Matrix4x4::TRS({-0.2f, 0.1f, 0.5f}, Quaternion::Euler(0, 40, 70), {-1.5f, 1, 1.2f});
    struct Case { const char* name; std::vector<Splat> splats; DrawArgs args; };
    // Order {1, 0} draws farRed first and nearBlue over it; {0, 1} does the reverse, which shows
    // that the order buffer decides and not the depth. With {2, 0, 1} and a count of 2, wide and
    // red appear and green does not.
    const Case cases[] = {
        {"places_and_sizes", {red, green, wide}, DrawArgs{}},
        {"tilted_in_depth", {tilted}, DrawArgs{}},
        {"near_over_far", {nearBlue, farRed}, Args([](DrawArgs& a) { a.order = {1, 0}; })},
        {"far_over_near", {nearBlue, farRed}, Args([](DrawArgs& a) { a.order = {0, 1}; })},
        {"count_cuts_the_order", {red, green, wide}, Args([](DrawArgs& a) { a.order = {2, 0, 1}, a.splatCount = 2; })},
        {"scale_factor", {red, wide}, Args([](DrawArgs& a) { a.scaleFactor = 0.5f; })},
        {"brightness_and_gamma", {red, green}, Args([](DrawArgs& a) { a.brightness = 0.7f, a.gammaToLinear = true; })},
        {"model_matrix", {red, green, wide}, Args([&](DrawArgs& a) { a.model = turned; })},
        {"hand_off_mirror", {red, green, wide}, Args([&](DrawArgs& a) { a.model = handOff; })},
        {"mirrored_tilted", {tilted, green}, Args([&](DrawArgs& a) { a.model = mirrored; })},
        {"behind_the_camera", {behind, green}, DrawArgs{}},
    };
    for (const Case& c : cases) {
        auto asset = MakeAsset(c.splats);
        // A statement of its own, because C++ leaves the order in which the arguments of one call
        // are evaluated unspecified.
        const std::vector<uint8_t> pixels = Draw(*asset, c.args);
        ExpectMatches(pixels, Reference(c.splats, c.args), c.name);
        Object::DestroyImmediate(asset.Get());
    }
}

TEST_F(SplatDrawTest, EveryQuadOfEveryInstanceDrawsItsSlot) {
    // More splats than one instance of the shared mesh holds, one per grid cell.
    std::vector<Splat> splats;
    // 21 columns by 15 rows, the last row holding 6 splats; splat 22 sits at (-2.61, -1.53). Red
    // cycles through 0.2, 0.6 and 1.0, so neighbours in a row differ and a shifted slot shows.
    for (int i = 0; i < 300; ++i) {
        const float x = -2.9f + 0.29f * float(i % 21), y = -1.8f + 0.27f * float(i / 21);
        splats.push_back({{x, y, 0}, {0.03f, 0.03f, 0.03f}, {1, 0, 0, 0}, Dc({float(i % 3) * 0.4f + 0.2f, 0.5f, 0.9f}), 1.0f});
    }
    // Makes sure the draw needs at least three instances, whatever the instance size is set to.
    ASSERT_GT(splats.size(), OrvexSettings::Instance()->SplatInstanceSize * 2);
    DrawArgs args;
    // Reversed, so slot k shows splat 299 - k and using the slot number as the splat index would
    // give other colours.
    for (int i = 299; i >= 0; --i)
        args.order.push_back(uint32_t(i));
    auto asset = MakeAsset(splats);
    const std::vector<uint8_t> pixels = Draw(*asset, args); // sets the camera's aspect first
    ExpectMatches(pixels, Reference(splats, args), "grid");
}

TEST_F(SplatDrawTest, ColourFollowsTheBandsForTheViewDirectionInTheAssetsSpace) {
    // Seen along +Z (model space) only the coefficients with a pure z factor count: index 1
    // of band 1, 5 of band 2, 11 of band 3; the others are set to show they drop out.
    constexpr double c1 = 0.4886025119029199, c2z = 2 * 0.31539156525252005, c3z = 2 * 0.3731763325901154;
    // Leaves room on both sides: the terms added below reach at most about 0.45, so no channel is
    // clamped.
    const Vector3 base{0.3f, 0.3f, 0.3f};
    struct Case { const char* name; uint8_t bands; int degree; Matrix4x4 model; Vector3 expected; };
    const Matrix4x4 quarterTurn = Matrix4x4::TRS({}, Quaternion::Euler(0, 90, 0), Vector3::One());
    // Each step of the degree adds one channel's term: c1 * 0.2 is 0.098, which takes red from
    // about 76 to 101 of 255. An asset with one band gains nothing from degree 3.
    const Case cases[] = {
        {"bands 3, degree 0", 3, 0, Matrix4x4::Identity(), base},
        {"bands 3, degree 1", 3, 1, Matrix4x4::Identity(), {float(0.3 + c1 * 0.2), 0.3f, 0.3f}},
        {"bands 3, degree 2", 3, 2, Matrix4x4::Identity(), {float(0.3 + c1 * 0.2), float(0.3 + c2z * 0.2), 0.3f}},
        {"bands 3, degree 3", 3, 3, Matrix4x4::Identity(),
         {float(0.3 + c1 * 0.2), float(0.3 + c2z * 0.2), float(0.3 + c3z * 0.2)}},
        {"bands 1, degree 3", 1, 3, Matrix4x4::Identity(), {float(0.3 + c1 * 0.2), 0.3f, 0.3f}},
        // Turned a quarter about y, the asset is seen along its -x: band 1's x term, -C1 x.
        {"turned, degree 1", 1, 1, quarterTurn, {0.3f, 0.3f, float(0.3 + c1 * 0.25)}},
    };
    for (const Case& c : cases) {
        const Splat s{{0, 0, 0}, {0.6f, 0.6f, 0.6f}, {1, 0, 0, 0}, Dc(base), 1.0f};
        auto asset = MakeAsset({s}, c.bands);
        // The asset has a single splat, so this is the number of coefficients per splat: 3 for one
        // band, 15 for three.
        const int n = int(asset->SHs.size());
        // Large values everywhere first, so a coefficient that wrongly takes part moves the colour
        // far past the tolerance; the ones that count are overwritten afterwards.
        for (int k = 0; k < n; ++k)
            asset->SHs[k] = {0.5f, -0.5f, 0.5f};
        asset->SHs[1] = {0.2f, 0, 0};
        // The cases give n = 3 or n = 15. Two bands would give n = 8, where index 11 does not
        // exist.
        if (n > 3) {
            asset->SHs[5] = {0, 0.2f, 0};
            asset->SHs[11] = {0, 0, 0.2f};
        }
        // Goes with the x term: zero when seen along z, and 0.489 * 0.25 = 0.122 in blue for the
        // turned case.
        asset->SHs[2] = {0, 0, 0.25f};
        DrawArgs args;
        args.shDegree = c.degree;
        args.model = c.model;
        const std::vector<uint8_t> pixels = Draw(*asset, args);
        // Byte offset of pixel (48, 32) with four bytes per pixel: (32 * 96 + 48) * 4 = 12480.
        const size_t centre = (size_t(k_height / 2) * k_width + k_width / 2) * 4;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(pixels[centre + ch], c.expected[ch] * 255, 2.0) << c.name << " channel " << ch;
        Object::DestroyImmediate(asset.Get());
    }
}

// The colour of the bands 0 to 3 seen along the unit direction d (from the camera to the
// splat, in the splat's space), with the real SH basis and signs of 3D Gaussian splatting:
// 0.5 + sum of basis(d) * coefficient, clamped at 0. sh[0] is the band-0 triple.
Vector3 ShColour(const std::array<Vector3, 16>& sh, const std::array<double, 3>& d) {
    const double x = d[0], y = d[1], z = d[2], xx = x * x, yy = y * y, zz = z * z;
    // Band l starts at index l * l: 0, 1, 4 and 9. For d = (0, 0, 1) only entries 0, 2, 6 and 12
    // are non-zero. Bands 1 and 3 change sign when d is reversed, bands 0 and 2 do not.
    const double basis[16] = {
        0.28209479177387814,
        -0.4886025119029199 * y,
        0.4886025119029199 * z,
        -0.4886025119029199 * x,
        1.0925484305920792 * x * y,
        -1.0925484305920792 * y * z,
        0.31539156525252005 * (2 * zz - xx - yy),
        -1.0925484305920792 * x * z,
        0.5462742152960396 * (xx - yy),
        -0.5900435899266435 * y * (3 * xx - yy),
        2.890611442640554 * x * y * z,
        -0.4570457994644658 * y * (4 * zz - xx - yy),
        0.3731763325901154 * z * (2 * zz - 3 * xx - 3 * yy),
        -0.4570457994644658 * x * (4 * zz - xx - yy),
        1.445305721320277 * z * (xx - yy),
        -0.5900435899266435 * x * (xx - 3 * yy),
    };
    Vector3 colour;
    for (int c = 0; c < 3; ++c) {
        double v = 0.5;
        for (int k = 0; k < 16; ++k)
            v += basis[k] * sh[k][c];
        colour[c] = float(std::max(v, 0.0));
    }
    return colour;
}

TEST_F(SplatDrawTest, AMirroredSplatShowsTheColourOfItsUnmirroredCopyFromTheMirroredDirection) {
    // Coefficients of every band, odd ones included, so a direction and its opposite differ.
    std::array<Vector3, 16> sh{};
    // A fixed seed, so a failure can be repeated with the same coefficients.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coefficient(-0.12f, 0.12f);
    sh[0] = Dc({0.5f, 0.5f, 0.5f});
    for (int k = 1; k < 16; ++k)
        sh[k] = {coefficient(random), coefficient(random), coefficient(random)};

    // A mirror M = R S P, P flipping the splat's own x; its unmirrored copy U = R S.
    // Each seen along w, from 5 units away.
    struct Case { const char* name; Quaternion rotation; Vector3 scale; Vector3 w; };
    const Case cases[] = {
        {"the viewer's placement", Quaternion::Euler(0, 0, 180), {1, 1, 1}, Vector3{0.4f, 0.3f, 1}.Normalized()},
        {"turned and unevenly scaled", Quaternion::Euler(25, 50, 10), {1.5f, 0.8f, 1.2f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix4x4 unmirrored = Matrix4x4::TRS({}, c.rotation, c.scale);
        const Matrix4x4 mirror = Matrix4x4::TRS({}, c.rotation, {-c.scale.x, c.scale.y, c.scale.z});
        // U^-1 w for the world direction w, from R's columns and S.
        const Matrix4x4 r = Matrix4x4::TRS({}, c.rotation, Vector3::One());
        // R is orthogonal, so its inverse is its transpose: r(k, i) walks down column i, and
        // dividing by scale[i] undoes S. The result is normalised because the scale changes its
        // length and ShColour expects a unit vector.
        auto toCopy = [&](Vector3 w) {
            std::array<double, 3> d{};
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    d[i] += double(r(k, i)) * w[k] / c.scale[i];
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            return std::array<double, 3>{d[0] / length, d[1] / length, d[2] / length};
        };
        // The mirror seen along w sees its own direction P U^-1 w.
        std::array<double, 3> seen = toCopy(c.w);
        // P is its own inverse, so the inverse of U P is P U^-1: only x changes sign.
        seen[0] = -seen[0];
        const Vector3 expected = ShColour(sh, seen);
        // The copy seen along w' = U P U^-1 w sees that same direction.
        Vector3 mirroredView = unmirrored.MultiplyVector({float(seen[0]), float(seen[1]), float(seen[2])});
        mirroredView = mirroredView.Normalized();

        const Splat s{{0, 0, 0}, {0.4f, 0.4f, 0.4f}, {1, 0, 0, 0}, sh[0], 1.0f};
        auto asset = MakeAsset({s}, 3);
        // The asset's array starts at band 1, so coefficient k goes to k - 1; sh[0] travels as the
        // splat's dc.
        for (int k = 1; k < 16; ++k)
            asset->SHs[k - 1] = sh[k];
        struct View { const char* name; Matrix4x4 model; Vector3 along; };
        for (const View& v : {View{"mirror", mirror, c.w}, View{"unmirrored copy", unmirrored, mirroredView}}) {
            Transform& eye = camera->GetTransform();
            // Stepping back 5 units along the view direction and looking along it puts the splat
            // at the origin in the image centre for both views.
            eye.SetPosition(v.along * -5.0f);
            eye.SetRotation(Quaternion::LookRotation(v.along));
            DrawArgs args;
            args.shDegree = 3;
            args.model = v.model;
            const std::vector<uint8_t> pixels = Draw(*asset, args);
            const size_t centre = (size_t(k_height / 2) * k_width + k_width / 2) * 4;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(pixels[centre + ch], std::min(expected[ch], 1.0f) * 255, 2.0) << v.name << " channel " << ch;
        }
        // The test tells the two directions apart.
        const Vector3 opposite = ShColour(sh, {-seen[0], -seen[1], -seen[2]});
        // A length above 0.05 over three channels means that at least one differs by 0.05 /
        // sqrt(3), about 7 of 255, which is more than the tolerance of 2.
        EXPECT_GT((opposite - expected).Magnitude(), 0.05f);
        Object::DestroyImmediate(asset.Get());
    }
}

} // namespace
