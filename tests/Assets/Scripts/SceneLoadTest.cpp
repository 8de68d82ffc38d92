// The file road into the real renderer on the Vulkan device: parse, hand-off over frames,
// the teleport floor, the show guard of the cache sweep, disabling, refused files.

#include <gtest/gtest.h>

#include "Engine/Rendering/MeshRenderer.h"
#include "Engine/Scene/Collider.h"
#include "Engine/XR/TeleportationArea.h"
#include "Runtime/Resources/OrvexResourceManager.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "ShellFixture.h"

using namespace Engine;
using namespace ShellTest;

namespace {
// The loader gets its renderer and menu before the first frame runs. The tests pick a copy of the
// training scene under the test's own folder, so the shared data file is only read.
class SceneLoadTest : public ShellFixture {
protected:
    SceneLoadTest() {
        Orvex::RegisterBuiltInSettings();
        rendererObject = SceneObject::Create("Splats");
        renderer = rendererObject->AddComponent<Orvex::OrvexRenderer>().Get();
        AddMenu();
        AddLoader();
        loader->targetRenderer = renderer;
        loader->vrMenuControllerInstance = menu;
        scenePath = (folder / "picked" / "train.ply").string();
        fs::create_directories(folder / "picked");
        fs::copy_file(TrainPlyPath(), scenePath);
        Frame(); // start
    }

    // Picks a file in the dialog; the load runs at the start of the next frame.
    void Pick(const std::string& path) {
        loader->LaunchFileBrowser();
        dialog->Succeed({path});
        // After this frame the file is parsed and step 0 of the hand-off has run. Later frame
        // counts start here: one more frame assigns the asset, the fourth brings the validity
        // check and the floor, hence the Frames(4) after most picks.
        Frame();
    }

    // Returns the full path, ready for Pick. A file of the same name is overwritten.
    std::string WriteScene(const std::string& name, const std::string& bytes) {
        WriteAll(folder / "picked" / name, bytes);
        return (folder / "picked" / name).string();
    }

    // Index of a line among all captured ones, -1 when absent.
    int LineIndex(const std::string& text) const {
        // The index counts lines of every level and source, so two neighbouring indices mean that
        // nothing at all was logged in between. Of equal lines the first one counts.
        const std::vector<std::string> lines = AllLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text)
                return int(i);
        return -1;
    }

    Ref<SceneObject> rendererObject;
    Orvex::OrvexRenderer* renderer = nullptr;
    // Kept as a string because the loader's log line must repeat it exactly.
    std::string scenePath;
};
} // namespace

// Steps through the hand-off one frame at a time, since what must not have happened yet matters as
// much as what has.
TEST_F(SceneLoadTest, APickedFileIsParsedHandedOverAndCheckedThreeFramesLater) {
    Pick(scenePath);

    // The frame of the answer: parsed, logged, menu hidden, hand-off step 0.
    ASSERT_TRUE(loader->activeAsset);
    EXPECT_EQ(loader->activeAsset->SplatCount, 1000u);
    // Comparing the whole list pins the order and also rules out a fourth line with this tag.
    EXPECT_EQ(Tagged("[LoadSplatPipeline]"),
              (std::vector<std::string>{"[LoadSplatPipeline] Loaded asset with 1000 splats from: " + scenePath,
                                        "[LoadSplatPipeline] Graphics API: Vulkan",
                                        "[LoadSplatPipeline] Compute shaders supported: True"}));
    EXPECT_FALSE(menuObject->ActiveSelf());
    // Parsing and assigning are a frame apart: the loader already holds the asset while the
    // renderer still has none.
    EXPECT_FALSE(renderer->OrvexAsset);

    Frame(); // step 1: the asset is given to the renderer, which binds it in the same frame
    EXPECT_TRUE(Logged("[AssignAssetWithDelay] Assigning asset to renderer..."));
    EXPECT_TRUE(Logged("[AssignAssetWithDelay] Waiting for buffer initialization..."));
    EXPECT_TRUE(renderer->OrvexAsset == loader->activeAsset);
    EXPECT_EQ(renderer->SHDegree, 0);
    EXPECT_TRUE(renderer->AsyncUpload);
    EXPECT_TRUE(renderer->RenderBeforeUploadComplete);
    const Transform& pose = rendererObject->GetTransform();
    EXPECT_EQ(pose.Position(), (Vector3{0, 0.5f, 3}));
    EXPECT_NEAR(pose.EulerAngles().z, 180, 1e-3);
    // The negative x scale and the half turn about z together flip y alone. The point (0.3, -2, 5)
    // is scaled to (-0.3, -2, 5), turned to (0.3, 2, 5) and moved by (0, 0.5, 3) to (0.3, 2.5, 8).
    EXPECT_EQ(pose.LocalScale(), (Vector3{-1, 1, 1}));
    // The capture's (x, y, z) lands at (x, -y, z) about the scene's place: not mirrored.
    for (const Vector3 p : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{0.3f, -2, 5}}) {
        const Vector3 world = pose.TransformPoint(p);
        EXPECT_NEAR(world.x, p.x, 1e-5f) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(world.y, 0.5f - p.y, 1e-5f) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(world.z, 3 + p.z, 1e-5f) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_TRUE(renderer->Valid()) << "bound and first batch uploaded";
    EXPECT_EQ(renderer->SplatCount(), 1000u);

    Frame();
    Frame();
    EXPECT_FALSE(Logged("[AssignAssetWithDelay] Renderer Valid: True")) << "only in the third frame";
    EXPECT_FALSE(loader->teleportationFloorInstance);
    Frame();
    const int valid = LineIndex("[AssignAssetWithDelay] Renderer Valid: True");
    // Has to stop the test: with the line absent, valid would be -1 and the next checks would
    // compare against indices 0 and 1.
    ASSERT_GE(valid, 0);
    EXPECT_EQ(LineIndex("[AssignAssetWithDelay] Uploaded Splats: 1000 / 1000"), valid + 1);
    EXPECT_EQ(LineIndex("<color=green>[AssignAssetWithDelay] \u2713 Successfully loaded and rendering 1000 splats!</color>"),
              valid + 2);
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());
    // The hand-off task has ended by itself and does not keep polling the renderer.
    EXPECT_EQ(loader->RunningTaskCount(), 0u);
}

TEST_F(SceneLoadTest, TheFloorIsAnInvisibleTeleportAreaUnderTheScene) {
    Pick(scenePath);
    Frames(4);
    ASSERT_TRUE(loader->teleportationFloorInstance);
    SceneObject& floor = *loader->teleportationFloorInstance;
    EXPECT_EQ(floor.GetTransform().Position(), (Vector3{0, 0.01f, 3}));
    EXPECT_EQ(floor.GetTransform().LocalScale(), (Vector3{50, 1, 50}));
    EXPECT_EQ(floor.Layer(), 0);
    ASSERT_NE(floor.GetComponent<MeshRenderer>(), nullptr);
    // Only the drawing is switched off; the collider stays, and the ray below needs it.
    EXPECT_FALSE(floor.GetComponent<MeshRenderer>()->Enabled());
    ASSERT_NE(floor.GetComponent<Collider>(), nullptr);
    TeleportationArea* area = floor.GetComponent<TeleportationArea>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->teleportationProvider == provider);
    EXPECT_EQ(area->interactionLayers, InteractionLayerMask::GetMask({"Default", "Teleport"}));

    // The floor reaches 250 m out: a ray from the user's eyes lands the rig there.
    const Ray ray{{0, 1.6f, 0}, Vector3{0, -1, 4}.Normalized()};
    // The ray carries the Teleport layer alone while the area has Default as well: one shared
    // layer is enough for a hit.
    EXPECT_EQ(TeleportationArea::TeleportAlongRay(ray, InteractionLayerMask::GetMask({"Teleport"})), area);
    // The rig's position is read only after another frame, so the teleport need not move it within
    // the call.
    Frame();
    const Vector3 landed = rig->GetTransform().Position();
    EXPECT_NEAR(landed.y, 0.01f, 1e-4f);
    // From eye height 1.6 to the floor at 0.01 the ray drops 1.59 m. It runs 4 m forward for each
    // metre down, so it lands at z = 6.36.
    EXPECT_NEAR(landed.z, 1.59f * 4, 1e-3f);

    // A second load replaces the floor at the end of the frame of its rebuild.
    Ref<SceneObject> first = loader->teleportationFloorInstance;
    Pick(scenePath);
    Frames(4);
    EXPECT_FALSE(first);
    EXPECT_TRUE(loader->teleportationFloorInstance);
}

// A scene without splats parses, so the hand-off runs to its end, but the renderer cannot become
// valid with it. The floor must not depend on that outcome.
TEST_F(SceneLoadTest, ARendererThatIsNotValidIsReportedAndTheFloorLaidAllTheSame) {
    Pick(WriteScene("empty.ply", EmptyScenePly()));
    ASSERT_TRUE(loader->activeAsset);
    Frames(4);
    EXPECT_TRUE(Logged("[AssignAssetWithDelay] Renderer Valid: False"));
    EXPECT_TRUE(Logged("[AssignAssetWithDelay] Uploaded Splats: 0 / 0"));
    // The full list is compared, so one error more, one less or another order fails the test.
    EXPECT_EQ(Lines(LogLevel::Error),
              (std::vector<std::string>{
                  "[AssignAssetWithDelay] Renderer failed to validate!",
                  "Check: Window > Orvex > Settings - ensure OrvexSettings asset exists",
                  "Check: Ensure a OrvexSorter component is in the scene", "Current Graphics API: Vulkan",
                  "VULKAN DETECTED: Try switching to DirectX11 in Project Settings > Player > Other Settings > Graphics APIs"}));
    EXPECT_TRUE(loader->teleportationFloorInstance);
}

// Both the object and the component are switched off, and a single warning has to cover the two.
TEST_F(SceneLoadTest, AnInactiveRendererIsActivatedWithOneWarning) {
    rendererObject->SetActive(false);
    renderer->SetEnabled(false);
    Pick(scenePath);
    // Checked straight after the pick: activation belongs to step 0, a frame before the asset is
    // assigned.
    EXPECT_TRUE(rendererObject->ActiveSelf());
    EXPECT_TRUE(renderer->Enabled());
    const std::vector<std::string> warnings = Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Only the tag is pinned, which leaves the wording of the warning free to change.
    EXPECT_TRUE(warnings[0].starts_with("[AssignAssetWithDelay]")) << warnings[0];
    Frames(4);
    EXPECT_TRUE(Logged("[AssignAssetWithDelay] Renderer Valid: True"));
}

TEST_F(SceneLoadTest, WithoutARendererTheLoadParsesAndHidesTheMenuOnly) {
    loader->targetRenderer = nullptr;
    Pick(scenePath);
    EXPECT_TRUE(loader->activeAsset);
    EXPECT_EQ(Tagged("[LoadSplatPipeline]").size(), 3u);
    EXPECT_FALSE(menuObject->ActiveSelf());
    // One frame beyond the point where the check and the floor would have come.
    Frames(5);
    EXPECT_TRUE(Tagged("[AssignAssetWithDelay]").empty()) << "no hand-off";
    EXPECT_FALSE(loader->teleportationFloorInstance);
}

TEST_F(SceneLoadTest, ARefusedFileLeavesTheSceneOnShow) {
    Pick(scenePath);
    Frames(4);
    Ref<Orvex::OrvexAssetUncompressed> shown = loader->activeAsset;
    Ref<SceneObject> floor = loader->teleportationFloorInstance;
    // The first load hid the menu. It is opened again so that a refused load can be seen to leave
    // it open.
    menu->SetMenuState(true);
    // Counted after the first scene has settled, so a leftover from the refused file would show as
    // a higher number.
    const size_t liveBefore = Object::LiveCount();
    // Drops the lines of the first load; otherwise the checks for absent tags below would find
    // them.
    log.Clear();

    Pick(WriteScene("broken.ply", RefusedPly()));
    // The error ends the dialog's callback at its boundary; nothing else changes.
    EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"missing required properties in PLY header"});
    EXPECT_TRUE(loader->activeAsset == shown);
    EXPECT_TRUE(renderer->OrvexAsset == shown);
    EXPECT_TRUE(menuObject->ActiveSelf());
    EXPECT_EQ(Object::LiveCount(), liveBefore) << "the refused asset is gone";
    Frames(4);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(renderer->Valid());
    EXPECT_EQ(renderer->SplatCount(), 1000u);
    EXPECT_TRUE(loader->teleportationFloorInstance == floor) << "no hand-off started";
    EXPECT_TRUE(Tagged("[LoadSplatPipeline]").empty());
    EXPECT_TRUE(Tagged("[AssignAssetWithDelay]").empty());
}

// Every load rebinds the renderer: the resource cache then holds the shown asset's entry
// alone, with the renderer's one reference.
TEST_F(SceneLoadTest, ANewLoadReplacesTheOldAssetAtTheEndOfTheFrame) {
    // Instance IDs are kept rather than Refs because the cache is looked up by ID, and an ID can
    // still be asked for after its asset is destroyed.
    std::vector<int32_t> loaded;
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE("load " + std::to_string(load + 1));
        // Empty on the first pass, so the check after the pick says something only from the second
        // load on.
        Ref<Orvex::OrvexAssetUncompressed> previous = loader->activeAsset;
        Pick(scenePath);
        EXPECT_FALSE(previous) << "destroyed at the end of the frame of the load";
        ASSERT_TRUE(loader->activeAsset);
        loaded.push_back(loader->activeAsset->GetInstanceID());
        Frames(4);
        EXPECT_TRUE(renderer->OrvexAsset == loader->activeAsset);
        EXPECT_TRUE(renderer->Valid());

        const Orvex::OrvexResourceManager::Cache* shown = Orvex::OrvexResourceManager::Find(loaded.back());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->RefCount, 1);
        // Leaves out the newest entry, which is the one on show. The first pass checks nothing,
        // the third checks loads 1 and 2.
        for (size_t i = 0; i + 1 < loaded.size(); ++i)
            EXPECT_EQ(Orvex::OrvexResourceManager::Find(loaded[i]), nullptr) << "load " << i + 1 << " still cached";
    }
}

TEST_F(SceneLoadTest, TheSweepDeletesNothingWhileTheAssetIsOnShow) {
    Pick(scenePath);
    Frames(4);
    for (const char* name : {"streamed_scene.ply", "other.zip", "downloaded_package.tmp"})
        WriteAll(CacheFolder() / name, "x");
    loader->ClearCacheFolder();
    for (const char* name : {"streamed_scene.ply", "other.zip", "downloaded_package.tmp"})
        EXPECT_TRUE(fs::exists(CacheFolder() / name)) << name;

    // The loader's activeAsset stays set, so this one change shows that the guard goes by what the
    // renderer holds.
    renderer->OrvexAsset = nullptr; // no longer on show
    loader->ClearCacheFolder();
    for (const char* name : {"streamed_scene.ply", "other.zip", "downloaded_package.tmp"})
        EXPECT_FALSE(fs::exists(CacheFolder() / name)) << name;
}

TEST_F(SceneLoadTest, DisablingTheLoaderTakesTheSceneDownAtOnce) {
    Pick(scenePath);
    Frames(4);
    // These Refs watch the asset and the floor themselves, since the loader's own members would
    // read empty even if the objects lived on.
    Ref<Orvex::OrvexAssetUncompressed> asset = loader->activeAsset;
    Ref<SceneObject> floor = loader->teleportationFloorInstance;
    WriteAll(CacheFolder() / "streamed_scene.ply", "x");

    // No frame runs between this call and the checks, so the teardown must be finished when the
    // call returns.
    loader->SetEnabled(false);
    EXPECT_FALSE(renderer->Enabled());
    EXPECT_FALSE(renderer->OrvexAsset);
    EXPECT_FALSE(asset) << "destroyed at once";
    EXPECT_FALSE(floor) << "destroyed at once";
    EXPECT_FALSE(loader->activeAsset);
    EXPECT_FALSE(loader->teleportationFloorInstance);
    // The sweep spares the files while an asset is on show, so an empty folder also proves the
    // order: the asset is taken off the renderer first, then the cache is swept.
    EXPECT_FALSE(fs::exists(CacheFolder() / "streamed_scene.ply"));
    // One more frame shows that nothing left over from the load stumbles over the destroyed
    // objects.
    Frame();
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
}
