/*
 * Checks the Android storage permission request against a scripted bridge, and a camera component
 * that removes itself. The bridge answers with the values a test has set and records each call and
 * release as a line of text, so the tests compare whole call sequences and count the handles still
 * open. The values must be set before Launch, because the handler does its work while it is being
 * added to its object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assets/Scripts/EditorPCFlyCamera.h"
#include "Assets/Scripts/QuestPermissionHandler.h"
#include "Engine/Android/ScriptedAndroidBridge.h"
#include "Engine/Log/Log.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/World.h"

using namespace Engine;
using namespace Viewer;

namespace {
class PermissionTest : public ::testing::Test {
protected:
    // The members are already initialised when this body runs, although they are declared further
    // down, so the bridge exists when it is made current.
    PermissionTest() {
        Log::SetEchoToStderr(false);
        AndroidBridge::SetCurrent(bridge);
    }
    ~PermissionTest() override {
        // Taken out of use here, before the members are destroyed.
        AndroidBridge::SetCurrent(nullptr);
        Log::SetEchoToStderr(true);
    }

    // Creates a new object with a new handler, which stands for one start of the app. No frame
    // step is needed afterwards.
    void Launch() {
        Ref<SceneObject> object = SceneObject::Create("Permissions");
        object->AddComponent<QuestPermissionHandler>();
    }

    World world;
    LogCapture log;
    std::shared_ptr<ScriptedAndroidBridge> bridge = std::make_shared<ScriptedAndroidBridge>();
};

// The calls that open each sequence, whatever the API level.
const std::vector<std::string> kReadLevel = {"FindClass android.os.Build$VERSION",
                                             "GetStatic android.os.Build$VERSION.SDK_INT"};
// Made from level 30 on; below that the question is not asked.
const std::vector<std::string> kAskManager = {"FindClass android.os.Environment",
                                              "CallStatic android.os.Environment.isExternalStorageManager()"};

// Puts call lists together in order, so that a test can build its expected sequence from the
// shared beginnings.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
} // namespace

TEST_F(PermissionTest, BelowApiLevel30OnlyTheLevelIsRead) {
    // One below the limit: the class handle is released and nothing else is called.
    bridge->SetStatic("android.os.Build$VERSION.SDK_INT", int32_t(29));
    Launch();
    EXPECT_EQ(bridge->Calls(), Join({kReadLevel, {"Release android.os.Build$VERSION"}}));
    EXPECT_EQ(bridge->LiveHandles(), 0u);
}

TEST_F(PermissionTest, WithAccessGrantedNoScreenOpens) {
    // The limit itself, at which the access question is first asked.
    bridge->SetStatic("android.os.Build$VERSION.SDK_INT", int32_t(30));
    bridge->SetStatic("android.os.Environment.isExternalStorageManager", true);
    Launch();
    // The releases run in the reverse order of the lookups.
    EXPECT_EQ(bridge->Calls(), Join({kReadLevel, kAskManager,
                                     {"Release android.os.Environment", "Release android.os.Build$VERSION"}}));
}

TEST_F(PermissionTest, WithoutAccessTheSettingsScreenOpensForThePackageAtEveryLaunch) {
    // No answer is set for isExternalStorageManager, and the handler takes that as not granted.
    bridge->SetStatic("android.os.Build$VERSION.SDK_INT", int32_t(30));
    bridge->SetResult("getPackageName", std::string("com.orvex.viewer"));
    // The handle returned by setData is released at once, while the Uri and the Intent stay open
    // until startActivity has returned. The other six handles are then released in the reverse
    // order of their creation.
    const std::vector<std::string> launch = Join(
        {kReadLevel, kAskManager,
         {"CurrentActivity",
          "New android.content.Intent(\"android.settings.MANAGE_APP_ALL_FILES_ACCESS_PERMISSION\")",
          "Call activity.getPackageName()",
          "FindClass android.net.Uri",
          "CallStatic android.net.Uri.fromParts(\"package\", \"com.orvex.viewer\", null)",
          "Call new android.content.Intent.setData(fromParts())",
          "Release setData()",
          "Call activity.startActivity(new android.content.Intent)",
          "Release fromParts()",
          "Release android.net.Uri",
          "Release new android.content.Intent",
          "Release activity",
          "Release android.os.Environment",
          "Release android.os.Build$VERSION"}});
    Launch();
    EXPECT_EQ(bridge->Calls(), launch);
    Launch(); // not granted yet: asked again
    // The bridge keeps adding to one list, so two launches give the sequence twice.
    EXPECT_EQ(bridge->Calls(), Join({launch, launch}));
    EXPECT_EQ(bridge->LiveHandles(), 0u);
}

TEST_F(PermissionTest, AFailingCallIsLoggedAndEveryHandleReleased) {
    bridge->SetStatic("android.os.Build$VERSION.SDK_INT", int32_t(33));
    // The last step fails, at a point where six handles are open: version class, environment
    // class, activity, intent, Uri class and Uri.
    bridge->FailOn("startActivity", "android.content.ActivityNotFoundException: No Activity found");
    Launch();
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"android.content.ActivityNotFoundException: No Activity found"});
    EXPECT_EQ(bridge->Calls().back(), "Release android.os.Build$VERSION");
    EXPECT_EQ(bridge->LiveHandles(), 0u);
    world.Step(0.1); // the app goes on
}

TEST(EditorPCFlyCameraTest, RemovesItselfBeforeTheFirstFrameAndLeavesTheCamera) {
    World world;
    Ref<SceneObject> object = SceneObject::Create("Main Camera");
    object->AddComponent<Camera>();
    // A pose away from the defaults, so that a component which moved or reset the camera would be
    // found out.
    object->GetTransform().SetPosition({1, 2, 3});
    object->GetTransform().SetEulerAngles({0, 45, 0});
    Ref<EditorPCFlyCamera> fly = object->AddComponent<EditorPCFlyCamera>();
    world.Step(0.1);
    // One step is enough for the component to go, while the object and its Camera stay.
    EXPECT_FALSE(fly);
    EXPECT_EQ(object->GetComponent<EditorPCFlyCamera>(), nullptr);
    ASSERT_TRUE(object);
    EXPECT_NE(object->GetComponent<Camera>(), nullptr);
    EXPECT_EQ(object->GetTransform().Position(), (Vector3{1, 2, 3}));
    EXPECT_NEAR(object->GetTransform().EulerAngles().y, 45, 1e-3);
}
