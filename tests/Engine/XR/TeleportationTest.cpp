/*
 * Casts rays at a teleportation area and checks when the rig moves. A hit on an area with a
 * matching interaction layer only leaves a request with the provider, which moves the rig in its
 * next update. The last test covers the two separate sets of layer names.
 */
#include <gtest/gtest.h>

#include "Engine/Scene/Collider.h"
#include "Engine/Scene/LayerMask.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/TeleportationArea.h"
#include "Engine/XR/TeleportationProvider.h"

using namespace Engine;

namespace {
class TeleportationTest : public ::testing::Test {
protected:
    TeleportationTest() {
        rig = SceneObject::Create("XR Origin");
        provider = rig->AddComponent<TeleportationProvider>().Get();
        floor = SceneObject::Create("Floor");
        Collider& collider = *floor->AddComponent<Collider>();
        // Flat, and scaled by 50 it spans 500 by 500 units: x from -250 to 250 and z from -247 to
        // 253.
        collider.size = {10, 0, 10};
        floor->GetTransform().SetPosition({0, 0.01f, 3});
        floor->GetTransform().SetLocalScale({50, 1, 50});
        area = floor->AddComponent<TeleportationArea>().Get();
        area->interactionLayers = InteractionLayerMask::GetMask({"Default", "Teleport"});
    }

    World world;
    Ref<SceneObject> rig, floor;
    TeleportationProvider* provider = nullptr;
    TeleportationArea* area = nullptr;
};
} // namespace

TEST_F(TeleportationTest, ARayOnTheAreaMovesTheRigInTheProvidersNextStep) {
    // The ray falls as fast as it advances, so dropping from 1.6 to the floor at 0.01 brings it to
    // z = 1.59.
    const Ray ray{{0, 1.6f, 0}, Vector3{0, -1, 1}.Normalized()};
    EXPECT_EQ(TeleportationArea::TeleportAlongRay(ray, InteractionLayerMask::GetMask({"Teleport"})), area);
    // The rig has not moved yet, since the hit only queued the request.
    EXPECT_EQ(rig->GetTransform().Position(), Vector3::Zero());
    world.Step(0.1);
    const Vector3 p = rig->GetTransform().Position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0.01f, 1e-4f);
    EXPECT_NEAR(p.z, 1.59f, 1e-4f);
}

TEST_F(TeleportationTest, MissesLayersAndDisabledAreasMoveNothing) {
    const InteractionLayerMask teleport = InteractionLayerMask::GetMask({"Teleport"});
    EXPECT_EQ(TeleportationArea::TeleportAlongRay({{0, 1.6f, 0}, {0, 1, 0}}, teleport), nullptr) << "pointing up";
    EXPECT_EQ(TeleportationArea::TeleportAlongRay({{300, 1.6f, 0}, {0, -1, 0}}, teleport), nullptr)
        << "past the scaled edge at x = 250";
    EXPECT_NE(TeleportationArea::TeleportAlongRay({{240, 1.6f, 0}, {0, -1, 0}}, teleport), nullptr);
    // Otherwise the request from the hit at x = 240 would still be pending at the final check.
    provider->Update(); // carry out and forget that one
    area->interactionLayers = InteractionLayerMask::GetMask({"Default"});
    EXPECT_EQ(TeleportationArea::TeleportAlongRay({{0, 1.6f, 3}, {0, -1, 0}}, teleport), nullptr);
    area->interactionLayers = teleport;
    // The layers match again here, so only the disabled collider can cause the miss.
    floor->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(TeleportationArea::TeleportAlongRay({{0, 1.6f, 3}, {0, -1, 0}}, teleport), nullptr);
    EXPECT_FALSE(provider->HasPendingRequest());
}

TEST(LayerNamesTest, NamedLayersAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    // "Teleport" is an interaction layer only; the ordinary layer table does not know it and
    // answers -1.
    EXPECT_EQ(LayerMask::NameToLayer("Teleport"), -1);
    // "Default" is bit 0 and "Teleport" bit 31, which together give 0x80000001.
    EXPECT_EQ(InteractionLayerMask::GetMask({"Default", "Teleport"}).value, 0x80000001u);
    // An unknown name adds no bit and raises no error.
    EXPECT_EQ(InteractionLayerMask::GetMask({"Nowhere"}).value, 0u);
}
