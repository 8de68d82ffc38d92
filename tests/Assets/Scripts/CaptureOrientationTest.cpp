// A capture seen as it was captured: a scene picked on the file road, handed over and drawn
// on the Vulkan device from the viewer's start pose, keeps the capture's right on the right
// and its down at the bottom.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/PngFile.h"
#include "Runtime/Assets/PlyFileWriter.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "ShellFixture.h"

using namespace Engine;
using namespace ShellTest;

namespace {

constexpr uint32_t k_width = 160, k_height = 120;
constexpr double k_fovY = 60; // the viewer's camera

// A splat of the capture, in the file's own right-handed frame (x right, y down, z forward).
struct CaptureSplat {
    double x, y, z;
    double r, g, b;
};

class CaptureOrientationTest : public ShellFixture {
protected:
    CaptureOrientationTest() {
        Orvex::RegisterBuiltInSettings();
        CameraRenderLoop::Install(world);
        target = RenderTexture(k_width, k_height, "capture");
        // The viewer's start pose: eye height, looking along +Z.
        Camera& camera = *cameraObject->GetComponent<Camera>();
        camera.FieldOfView = float(k_fovY);
        camera.NearClipPlane = 0.05f;
        camera.TargetTexture = target;
        camera.BackgroundColor = Color(0, 0, 0, 1);
        rendererObject = SceneObject::Create("Splat Renderer");
        renderer = rendererObject->AddComponent<Orvex::OrvexRenderer>().Get();
        AddLoader();
        loader->targetRenderer = renderer;
        Frame(); // start
    }
    ~CaptureOrientationTest() override {
        DrawQueue::Clear();
        target.Dispose();
    }

    // Opaque round splats of 4 cm, written as training tools write them.
    std::string WriteCapture(const std::vector<CaptureSplat>& splats) {
        constexpr double c0 = 0.28209479177387814;
        const std::string path = (folder / "capture.ply").string();
        Orvex::PlyFileWriter writer(path, uint32_t(splats.size()), Orvex::PlyFileWriter::SplatProperties(0));
        std::vector<float> records;
        for (const CaptureSplat& s : splats) {
            const float logScale = std::log(0.04f);
            records.insert(records.end(), {float(s.x), float(s.y), float(s.z), 0, 0, 0, float((s.r - 0.5) / c0),
                                           float((s.g - 0.5) / c0), float((s.b - 0.5) / c0), 20.0f, logScale,
                                           logScale, logScale, 1, 0, 0, 0});
        }
        writer.Write(records);
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // The file road: picked, parsed, handed over, drawn.
    std::vector<uint8_t> PickAndDraw(const std::string& path) {
        loader->LaunchFileBrowser();
        dialog->Succeed({path});
        Frames(5);
        EXPECT_TRUE(renderer->Valid());
        return target.ReadPixels();
    }

    RenderTexture target;
    Ref<SceneObject> rendererObject;
    Orvex::OrvexRenderer* renderer = nullptr;
};

struct Pixel {
    double u, v; // x right, y down, from the top-left corner
};

// Where a world point lands through a pinhole camera at `eye` looking along +Z with the world's
// +Y up: camera coordinates x right, y down, z forward; u = f x / z + w / 2, v = f y / z + h / 2,
// f = h / (2 tan(fovY / 2)).
Pixel Pinhole(double wx, double wy, double wz, double ex, double ey, double ez) {
    const double x = wx - ex, y = -(wy - ey), z = wz - ez;
    const double f = k_height / (2 * std::tan(k_fovY * 3.14159265358979323846 / 360));
    return {f * x / z + k_width / 2.0, f * y / z + k_height / 2.0};
}

// The centroid of the pixels whose colour is the given channel's alone; count 0 when none.
struct Blob {
    Pixel centre;
    int count;
};
Blob Find(const std::vector<uint8_t>& pixels, int channel) {
    double su = 0, sv = 0;
    int n = 0;
    for (uint32_t row = 0; row < k_height; ++row)
        for (uint32_t col = 0; col < k_width; ++col) {
            const uint8_t* p = &pixels[(size_t(row) * k_width + col) * 4];
            bool alone = p[channel] > 100;
            for (int c = 0; c < 3; ++c)
                alone = alone && (c == channel || p[c] < p[channel] / 3);
            if (alone) {
                su += col + 0.5;
                sv += row + 0.5;
                ++n;
            }
        }
    return {{n ? su / n : 0, n ? sv / n : 0}, n};
}

} // namespace

TEST_F(CaptureOrientationTest, TheCapturesRightIsOnTheRightAndItsDownAtTheBottom) {
    // Red along the capture's +x (right), green along +y (down), blue along +z (forward).
    const std::vector<CaptureSplat> capture = {
        {0.4, 0, 0, 1, 0, 0},
        {0, 0.4, 0, 0, 1, 0},
        {0, 0, 0.4, 0, 0, 1},
    };
    const std::vector<uint8_t> pixels = PickAndDraw(WriteCapture(capture));

    // The scene stands with the capture's origin at (0, 0.5, 3), its right to the viewer's
    // right, its down to the world's down, its forward away from the viewer.
    const Vector3 eye = cameraObject->GetTransform().Position();
    ASSERT_EQ(eye, (Vector3{0, 1.6f, 0}));
    const char* names[] = {"red", "green", "blue"};
    Pixel expected[3];
    for (int i = 0; i < 3; ++i) {
        const CaptureSplat& s = capture[i];
        expected[i] = Pinhole(s.x, 0.5 - s.y, 3 + s.z, eye.x, eye.y, eye.z);
        const Blob blob = Find(pixels, i);
        ASSERT_GT(blob.count, 0) << names[i] << " is not drawn";
        EXPECT_NEAR(blob.centre.u, expected[i].u, 1.0) << names[i];
        EXPECT_NEAR(blob.centre.v, expected[i].v, 1.0) << names[i];
    }
    // What that means on the screen.
    EXPECT_GT(expected[0].u, k_width / 2.0 + 10) << "red right of the centre";
    EXPECT_GT(expected[1].v, expected[0].v + 10) << "green below red";
    EXPECT_NEAR(expected[1].u, k_width / 2.0, 1e-9);
    if (HasFailure())
        PngFile::Write(folder / "frame.png", k_width, k_height, pixels);
}
