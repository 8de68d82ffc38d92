/*
 * Checks that file dialog answers are delivered on a frame boundary, that one dialog is open at a
 * time, and that a request becomes the right command line. The browser tests install a scripted
 * backend, open a dialog, give an answer and step the world, which is when the callbacks run. The
 * command line test compares argument lists alone and needs neither a world nor an open dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Dialogs/ZenityFileDialog.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
class FileBrowserTest : public ::testing::Test {
protected:
    // The backend is set through a static call and would outlast the test, so the destructor
    // removes it again.
    FileBrowserTest() { FileBrowser::SetBackend(dialog); }
    ~FileBrowserTest() override { FileBrowser::SetBackend(nullptr); }

    // Returns whether the dialog was opened, which is false while another is open. Results are
    // collected in the fixture, so it must outlive any pending answer.
    bool Show() {
        return FileBrowser::ShowLoadDialog([this](const std::vector<std::string>& paths) { chosen.push_back(paths); },
                                           [this] { ++cancels; }, FileDialogRequest{});
    }

    World world;
    std::shared_ptr<ScriptedFileDialog> dialog = std::make_shared<ScriptedFileDialog>();
    std::vector<std::vector<std::string>> chosen;
    int cancels = 0;
};
} // namespace

TEST_F(FileBrowserTest, AnswersArriveAtTheStartOfTheNextFrameOneDialogAtATime) {
    ASSERT_TRUE(Show());
    EXPECT_TRUE(FileBrowser::IsOpen());
    EXPECT_FALSE(Show()) << "one dialog at a time";
    dialog->Succeed({"/data/a.ply"});
    // The answer is already known but must wait for the next step, so callers do not get a
    // callback in the middle of other code.
    EXPECT_TRUE(chosen.empty());
    world.Step(0.1);
    EXPECT_EQ(chosen, (std::vector<std::vector<std::string>>{{"/data/a.ply"}}));
    EXPECT_FALSE(FileBrowser::IsOpen());

    // Queued before the dialog opens, the answer is ready during Show itself. The callback must
    // still wait for the step.
    dialog->QueueCancel();
    ASSERT_TRUE(Show()); // answered by the script at once, delivered later
    EXPECT_EQ(cancels, 0);
    world.Step(0.1);
    EXPECT_EQ(cancels, 1);
    // Show was called three times, but the refused call never reached the backend.
    EXPECT_EQ(dialog->Requests().size(), 2u);
}

TEST_F(FileBrowserTest, AThrowingCallbackIsLoggedAtItsBoundary) {
    LogCapture log;
    Log::SetEchoToStderr(false);
    FileBrowser::ShowLoadDialog([](const std::vector<std::string>&) { throw std::runtime_error("refused"); }, [] {},
                                FileDialogRequest{});
    dialog->Succeed({"x"});
    world.Step(0.1);
    Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{"refused"});
    // The exception must not leave the browser marked as open, or later dialogs would be refused.
    EXPECT_FALSE(FileBrowser::IsOpen());
}

TEST(ZenityFileDialogTest, PassesTheRequestOnTheCommandLine) {
    FileDialogRequest request;
    request.initialPath = "/home/user/Documents";
    request.title = "Load";
    request.loadButtonText = "Select";
    request.filters = {{"Splat Containers", {".ply"}}};
    request.showAllFilesFilter = false;
    // The folder gains a trailing slash, which makes zenity open it instead of preselecting an
    // entry of that name. The extension .ply becomes the pattern *.ply.
    EXPECT_EQ(ZenityFileDialog::Arguments(request),
              (std::vector<std::string>{"--file-selection", "--title=Load", "--ok-label=Select",
                                        "--filename=/home/user/Documents/", "--file-filter=Splat Containers | *.ply"}));
    request.showAllFilesFilter = true;
    request.allowMultiSelection = true;
    const std::vector<std::string> args = ZenityFileDialog::Arguments(request);
    EXPECT_NE(std::find(args.begin(), args.end(), "--multiple"), args.end());
    // The filter for all files comes after the named ones, so the specific filter stays first in
    // the list.
    EXPECT_EQ(args.back(), "--file-filter=All files | *");
}
