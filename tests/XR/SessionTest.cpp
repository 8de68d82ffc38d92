// The viewer's session on a real OpenXR runtime (Monado, headless): its life from start to a
// clean end, and the core validation layer watching it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Support/ScopedEnvironmentVariable.h"
#include "Support/TestFolder.h"
#include "XrViewerSession.h"

using namespace Engine;

namespace {

// The states from the first of `from` on, up to `count` of them.
std::vector<XRSessionState> StatesFrom(const std::vector<XRSessionState>& states, XRSessionState from, size_t count) {
    auto it = std::find(states.begin(), states.end(), from);
    std::vector<XRSessionState> tail(it, states.end());
    tail.resize(std::min(tail.size(), count));
    return tail;
}

} // namespace

TEST(XrSessionTest, ReachesFocusSubmitsFramesAndEndsCleanlyOnRequest) {
    XrViewerSession session;
    EXPECT_EQ(session.Host().ReferenceSpaceName(), std::string("STAGE"));
    ASSERT_NO_FATAL_FAILURE(session.ShowDefaultScene());
    using S = XRSessionState;
    const std::vector<S> start = {S::Idle, S::Ready, S::Synchronized, S::Visible, S::Focused};
    EXPECT_EQ(StatesFrom(session.Host().States(), S::Idle, 5), start);

    const int submitted = session.Host().FramesSubmitted();
    ASSERT_TRUE(session.RunUntil([&] { return session.Host().FramesSubmitted() >= submitted + 3; }));
    EXPECT_EQ(session.Host().EyePixels(0).size(), size_t(session.Host().EyeWidth()) * session.Host().EyeHeight() * 4);

    ASSERT_TRUE(session.End());
    EXPECT_FALSE(session.Host().SessionRunning());
    const std::vector<S> end = {S::Stopping, S::Idle, S::Exiting};
    EXPECT_EQ(StatesFrom(session.Host().States(), S::Stopping, 3), end);
    EXPECT_EQ(session.Host().States().back(), S::Exiting);
}

TEST(XrSessionTest, TheRemoteDriverSendsItsResetStateInItsOwnLayout) {
    // The runtime's own starting pose for the head and controllers, read back through the
    // client's packet layout.
    XrViewerSession session;
    const MonadoRemote::State& reset = session.Remote().ResetState();
    EXPECT_FLOAT_EQ(reset.head.py, 1.6f);
    EXPECT_FLOAT_EQ(reset.head.qw, 1.0f);
    EXPECT_TRUE(reset.left.active);
    EXPECT_TRUE(reset.right.active);
    EXPECT_FLOAT_EQ(reset.left.pose.px, -0.2f);
    EXPECT_FLOAT_EQ(reset.right.pose.px, 0.2f);
    EXPECT_FLOAT_EQ(reset.right.pose.py, 1.3f);
    EXPECT_FLOAT_EQ(reset.right.pose.pz, -0.5f);
    EXPECT_FALSE(reset.right.a);
    EXPECT_FLOAT_EQ(reset.right.trigger, 0.0f);
}

TEST(XrSessionTest, TheCoreValidationLayerReportsNothing) {
    const TestFolder folder;
    const std::filesystem::path report = folder / "validation.txt";
    ScopedEnvironmentVariable type("XR_CORE_VALIDATION_EXPORT_TYPE", "text");
    ScopedEnvironmentVariable file("XR_CORE_VALIDATION_FILE_NAME", report.c_str());
    {
        // The host asks for the layer by name: without it the instance is refused.
        XrViewerSession session(true);
        ASSERT_NO_FATAL_FAILURE(session.ShowDefaultScene());
        ASSERT_TRUE(session.End());
    }
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("VUID"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("Error"), std::string::npos) << text.str();
}
