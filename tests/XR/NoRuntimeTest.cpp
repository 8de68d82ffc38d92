// Without an OpenXR runtime the headset host stops at once, with the message users act on.

#include <gtest/gtest.h>

#include "Engine/XR/OpenXR/OpenXRHost.h"
#include "Support/ScopedEnvironmentVariable.h"
#include "Support/TestFolder.h"

using namespace Engine;

TEST(OpenXRHostTest, WithoutARuntimeItSaysHowToGetOne) {
    TestFolder folder;
    // The loader takes the runtime from this variable alone when it is set.
    ScopedEnvironmentVariable runtime("XR_RUNTIME_JSON", (folder / "no_runtime.json").c_str());
    try {
        OpenXRHost host(OpenXRHost::Settings{});
        FAIL() << "a host without a runtime";
    } catch (const NoOpenXRRuntime& e) {
        EXPECT_STREQ(e.what(), "no OpenXR runtime: set XR_RUNTIME_JSON or install one");
    }
}
