// The viewer's scene: every named control is there and wired to the operation it names.
// Controls are clicked through the event system and each operation is known by what it does:
// a dialog opens, files go, a request reaches the server, a field is typed into.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Assets/OnScreenKeyboard/Scripts/Key.h"
#include "Assets/OnScreenKeyboard/Scripts/ManagedInputField.h"
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Assets/Scripts/VRMenuController.h"
#include "Assets/Scripts/VRMenuInputListener.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Text/Utf16.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/XR/TeleportationProvider.h"
#include "Engine/Core/Resources.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Support/NginxServer.h"
#include "ViewerSceneFixture.h"

using namespace Engine;
using Kelvane::OnScreenKeyboard::Key;
using Kelvane::OnScreenKeyboard::ManagedInputField;
using Kelvane::OnScreenKeyboard::OnScreenKeyboard;
using Orvex::Test::NginxServer;

namespace {
// Each test builds the viewer's scene through the fixture, finds its objects by name, clicks them
// and steps frames, then reads the outcome from component state, the scripted dialog or the web
// server's access log. GoogleTest makes a fresh fixture for each test, so world, cache folder and
// scene are not carried over from one test to the next. Build has to come before the scene is
// used, because the fixture starts without one, and a test with a server starts it first so that
// its URLs can go into the scene. Work that crosses the network is awaited with FramesUntil, while
// the direct effects of a click are mostly checked at once.
class ViewerSceneTest : public ViewerSceneFixture {};

// Builds the object names of the 46 character keys: 26 letters, 10 digits and 10 symbols. Each is
// "Key " followed by the one character the key types, a form the wiring test relies on when it
// cuts the character back out.
std::vector<std::string> KeyNames() {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c)
        names.push_back(std::string("Key ") + c);
    for (char c = '0'; c <= '9'; ++c)
        names.push_back(std::string("Key ") + c);
    for (const char* symbol : {".", "/", ":", "-", "_", "@", "?", "=", "&", "%"})
        names.push_back(std::string("Key ") + symbol);
    return names;
}

// Converts the field's UTF-16 text to UTF-8, so that it compares directly with ordinary string
// literals.
std::string InputText(const InputField& field) { return ToUtf8(field.Text()); }
} // namespace

// Everything up to the Frame call is checked on a scene that has not run a frame, so these
// references must already be set when Build returns. A missing object makes Object throw, which
// fails the test with the name that was sought.
TEST_F(ViewerSceneTest, EveryNamedObjectCarriesItsPartAndTheLoaderKnowsThem) {
    ViewerScene& s = Build();
    auto& loader = s.Loader();

    EXPECT_NE(Object("XR Origin").GetComponent<TeleportationProvider>(), nullptr);
    SceneObject& head = Object("Main Camera");
    EXPECT_EQ(head.Tag(), "MainCamera");
    EXPECT_EQ(head.GetComponent<Camera>(), &s.MainCamera());
    EXPECT_FLOAT_EQ(head.GetTransform().Position().y, ViewerScene::k_EyeHeight);
    EXPECT_EQ(head.GetTransform().Parent(), &Object("XR Origin").GetTransform());
    EXPECT_EQ(Object("Right Controller").GetTransform().Parent(), &Object("XR Origin").GetTransform());

    SceneObject& splats = Object("Splat Renderer");
    EXPECT_FALSE(splats.ActiveSelf()) << "inactive until a scene is handed over";
    EXPECT_EQ(loader.targetRenderer.Get(), splats.GetComponent<Orvex::OrvexRenderer>());

    SceneObject& shell = Object("Scene Loader");
    EXPECT_EQ(shell.GetComponent<Viewer::RuntimeSplatLoader>(), &loader);
    EXPECT_EQ(shell.GetComponent<Viewer::SplatCatalogManager>(), &s.Catalog());
    EXPECT_EQ(s.Catalog().SplatLoader(), nullptr) << "found before the first frame";
    EXPECT_EQ(loader.fileBrowserDialogObject.Get(), &Object("File Dialog"));

    SceneObject& menu = Object("VR Menu");
    EXPECT_NE(menu.GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(loader.vrMenuControllerInstance.Get(), menu.GetComponent<Viewer::VRMenuController>());
    EXPECT_EQ(loader.vrUrlInputField.Get(), Object("URL Input Field").GetComponent<InputField>());
    EXPECT_NE(Object("URL Input Field").GetComponent<ManagedInputField>(), nullptr);
    EXPECT_EQ(loader.vrDownloadProgressText.Get(), Object("Status").GetComponent<Text>());
    EXPECT_EQ(s.Catalog().gridLayoutContentPanel.Get(), Object("Catalog Grid").GetComponent<RectTransform>());
    EXPECT_NE(Object("Catalog Grid").GetComponent<GridLayoutGroup>(), nullptr);
    EXPECT_NE(Object("Event System").GetComponent<EventSystem>(), nullptr);
    // The settings resource the renderer looks up: a material set for each layout.
    const Ref<Orvex::OrvexSettings> settings = Resources::Load<Orvex::OrvexSettings>("OrvexSettings");
    // An assertion that stops the test, since the next lines dereference the settings.
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Materials.size(), 2u);
    EXPECT_TRUE(settings->Valid());

    // The toggle listens on the hand, which stays active while the menu is hidden.
    auto* listener = Object("Right Controller").GetComponent<Viewer::VRMenuInputListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->targetMenuController.Get(), menu.GetComponent<Viewer::VRMenuController>());
    ASSERT_NE(listener->toggleMenuAction.action(), nullptr);
    // Exactly one binding is required before index 0 is read. Its path is the control that the
    // menu toggle test presses.
    ASSERT_EQ(listener->toggleMenuAction.action()->Bindings().size(), 1u);
    EXPECT_EQ(listener->toggleMenuAction.action()->Bindings()[0]->path, "<XRController>/primaryButton");

    OnScreenKeyboard* keyboard = Object("On-Screen Keyboard").GetComponent<OnScreenKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(OnScreenKeyboard::Instance.Get(), keyboard);
    for (const std::string& name : KeyNames()) {
        SCOPED_TRACE(name);
        Key* key = Object(name).GetComponent<Key>();
        ASSERT_NE(key, nullptr);
        // The first four characters are the "Key " prefix, so "Key a" must have the primary value
        // "a".
        EXPECT_EQ(ToUtf8(key->primaryValue), name.substr(4));
        // Being in the scene is not enough: the keyboard's own list has to hold this same key
        // component as well.
        EXPECT_NE(std::find(keyboard->keys.begin(), keyboard->keys.end(), Ref<Key>(key)), keyboard->keys.end());
    }
    EXPECT_EQ(ToUtf8(Object("Key 2").GetComponent<Key>()->secondaryValue), "@");
    // Pairs each special key's object name with a pointer to the keyboard member that should refer
    // to its button. The loop below applies that pointer to the keyboard, so two roles swapped by
    // mistake show up under the key's name.
    const std::vector<std::pair<const char*, Ref<Button> OnScreenKeyboard::*>> specials = {
        {"Key Shift", &OnScreenKeyboard::shiftButton},     {"Key Caps", &OnScreenKeyboard::capsLockButton},
        {"Key Back", &OnScreenKeyboard::backspaceButton},  {"Key Delete", &OnScreenKeyboard::deleteButton},
        {"Key Space", &OnScreenKeyboard::spaceButton},     {"Key Enter", &OnScreenKeyboard::enterButton},
        {"Key Left", &OnScreenKeyboard::leftArrowButton},  {"Key Right", &OnScreenKeyboard::rightArrowButton}};
    for (const auto& [name, role] : specials)
        EXPECT_EQ((keyboard->*role).Get(), Object(name).GetComponent<Button>()) << name;

    // Before the first frame the keyboard hides itself; the menu's controls are shown.
    Frame();
    EXPECT_FALSE(Object("On-Screen Keyboard").ActiveSelf());
    for (const char* name : {"Open File Button", "URL Input Field", "Load URL Button", "System Keyboard Button",
                             "Test Stream Button", "Clear Cache Button", "Refresh Catalog Button", "Status"})
        EXPECT_TRUE(CanvasLayout::WorldRect(Object(name))) << name << " is shown";
}

TEST_F(ViewerSceneTest, TheLoadersButtonsRunTheirOperations) {
    // Started before Build, because the configured stream URL is taken from the running server.
    NginxServer server;
    server.WriteFile("public/stream.ply", "not a scene");
    server.WriteFile("public/typed.ply", "not a scene either");
    Viewer::ShellConfig config;
    config.defaultStreamURL = server.Url("/public/stream.ply");
    ViewerScene& s = Build(config);
    Frame();

    // Clear Cache: the scene files at the top of the cache folder go, others stay.
    std::ofstream(CacheFolder() / "streamed_scene.ply") << "old";
    // Both streams are temporaries, so each file is flushed and closed at the end of its own
    // statement, before the click looks at the folder.
    std::ofstream(CacheFolder() / "notes.png") << "kept";
    Click("Clear Cache Button");
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "streamed_scene.ply"));
    // Also shows that the folder could be written to; without that, the check that the scene file
    // is gone would pass even if it had never been created.
    EXPECT_TRUE(std::filesystem::exists(CacheFolder() / "notes.png"));

    // Open File: the load dialog opens, and its object stands 2 m ahead of the camera.
    Click("Open File Button");
    // Must hold before the first request is read. The count of one also shows that a single click
    // opens a single dialog.
    ASSERT_EQ(dialog->Requests().size(), 1u);
    EXPECT_EQ(dialog->Requests()[0].title, "Load");
    EXPECT_TRUE(Object("File Dialog").ActiveSelf());
    const Transform& eye = s.MainCamera().GetTransform();
    EXPECT_LT(Vector3::Distance(Object("File Dialog").GetTransform().Position(), eye.Position() + eye.Forward() * 2),
              1e-4f);
    dialog->Cancel();

    // System Keyboard: the system keyboard opens on the URL field's text.
    InputField& field = *s.Loader().vrUrlInputField;
    // The text set here serves twice: the system keyboard must open with it, and Load URL later
    // streams it.
    field.SetText(ToUtf16(server.Url("/public/typed.ply")));
    Click("System Keyboard Button");
    ASSERT_NE(SystemKeyboard::Current(), nullptr);
    EXPECT_EQ(ToUtf8(SystemKeyboard::Current()->Text()), server.Url("/public/typed.ply"));
    EXPECT_EQ(SystemKeyboard::Current()->Options().type, SystemKeyboardType::URL);
    SystemKeyboard::Current()->Close(SystemKeyboardStatus::Done);

    // Test Stream streams the configured URL, Load URL the field's; each ends in the reader's
    // refusal, which leaves the loader idle.
    auto streamed = [&](const std::string& path) {
        // Waits for two things together: a logged 200 for the path and a loader that is no longer
        // downloading. The log line alone could come while the loader is still handling the data,
        // and an idle loader alone would not show which file was fetched. Any earlier matching
        // line counts, so each button is given a path of its own.
        return FramesUntil([&] {
            for (const std::string& line : server.AccessLogLines())
                if (line.starts_with("GET " + path + " 200"))
                    return !s.Loader().isDownloading;
            return false;
        });
    };
    Click("Test Stream Button");
    // Checked without stepping a frame: the click itself must start the download. Seeing true here
    // makes the later false mean a finished download, not one that never began.
    EXPECT_TRUE(s.Loader().isDownloading);
    EXPECT_TRUE(streamed("/public/stream.ply"));
    EXPECT_EQ(s.StatusText(), "Render Compilation Error!");
    Click("Load URL Button");
    EXPECT_TRUE(s.Loader().isDownloading);
    EXPECT_TRUE(streamed("/public/typed.ply"));
}

TEST_F(ViewerSceneTest, RefreshBuildsNamedTilesThatStreamTheirScenes) {
    NginxServer server;
    server.WriteFile("public/one.ply", "first");
    server.WriteFile("public/two.ply", "second");
    Build({}, server.Url("/catalog.json"));
    // Lets the start-up request reach the log before the catalog file exists. It also fixes the
    // count used further down: start-up is the first logged request, the two refreshes the second
    // and third.
    FramesUntil([&] { return server.AccessLogLines().size() >= 1; }); // the start-up fetch: 404
    Frame();
    EXPECT_TRUE(Object("Catalog Grid").GetTransform().Children().empty());

    // Entries name the loop-back host without a port, as the catalog rewrites them to its own.
    server.WriteFile("catalog.json", R"([{"title": "One", "thumbnailUrl": "", "splatUrl": "http://127.0.0.1/public/one.ply"},
        {"title": "Two", "thumbnailUrl": "", "splatUrl": "http://127.0.0.1/public/two.ply"}])");
    Click("Refresh Catalog Button");
    // Waits for the last of the two tiles, then steps one more frame before captions and
    // rectangles are read.
    ASSERT_TRUE(FramesUntil([&] { return ViewerScene::Find("Tile 1") != nullptr; }));
    Frame();
    for (const auto& [tile, caption] : {std::pair{"Tile 0", "One"}, std::pair{"Tile 1", "Two"}}) {
        EXPECT_EQ(Text::FindInChildren(Object(tile)).front()->GetText(), caption);
        EXPECT_TRUE(CanvasLayout::WorldRect(Object(tile))) << tile << " is shown";
    }
    // A second refresh replaces the tiles; the new ones are numbered from 0 again.
    Click("Refresh Catalog Button");
    // Waiting for a tile by name would succeed at once here, as the first refresh left tiles with
    // the same names. The third logged request shows instead that the second refresh has reached
    // the server.
    ASSERT_TRUE(FramesUntil([&] { return server.AccessLogLines().size() >= 3; }));
    Frame();
    Frame();
    // Two children, not four: the old tiles have to be gone, not merely joined by new ones.
    EXPECT_EQ(Object("Catalog Grid").GetTransform().Children().size(), 2u);
    EXPECT_NE(ViewerScene::Find("Tile 0"), nullptr);
    EXPECT_NE(ViewerScene::Find("Tile 1"), nullptr);

    Click("Tile 1");
    EXPECT_TRUE(FramesUntil([&] {
        const auto lines = server.AccessLogLines();
        // The emptiness check guards the call to back. The catalog entry gave no port, so this
        // request arriving here shows that the address was rewritten to the catalog's server.
        return !lines.empty() && lines.back().starts_with("GET /public/two.ply 200");
    }));
}

TEST_F(ViewerSceneTest, TheUrlFieldIsTypedIntoOnTheKeyboardsKeys) {
    ViewerScene& s = Build();
    Frame();
    InputField& field = *s.Loader().vrUrlInputField;
    auto* managed = Object("URL Input Field").GetComponent<ManagedInputField>();

    Click("URL Input Field");
    Frame();
    EXPECT_TRUE(managed->IsEditing());
    EXPECT_TRUE(Object("On-Screen Keyboard").ActiveSelf());
    EXPECT_EQ(s.Keyboard().Target(), &field);

    // Each step: the keys clicked, then the text and caret they leave.
    const std::vector<std::pair<std::vector<const char*>, std::pair<const char*, int>>> steps = {
        {{"Key h", "Key t", "Key p"}, {"htp", 3}},
        {{"Key Left", "Key t", "Key Right"}, {"http", 4}},
        {{"Key Shift", "Key 1", "Key 1"}, {"http!1", 6}},
        {{"Key Caps", "Key q", "Key Caps", "Key q"}, {"http!1Qq", 8}},
        {{"Key Back", "Key Left", "Key Delete"}, {"http!1", 6}},
        {{"Key Space", "Key :", "Key /", "Key .", "Key -", "Key _", "Key @"}, {"http!1 :/.-_@", 13}},
        {{"Key ?", "Key =", "Key &", "Key %", "Key 0"}, {"http!1 :/.-_@?=&%0", 18}},
    };
    // The steps build on one another, as the field is never reset. From "htp" with the caret at 3,
    // Left moves it to 2, "t" gives "http" with the caret at 3, and Right moves it to 4. Shift
    // lasts for one key, so two presses of 1 give "!1", while Caps holds until it is pressed
    // again. In the fifth step Back removes "q", Left steps before "Q" and Delete removes it,
    // leaving the caret at 6.
    for (const auto& [keys, result] : steps) {
        // No frame is stepped between clicks, so each key must change the text and caret within
        // its own click.
        for (const char* key : keys)
            Click(key);
        EXPECT_EQ(InputText(field), result.first) << keys.front();
        EXPECT_EQ(field.CaretPosition(), result.second) << keys.front();
    }

    // Enter ends editing and hides the keyboard; the text stays for Load URL.
    Click("Key Enter");
    Frame();
    EXPECT_FALSE(managed->IsEditing());
    EXPECT_FALSE(Object("On-Screen Keyboard").ActiveSelf());
    EXPECT_EQ(InputText(field), "http!1 :/.-_@?=&%0");
}

TEST_F(ViewerSceneTest, TheRightControllersPrimaryButtonTogglesTheMenu) {
    ViewerScene& s = Build();
    InputSystem::AddDevice("XRController");
    Frame();
    SceneObject& menu = Object("VR Menu");
    // One full press: down for a frame, then up for a frame. The release lets the next call be a
    // new press, and the menu must change once per call, not once per frame.
    auto press = [&] {
        InputSystem::SetControl("<XRController>/primaryButton", true);
        Frame();
        InputSystem::SetControl("<XRController>/primaryButton", false);
        Frame();
    };
    ASSERT_TRUE(menu.ActiveSelf());
    press();
    EXPECT_FALSE(menu.ActiveSelf());
    // The button is not switched off itself; it has no rectangle because the menu holding it is
    // hidden.
    EXPECT_FALSE(CanvasLayout::WorldRect(Object("Load URL Button")));
    // Shown again in front of the camera, wherever it looks now.
    s.MainCamera().GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    press();
    EXPECT_TRUE(menu.ActiveSelf());
    const Vector3 eye = s.MainCamera().GetTransform().Position();
    // With the camera turned 90 degrees about the vertical axis its forward direction lies along
    // +x, so two units ahead is the eye position plus (2, 0, 0). A menu left where it stood before
    // the turn would fail this.
    EXPECT_LT(Vector3::Distance(menu.GetTransform().Position(), eye + Vector3{2, 0, 0}), 1e-4f);
}
