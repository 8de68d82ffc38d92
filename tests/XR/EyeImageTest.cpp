// What the headset's two eyes show of the default scene: two views from two eye positions,
// which follow the scripted head.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "XrViewerSession.h"

using namespace Engine;

namespace {

Ink EyeInk(OpenXRHost& host, int eye) { return Ink::Of(host.EyePixels(eye), host.EyeWidth(), host.EyeHeight()); }

// Focal length of an eye in pixels, across.
double FocalPixels(OpenXRHost& host, int eye) {
    const OpenXRHost::Fov fov = host.EyeFov(eye);
    return host.EyeWidth() / (std::tan(fov.right) - std::tan(fov.left));
}

// The world centre of what the renderer shows.
Vector3 SceneCentre(ViewerScene& scene) {
    Orvex::OrvexRenderer& r = scene.Renderer();
    return r.GetTransform().TransformPoint(r.OrvexAsset->Bounds.center);
}

} // namespace

TEST(XrEyeImageTest, TheTwoEyesSeeTheSceneShiftedAsTheirOffsetPredicts) {
    XrViewerSession session;
    ASSERT_NO_FATAL_FAILURE(session.ShowDefaultScene());
    OpenXRHost& host = session.Host();
    const TrackedPose left = *host.EyePose(0), right = *host.EyePose(1);
    const double ipd = right.position.x - left.position.x;
    ASSERT_GT(ipd, 0.04) << "the left eye lies left of the right one";

    const Ink l = EyeInk(host, 0), r = EyeInk(host, 1);
    ASSERT_GT(l.count, 0);
    ASSERT_GT(r.count, 0);
    // A point ahead lies further right in the left eye's image than in the right eye's, by
    // focal length x eye distance / depth.
    const double depth = SceneCentre(session.Scene()).z - left.position.z;
    const double predicted = FocalPixels(host, 0) * ipd / depth;
    const double shift = l.centreX - r.centreX;
    EXPECT_GT(shift, 0.5 * predicted) << "predicted " << predicted << " px";
    EXPECT_LT(shift, 2.0 * predicted) << "predicted " << predicted << " px";
    EXPECT_NEAR(l.centreY, r.centreY, 1.0) << "the eyes are level";
}

TEST(XrEyeImageTest, MovingTheScriptedHeadMovesTheView) {
    struct Case {
        const char* name;
        MonadoRemote::Pose head;  // OpenXR STAGE space
        int sign;                 // expected direction of the scene's horizontal shift in the image
    };
    const float half = 10.0f * std::numbers::pi_v<float> / 180;
    const float s = std::sin(half), c = std::cos(half);
    const Case cases[] = {
        {"a step to the right", {0, 0, 0, 1, 0.3f, 1.6f, 0}, -1},
        {"a turn to the left", {0, s, 0, c, 0, 1.6f, 0}, +1},  // 20 degrees about +Y
    };
    XrViewerSession session;
    ASSERT_NO_FATAL_FAILURE(session.ShowDefaultScene());
    OpenXRHost& host = session.Host();
    Transform& camera = session.Scene().MainCamera().GetTransform();
    const MonadoRemote::State reset = session.Remote().ResetState();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        session.Remote().Send(reset);
        ASSERT_TRUE(session.RunUntil([&] {
            return std::abs(camera.LocalPosition().x) < 1e-3f && std::abs(camera.LocalRotation().y) < 1e-3f;
        }));
        ASSERT_TRUE(session.RunUntil([&, n = host.FramesSubmitted()] { return host.FramesSubmitted() > n; }));
        const Ink before = EyeInk(host, 0);

        MonadoRemote::State moved = reset;
        moved.head = k.head;
        session.Remote().Send(moved);
        // The head drives the camera's object within the rig: mirrored into the engine's frame.
        ASSERT_TRUE(session.RunUntil([&] {
            return std::abs(camera.LocalPosition().x - k.head.px) < 1e-3f &&
                   std::abs(camera.LocalRotation().y + k.head.qy) < 1e-3f;
        }));
        ASSERT_TRUE(session.RunUntil([&, n = host.FramesSubmitted()] { return host.FramesSubmitted() > n; }));
        const Ink after = EyeInk(host, 0);
        const double shift = after.centreX - before.centreX;
        EXPECT_GT(shift * k.sign, 5.0) << "shift " << shift << " px";
    }
}
