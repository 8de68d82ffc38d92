#pragma once

#include <gtest/gtest.h>

#include <random>

#include "Engine/Core/Resources.h"
#include "Engine/Scene/World.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Settings/BuiltInSettings.h"

namespace OrvexTest {

// A world with the built-in settings registered: the real sort, depth-key, surviving-order
// and draw programs.
class RenderingFixture : public ::testing::Test {
protected:
    RenderingFixture() { Orvex::RegisterBuiltInSettings(); }

    Orvex::OrvexSettings& Settings() { return *Orvex::OrvexSettings::Instance(); }

    // An asset of n splats on a line along x (x = i), or at the given positions.
    static Engine::Ref<Orvex::OrvexAssetUncompressed> MakeAsset(uint32_t n, uint8_t shBands = 0) {
        auto asset = Engine::Object::Create<Orvex::OrvexAssetUncompressed>();
        asset->SplatCount = n;
        asset->SHBands = shBands;
        asset->Allocate();
        for (uint32_t i = 0; i < n; ++i) {
            asset->Positions[i] = {float(i), 0, 0};
            asset->Scales[i] = {1, 1, 1};
            asset->Rotations[i] = {0, 0, 0, 1};
            asset->Colors[i] = {1, 1, 1, 0.5f};
            if (n == 1)
                asset->Bounds = Engine::Bounds(asset->Positions[0], {});
            else
                asset->Bounds.Encapsulate(asset->Positions[i]);
        }
        for (size_t j = 0; j < asset->SHs.size(); ++j)
            asset->SHs[j] = {float(j), -float(j), 0.5f};
        return asset;
    }

    Engine::World world;
};

} // namespace OrvexTest
