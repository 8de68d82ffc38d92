/*
 * Tests how the shared settings object is loaded, how it builds its quad mesh, and how a material
 * set expands into a grid of copies. The fixture registers a loader under the settings path, and
 * the first OrvexSettings::Instance() call in a test runs it. The loader counts its calls and
 * reads maxRenderOrder at that moment, so a test that wants another value must set it before
 * asking for the instance. Later steps change the settings' fields and call OnValidate() to see
 * what is rebuilt.
 */
#include <gtest/gtest.h>

#include <bit>

#include "Engine/Core/Resources.h"
#include "Engine/Rendering/GraphicsProgramSource.h"
#include "Engine/Scene/World.h"
#include "Runtime/Settings/OrvexSettings.h"

using namespace Engine;
using namespace Orvex;

namespace {
// Shaders are created from this object's address, so it has static storage and outlives them.
const GraphicsProgramSource kDrawSource{"Draw", {"SH_BANDS_0", "SH_BANDS_1", "SH_BANDS_2", "SH_BANDS_3"}, {}};

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        // The loader captures the fixture, so it may run only while the fixture is alive.
        // Registering it loads nothing yet, which is why loads can still be 0 when a test begins.
        Resources::Register(OrvexSettings::k_orvexSettingsResourcesPath, [this] {
            ++loads;
            Ref<OrvexSettings> settings = Object::Create<OrvexSettings>();
            Ref<OrvexMaterial> set = Object::Create<OrvexMaterial>();
            Ref<Material> draw = Object::Create<Material>(Object::Create<Shader>(&kDrawSource));
            draw->EnableKeyword("SH_BANDS_3"); // copies must switch it off again
            set->DefaultMaterial = draw;
            settings->Materials.push_back(set);
            settings->MaxRenderOrder = maxRenderOrder;
            return Ref<DataObject>(settings);
        });
    }
    World world;
    int loads = 0;
    uint32_t maxRenderOrder = 1;
};

// Compares the bits instead of the float: a small integer stored as raw bits is a denormal, about
// 1.4e-45 for 1, which looks like zero when printed or flushed.
uint32_t ZBits(const Vector3& v) { return std::bit_cast<uint32_t>(v.z); }
} // namespace

TEST_F(SettingsTest, InstanceLoadsOnceAndBuildsTheQuadMesh) {
    EXPECT_EQ(loads, 0);
    Ref<OrvexSettings> settings = OrvexSettings::Instance();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(OrvexSettings::Instance() == settings);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(settings->Valid());

    Ref<Mesh> mesh = settings->Mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Name(), "OrvexMeshInstance");
    EXPECT_EQ(mesh->GetHideFlags(), HideFlags::HideAndDontSave);
    const auto& v = mesh->Vertices();
    const auto& idx = mesh->Triangles();
    // Four vertices and six indices per quad: 512 / 4 = 128 quads and 128 * 6 = 768 indices. The
    // last quad starts at vertex 127 * 4 = 508 and carries index 127, or 0x7F.
    ASSERT_EQ(v.size(), 512u);
    ASSERT_EQ(idx.size(), 768u);
    EXPECT_EQ(std::vector<uint32_t>(idx.begin(), idx.begin() + 6), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(std::vector<uint32_t>(idx.end() - 6, idx.end()), (std::vector<uint32_t>{508, 509, 510, 509, 511, 510}));
    // Vertex 5 is corner 5 % 4 = 1 of quad 5 / 4 = 1.
    EXPECT_EQ(v[5].x, 1.0f);
    EXPECT_EQ(v[5].y, -1.0f);
    EXPECT_EQ(ZBits(v[5]), 1u) << "the quad index travels as raw bits";
    EXPECT_EQ(ZBits(v[511]), 0x7Fu);
    EXPECT_EQ(ZBits(v[0]), 0u);
}

TEST_F(SettingsTest, ValidNeedsMaterialsMeshAndInstanceSize) {
    Ref<OrvexSettings> settings = OrvexSettings::Instance();
    // With zero splats per instance the mesh object still exists but has no vertices, and that
    // alone makes the settings invalid.
    settings->SplatInstanceSize = 0;
    settings->OnValidate();
    EXPECT_TRUE(settings->Mesh()->Vertices().empty());
    EXPECT_FALSE(settings->Valid());

    settings->SplatInstanceSize = 64;
    // This reference is held across the rebuild: a reference to a destroyed object tests false,
    // which shows that the old mesh was destroyed and not just replaced. The new one has 64 * 4 =
    // 256 vertices.
    Ref<Mesh> before = settings->Mesh();
    settings->OnValidate();
    EXPECT_FALSE(before) << "a changed instance size destroys the old mesh";
    EXPECT_EQ(settings->Mesh()->Vertices().size(), 256u);
    EXPECT_TRUE(settings->Valid());

    // Other changes leave the mesh alone.
    Ref<Mesh> kept = settings->Mesh();
    settings->UploadBatchSize = 7;
    settings->CameraRotationRefreshTreshold = 3;
    settings->OnValidate();
    EXPECT_TRUE(settings->Mesh() == kept);

    Object::DestroyImmediate(kept.Get());
    EXPECT_FALSE(settings->Valid());
    settings->OnValidate(); // the size did not change: no rebuild
    EXPECT_FALSE(settings->Valid());

    settings->Materials.clear();
    EXPECT_FALSE(settings->Valid());
}

TEST_F(SettingsTest, AMissingObjectIsLookedUpAgain) {
    Resources::Unregister(OrvexSettings::k_orvexSettingsResourcesPath);
    // The failed lookup must not be remembered, or the object registered next would never be
    // found.
    EXPECT_FALSE(OrvexSettings::Instance());
    Resources::Register(OrvexSettings::k_orvexSettingsResourcesPath,
                        [] { return Ref<DataObject>(Object::Create<OrvexSettings>()); });
    EXPECT_TRUE(OrvexSettings::Instance());
}

TEST_F(SettingsTest, MaterialGridHasOneCopyPerBandAndRenderOrder) {
    // Has to come before Instance(), since the loader copies the value into MaxRenderOrder.
    maxRenderOrder = 3;
    Ref<OrvexSettings> settings = OrvexSettings::Instance();
    OrvexMaterial& set = *settings->Materials[0];
    // The first index is the SH band and the second the render order, so this grid holds 4 * 3 =
    // 12 materials with queues 3000 to 3002 in each band.
    const OrvexMaterial::Grid& grid = set.Materials();
    ASSERT_EQ(grid.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(grid[i].size(), 3u);
        for (int j = 0; j < 3; ++j) {
            const Material& m = *grid[i][j];
            EXPECT_EQ(m.RenderQueue(), 3000 + j);
            // Exactly one band keyword may be on in a copy. The default material has SH_BANDS_3
            // enabled, so a plain copy would fail for bands 0 to 2.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(m.IsKeywordEnabled("SH_BANDS_" + std::to_string(k)), k == i) << i << j << k;
            EXPECT_FALSE(grid[i][j] == set.DefaultMaterial);
        }
    }
    EXPECT_FALSE(grid[1][0] == grid[1][1]) << "independent copies";

    Ref<Material> first = grid[0][0];
    EXPECT_TRUE(set.Materials()[0][0] == first) << "built once";
    // Reset makes the next Materials() call build a new grid; grid above refers to the set's own
    // storage and is not used after this.
    set.Reset();
    EXPECT_FALSE(set.Materials()[0][0] == first);
    EXPECT_TRUE(first) << "the old copies are left alone";
    Object::DestroyImmediate(set.Materials()[0][0].Get());
    EXPECT_TRUE(set.Materials()[0][0]) << "a destroyed first entry makes a new grid";
}

TEST_F(SettingsTest, VersionParsesAndFormats) {
    Ref<OrvexSettings> settings = OrvexSettings::Instance();
    EXPECT_EQ(settings->Version().Major, 1);
    // The two-digit minor number would expose parsing that reads one digit per part.
    settings->SetVersion({2, 10, 3});
    const auto v = settings->Version();
    EXPECT_EQ(v.Major, 2);
    EXPECT_EQ(v.Minor, 10);
    EXPECT_EQ(v.Build, 3);
}
