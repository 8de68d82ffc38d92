/*
 * Follows the loader's file dialog from opening to answer, with a scripted dialog that records the
 * request and replies on command. LaunchFileBrowser places and shows the dialog object and files a
 * request; Cancel or Succeed queues the answer, and the callback runs in a later Frame. A test
 * must therefore step a frame before it looks at the effect.
 */
#include <gtest/gtest.h>

#include "Engine/IO/FileSystem.h"
#include "ShellFixture.h"

using namespace Engine;
using namespace ShellTest;

namespace {
class FileDialogRoadTest : public ShellFixture {
protected:
    FileDialogRoadTest() {
        AddLoader();
        dialogObject = SceneObject::Create("File Browser");
        // Starts hidden, so that seeing it active later proves the loader showed it.
        dialogObject->SetActive(false);
        loader->fileBrowserDialogObject = dialogObject;
    }
    Ref<SceneObject> dialogObject;
};

// Compares with a small tolerance, since positions and directions that come from a rotation carry
// rounding errors.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
} // namespace

TEST_F(FileDialogRoadTest, OpensTheLoadDialogInFrontOfTheUser) {
    cameraObject->GetTransform().SetEulerAngles({30, 90, 0}); // looking right and down
    loader->LaunchFileBrowser();

    EXPECT_TRUE(dialogObject->ActiveSelf());
    // Two metres along the full view direction, pitch included, facing away from the camera.
    const Vector3 forward = cameraObject->GetTransform().Forward();
    // The camera stands at (0, 1.6, 0). Pitched down by 30 degrees and turned right by 90, it
    // looks along about (0.87, -0.5, 0), so the dialog belongs near (1.73, 0.6, 0).
    ExpectNear(dialogObject->GetTransform().Position(), Vector3{0, 1.6f, 0} + forward * 2);
    ExpectNear(dialogObject->GetTransform().Forward(), forward);

    ASSERT_EQ(dialog->Requests().size(), 1u);
    const FileDialogRequest& request = dialog->Requests()[0];
    EXPECT_EQ(request.pickMode, FileDialogPickMode::Files);
    EXPECT_FALSE(request.allowMultiSelection);
    // The Documents folder is the fallback, so the next check holds just where this download
    // folder does not exist.
    ASSERT_FALSE(Directory::Exists("/storage/emulated/0/Download"));
    EXPECT_EQ(request.initialPath, KnownFolders::Documents().string());
    EXPECT_EQ(request.initialFilename, "Open Splat File");
    EXPECT_EQ(request.title, "Load");
    EXPECT_EQ(request.loadButtonText, "Select");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, "Splat Containers");
    EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{".ply"});
    EXPECT_FALSE(request.showAllFilesFilter);
}

TEST_F(FileDialogRoadTest, DoesNothingWhileADownloadRuns) {
    // An unusual position, so that any attempt to place the dialog would be noticed.
    dialogObject->GetTransform().SetPosition({7, 7, 7});
    loader->isDownloading = true;
    loader->LaunchFileBrowser();
    EXPECT_FALSE(dialogObject->ActiveSelf());
    EXPECT_EQ(dialogObject->GetTransform().Position(), (Vector3{7, 7, 7}));
    EXPECT_TRUE(dialog->Requests().empty());
    EXPECT_FALSE(FileBrowser::IsOpen());
}

TEST_F(FileDialogRoadTest, ACancelIsLoggedInALaterFrame) {
    loader->LaunchFileBrowser();
    dialog->Cancel();
    EXPECT_FALSE(Logged("File Selection Aborted")) << "callbacks never run inside the answering call";
    Frame();
    EXPECT_EQ(Lines(LogLevel::Information), std::vector<std::string>{"File Selection Aborted"});
    EXPECT_TRUE(dialogObject->ActiveSelf()) << "the loader never hides the dialog object";
}

TEST_F(FileDialogRoadTest, AnEmptyChoiceOrAVanishedFileLoadsNothing) {
    // Three successful answers with nothing to load: no path, a path to no file, and a path that
    // exists but is a folder.
    for (const std::vector<std::string>& paths :
         {std::vector<std::string>{}, std::vector<std::string>{(folder / "gone.ply").string()},
          std::vector<std::string>{folder.string()}}) {
        loader->LaunchFileBrowser();
        dialog->Succeed(paths);
        Frame();
    }
    EXPECT_FALSE(loader->activeAsset);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FileDialogRoadTest, ALoaderGoneBeforeTheAnswerIsNotCalled) {
    loader->LaunchFileBrowser();
    // Destroyed while the request is still open. Had the callback run all the same, the cancel
    // would have left its line in the log.
    Object::DestroyImmediate(loaderObject.Get());
    dialog->Cancel();
    Frame();
    EXPECT_TRUE(log.Entries().empty());
}
