// orvex-viewer --xr itself, as a child process on the runtime of XrTestRuntime.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Support/XrTestRuntime.h"
#include "tests/Apps/ViewerProcess.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string, so a missing image fails the size checks
// below instead of throwing.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
} // namespace

TEST(ViewerXrRun, WritesBothEyesOfEachSubmittedFrameAndEndsTheSession) {
    XrTestRuntime runtime;
    const fs::path eyes = runtime.Folder() / "eyes";
    const ViewerProcess::Result run =
        ViewerProcess::Run(runtime.Folder() / "run", {"--xr", "--frames", "3", "--out", eyes.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("frames: 3 submitted with the scene"), std::string::npos) << run.out;
    for (int frame = 0; frame < 3; ++frame) {
        // Frame 2 gives "_0002.png"; the fixed zeros hold for single-digit frames only.
        const std::string n = "_000" + std::to_string(frame) + ".png";
        const std::string left = Bytes(eyes / ("eye0" + n)), right = Bytes(eyes / ("eye1" + n));
        EXPECT_GT(left.size(), 100u) << "eye0" << n;
        EXPECT_GT(right.size(), 100u) << "eye1" << n;
        // Compares the files byte for byte without decoding them; two missing files would be equal
        // and fail here too.
        EXPECT_NE(left, right) << "two eye positions, two images";
    }
    // Numbering starts at 0: three frames fill 0000 to 0002, and 0003 would be a fourth.
    EXPECT_FALSE(fs::exists(eyes / "eye0_0003.png")) << "the session ends after the frames asked for";
}

TEST(ViewerXrRun, WithoutARuntimeItStopsAtOnceAndSaysSo) {
    // Still needs a real manifest, since the constructor throws without one; only the child is
    // pointed at none.json, which nothing creates.
    XrTestRuntime runtime;
    const ViewerProcess::Result run = ViewerProcess::Run(
        runtime.Folder() / "run", {"--xr"}, {{"XR_RUNTIME_JSON", (runtime.Folder() / "none.json").string()}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.LastErrLine(), "orvex-viewer: no OpenXR runtime: set XR_RUNTIME_JSON or install one");
}
