/*
 * Runs the catalog manager and the scene loader against local nginx servers and checks the tiles,
 * requests and log lines that result. A test writes its documents to a server, lets MakeCatalog
 * point the manager at them, and steps the world on the real clock until the manager's tasks have
 * ended. Results are read back from the grid's children, the server's access log and the captured
 * application log. The fixture holds the world, the log and a cache folder of its own, and its
 * destructor scans the captured log for credentials after each test. Settings of the manager must
 * be in place before the first frame, because that is when its first fetch starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <functional>
#include <iterator>
#include <stb/stb_image_write.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Engine/IO/Application.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/HttpSettings.h"
#include "Engine/Scene/Template.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Support/CredentialScan.h"
#include "Support/NginxServer.h"
#include "Support/ScopedEnvironmentVariable.h"
#include "Support/StalledUpstream.h"
#include "Support/TestFolder.h"

using namespace Engine;
using Orvex::Test::NginxServer;
using Viewer::RuntimeSplatLoader;
using Viewer::SplatCatalogManager;
namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

const char kUser[] = "catalog-reader-5k";
const char kPassword[] = "pw-7Hq2-catalog";
// Differs from the white that a shown thumbnail gets, so a view still in this colour proves that
// the catalog left it alone.
const Color kPlaceholderColor{0.5f, 0.5f, 0.5f, 1};

// The encoder's output callback: context is the string that Png passes in. It appends, so the
// result is right however many pieces the encoder delivers.
void Append(void* context, void* data, int size) {
    auto& out = *static_cast<std::string*>(context);
    out.append(static_cast<const char*>(data), size_t(size));
}

// A PNG of width x height of noise, about 4 bytes per pixel.
std::string Png(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // The seed is fixed, so each run gets the same bytes. It must not be zero: xorshift would then
    // yield zeros for ever, and the image would shrink to almost nothing and no longer be slow to
    // send.
    uint32_t state = 2463534242u; // xorshift: noise that deflate cannot shrink
    for (uint8_t& byte : rgba) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state);
    }
    std::string out;
    EXPECT_NE(stbi_write_png_to_func(&Append, &out, width, height, 4, rgba.data(), width * 4), 0);
    return out;
}

// GoogleTest builds a new fixture for each test, so the world, the captured log and the cache
// folder start fresh. The HTTP settings and the log echo are static and outlive it, which is why
// the destructor puts them back.
class CatalogServerTest : public ::testing::Test {
protected:
    // The loader sweeps its cache folder when created: give every test a folder of its own.
    CatalogServerTest() {
        Log::SetEchoToStderr(false);
    }

    ~CatalogServerTest() override {
        // No run may show credential material in any form.
        std::vector<std::string> lines;
        for (const LogEntry& entry : log.Entries())
            lines.push_back(entry.message);
        Orvex::Test::ExpectNoCredentials(lines, kUser, kPassword);
        // Without these resets the next test would inherit this server's certificate path or the
        // one-second stall limit of the stall test.
        HttpSettings::SetCaBundlePath("");
        HttpSettings::SetStallTimeoutSeconds(HttpSettings::k_DefaultStallTimeoutSeconds);
        Log::SetEchoToStderr(true);
    }

    static NginxServer::Options WithCredentials(bool tls) {
        NginxServer::Options options;
        options.tls = tls;
        options.user = kUser;
        options.password = kPassword;
        // Bytes per second. A 64 KiB body then takes about four seconds, long enough for a test to
        // act while the download still runs.
        options.rateLimit = 16 * 1024;
        return options;
    }

    // The shell's object with the loader and the catalog, configured but not yet started.
    SplatCatalogManager& MakeCatalog(const std::string& catalogUrl, bool withLoader = true) {
        // Without the loader the member stays null, so a test that passes false must not touch it.
        if (withLoader)
            loader = shell->AddComponent<RuntimeSplatLoader>().Get();
        // The component does not fetch yet, so a test may still change its password or template
        // between this call and the first world.Step().
        manager = shell->AddComponent<SplatCatalogManager>().Get();
        manager->catalogJsonUrl = catalogUrl;
        manager->serverUsername = kUser;
        manager->serverPassword = kPassword;
        manager->gridLayoutContentPanel = Ref<RectTransform>(&content);
        // The scale of 2 and the turn of 90 degrees are there to be undone: the first test expects
        // tiles with scale one and no rotation. The thumbnail sits below a frame, so finding it
        // takes a search through all descendants, not just the root's children.
        manager->tileTemplate = Template("Tile", [this](SceneObject& root) {
            RectTransform::Of(root);
            root.AddComponent<Button>();
            root.GetTransform().SetLocalScale({2, 2, 2});
            root.GetTransform().SetLocalEulerAngles({0, 90, 0});
            Ref<SceneObject> frame = SceneObject::Create("Frame", &root.GetTransform());
            RawImage& image = *SceneObject::Create("Thumbnail", &frame->GetTransform())->AddComponent<RawImage>();
            image.SetTexture(placeholder);
            image.SetColor(kPlaceholderColor);
            Text::CreateLabelObject("Caption", root.GetTransform()).SetText("template caption");
        });
        return *manager;
    }

    // Runs frames on the real clock (the HTTP thread works on it) until done holds.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // The limit counts real time on a steady clock, so a change of the system time cannot
        // shorten or stretch it.
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before each frame and before the deadline, so one that already
        // holds returns true even when time has run out.
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            // Each pass advances the world by 20 ms but sleeps for just 2 ms, so world time may
            // run well ahead of the real time that the network needs. Waits for a request must
            // therefore depend on a condition, not on a number of frames.
            world.Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // At least one frame (the first fetch starts before the first), then until the catalog's
    // tasks have ended, then one more for the destruction they scheduled.
    bool RunUntilIdle() {
        // Before this frame the first fetch has not started and the task count is zero, so the
        // wait below would end at once with nothing loaded.
        world.Step(0.02);
        return RunUntil([this] { return manager->RunningTaskCount() == 0; }) &&
               RunUntil([] { return true; }); // one more frame for the deferred destruction
    }

    // The tiles that stay: children of the grid not leaving at the end of the frame.
    std::vector<SceneObject*> Tiles() const {
        // After a rebuild the old tiles remain children until the frame ends. Skipping those
        // scheduled for destruction keeps old and new tiles from being counted together. The order
        // is that of the children, which the tests match against the order of the catalog's
        // entries.
        std::vector<SceneObject*> tiles;
        for (Transform* child : content.GetTransform().Children())
            if (!child->GetSceneObject().IsDestroyScheduled())
                tiles.push_back(&child->GetSceneObject());
        return tiles;
    }
    // Dereferences without a check, so it is for tiles that have a label; the same holds for View
    // and a tile's image.
    static std::string Caption(SceneObject& tile) { return tile.GetComponentInChildren<Text>()->GetText(); }
    static RawImage& View(SceneObject& tile) { return *tile.GetComponentInChildren<RawImage>(); }
    void Click(SceneObject& tile) { events.PointerClick(tile); }
    // The URLs the loader was asked to stream, as its download tasks log them.
    std::vector<std::string> StreamedUrls() const {
        // The list is rebuilt from the captured log at each call, in the order of the requests, so
        // log.Clear() empties it too.
        const std::string prefix = "[Auth Debug] URL: ";
        std::vector<std::string> urls;
        for (const std::string& line : log.Messages(LogLevel::Information))
            if (line.starts_with(prefix))
                urls.push_back(line.substr(prefix.size()));
        return urls;
    }
    fs::path DownloadCacheFile() const { return Application::TemporaryCachePath() / "downloaded_package.tmp"; }

    // Each entry is title, thumbnail URL and scene URL, in that order. The strings go in without
    // JSON escaping, so a quote or backslash in one would break the document. A single {"A", "",
    // ""} becomes [{"title":"A","thumbnailUrl":"","splatUrl":""}].
    std::string CatalogBody(const std::vector<std::vector<std::string>>& entries) {
        std::string body = "[";
        for (const auto& e : entries) {
            // The body starts as "[", so a length above one means that an entry is already there
            // and a comma is due.
            if (body.size() > 1)
                body += ",";
            body += "{\"title\":\"" + e[0] + "\",\"thumbnailUrl\":\"" + e[1] + "\",\"splatUrl\":\"" + e[2] + "\"}";
        }
        return body + "]";
    }

    // Declared before the world: the loader sweeps the cache when the world destroys it.
    TestFolder ownFolder;
    // Must come before cacheHome, whose initialiser reads this path; members are built in the
    // order of their declaration.
    const fs::path folder = ownFolder.Path();
    ScopedEnvironmentVariable cacheHome{"XDG_CACHE_HOME", folder.c_str()};
    // Declared before the world, so it is built first and destroyed last, and can still take what
    // the objects log while the world is torn down.
    LogCapture log;
    World world;
    Ref<SceneObject> canvas = SceneObject::Create("Canvas");
    // This reference and those to the content and the grid point at components that belong to
    // scene objects, so they hold just as long as those objects live.
    EventSystem& events = *canvas->AddComponent<EventSystem>();
    Ref<SceneObject> contentObject = SceneObject::Create("Content", &canvas->GetTransform());
    RectTransform& content = RectTransform::Of(*contentObject);
    GridLayoutGroup& grid = *contentObject->AddComponent<GridLayoutGroup>();
    Ref<Texture2D> placeholder = Object::Create<Texture2D>(2, 2);
    Ref<SceneObject> shell = SceneObject::Create("Shell");
    // Plain pointers that MakeCatalog fills in. They do not turn null when the component is
    // destroyed.
    RuntimeSplatLoader* loader = nullptr;
    SplatCatalogManager* manager = nullptr;
};
} // namespace

TEST_F(CatalogServerTest, BuildsTilesWithThumbnailsFromTheCatalogOverHttps) {
    NginxServer server(WithCredentials(true));
    // Has to precede the first frame: the first fetch is already an HTTPS request and needs this
    // certificate to accept the server.
    HttpSettings::SetCaBundlePath(server.CertificatePath());
    const std::string root = server.BaseUrl(); // https://localhost:<port>
    // Each image has its own size (3x2, 4x5, 6x1), so a thumbnail that lands on the wrong tile
    // shows up as a wrong width or height.
    server.WriteFile("thumbs/garden.png", Png(3, 2));
    server.WriteFile("thumbs/my thumb \xC3\xBC.png", Png(4, 5));
    // The file's name holds a literal "%25". The catalog's URL is taken as unencoded text, so its
    // "%" is encoded once more and the request asks for 100%2525.png, which the server decodes
    // back to this name.
    server.WriteFile("thumbs/100%25.png", Png(6, 1));
    // The entries cover the ways a URL gets rewritten: spaces around it, the loop-back host under
    // both names without a port, characters that need encoding, an address that already names this
    // server, and no URL at all.
    server.WriteFile("catalog.json", CatalogBody({
        {"Garden", "http://127.0.0.1/thumbs/garden.png", " http://localhost/scenes/garden.ply "},
        {"Sz\xC3\xA8ne", "http://localhost/thumbs/my thumb \xC3\xBC.png", root + "/scenes/pre%20encoded.zip"},
        {"Percent", "http://127.0.0.1/thumbs/100%25.png", "http://127.0.0.1/scenes/all 100%.ply"},
        {"Bare", "", ""},
    }));
    grid.constraintCount = 2;
    MakeCatalog(root + "/catalog.json");
    ASSERT_TRUE(RunUntilIdle());

    const std::vector<SceneObject*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 4u);
    const char* captions[] = {"Garden", "Sz\xC3\xA8ne", "Percent", "Bare"};
    const int sizes[][2] = {{3, 2}, {4, 5}, {6, 1}};
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(Caption(*tiles[i]), captions[i]);
        // The template's own scale and rotation must not survive on the tile.
        EXPECT_EQ(tiles[i]->GetTransform().LocalScale(), Vector3::One());
        EXPECT_EQ(tiles[i]->GetTransform().LocalRotation(), Quaternion::Identity());
        RawImage& view = View(*tiles[i]);
        if (i < 3) {
            // These two are assertions because the lines below dereference the texture.
            ASSERT_NE(view.GetTexture(), placeholder.Get());
            ASSERT_NE(view.GetTexture(), nullptr);
            EXPECT_EQ(view.GetTexture()->Width(), sizes[i][0]);
            EXPECT_EQ(view.GetTexture()->Height(), sizes[i][1]);
            EXPECT_TRUE(view.HoldsTexture());
            EXPECT_EQ(view.GetColor(), Color::White());
        } else {
            EXPECT_EQ(view.GetTexture(), placeholder.Get()) << "no thumbnail URL, no request";
            EXPECT_EQ(view.GetColor(), kPlaceholderColor);
        }
    }
    EXPECT_NE(tiles[0]->GetTransform().LocalPosition(), tiles[1]->GetTransform().LocalPosition())
        << "the grid lays the tiles out";

    // The catalog and the rewritten thumbnails are the catalog server's own: credentials on all.
    std::vector<std::string> lines = server.AccessLogLines(4);
    // The catalog has to come first, since the thumbnail URLs are read from it. The thumbnails are
    // requested side by side and may arrive in any order, so the lines after the first are sorted
    // before the comparison.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GET /catalog.json 200 auth=yes accept-encoding=identity",
                         "GET /thumbs/100%2525.png 200 auth=yes accept-encoding=identity",
                         "GET /thumbs/garden.png 200 auth=yes accept-encoding=identity",
                         "GET /thumbs/my%20thumb%20%C3%BC.png 200 auth=yes accept-encoding=identity",
                     }));

    // Checked before the clicks, because each streamed URL adds lines to the log. The message
    // after << is evaluated on failure alone, so front() is never called on an empty list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;

    // Each click replaces the download of the one before; the last, with no scene URL, only
    // stops it.
    for (SceneObject* tile : tiles)
        Click(*tile);
    // Four clicks give three URLs, as the last tile has none. The host becomes the catalog
    // server's, and encoding is applied to the text as it stands: "pre%20encoded" turns into
    // "pre%2520encoded", and "all 100%" into "all%20100%25". No frame runs between the clicks and
    // this check, so the click itself must start the download.
    EXPECT_EQ(StreamedUrls(), (std::vector<std::string>{
                                  root + "/scenes/garden.ply",
                                  root + "/scenes/pre%2520encoded.zip",
                                  root + "/scenes/all%20100%25.ply",
                              }));
    EXPECT_FALSE(loader->isDownloading);
}

TEST_F(CatalogServerTest, ThumbnailOnAnotherAuthorityGoesWithoutCredentials) {
    NginxServer catalogServer(WithCredentials(false));
    NginxServer other(WithCredentials(false));
    // Upper-case host: not rewritten, and another authority than 127.0.0.1.
    const std::string otherRoot = "http://LOCALHOST:" + std::to_string(other.Port());
    other.WriteFile("public/far.png", Png(5, 5));
    // This server accepts the same user and password as the catalog's. Had the credentials been
    // sent along, the answer would be 200 and not the 401 expected below, and the log would read
    // auth=yes.
    other.WriteFile("private.png", Png(5, 5));
    catalogServer.WriteFile("catalog.json", CatalogBody({
        {"Far", otherRoot + "/public/far.png", ""},
        {"Locked", otherRoot + "/private.png", ""},
    }));
    MakeCatalog(catalogServer.Url("/catalog.json"));
    ASSERT_TRUE(RunUntilIdle());

    const std::vector<SceneObject*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 2u);
    ASSERT_NE(View(*tiles[0]).GetTexture(), nullptr);
    EXPECT_EQ(View(*tiles[0]).GetTexture()->Width(), 5);
    EXPECT_EQ(View(*tiles[1]).GetTexture(), placeholder.Get());

    EXPECT_EQ(catalogServer.AccessLogLines(1), (std::vector<std::string>{
                                                   "GET /catalog.json 200 auth=yes accept-encoding=identity"}));
    std::vector<std::string> lines = other.AccessLogLines(2);
    // The two thumbnails are requested side by side, so their order in the access log is not
    // fixed.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /private.png 401 auth=no accept-encoding=identity",
                                               "GET /public/far.png 200 auth=no accept-encoding=identity"}));

    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The message shows the host in lower case although the catalog wrote LOCALHOST.
    const std::string expected = "[Thumbnail Error] Failed pulling image from http://localhost:" +
                                 std::to_string(other.Port()) + "/private.png: ";
    EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
    EXPECT_GT(errors[0].size(), expected.size()) << "the request's error text follows";
}

TEST_F(CatalogServerTest, CredentialsGoAsAscii) {
    // The deployment's password holds characters outside ASCII; the server knows them as "?".
    NginxServer::Options options = WithCredentials(false);
    options.password = "pw-gr?n-?-7";
    NginxServer server(options);
    server.WriteFile("catalog.json", CatalogBody({{"One", "", ""}}));
    MakeCatalog(server.Url("/catalog.json"));
    // The spaces at both ends are trimmed, and each character outside ASCII becomes one "?",
    // whatever its length in UTF-8: the two bytes C3 BC give one and the three bytes E2 82 AC give
    // one. The result is "pw-gr?n-?-7", the password set on the server above.
    manager->serverPassword = "  pw-gr\xC3\xBCn-\xE2\x82\xAC-7 ";
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Tiles().size(), 1u);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
}

TEST_F(CatalogServerTest, FailedFetchesLeaveTheTilesStanding) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("catalog.json", CatalogBody({{"Old", "", "http://127.0.0.1/old.ply"}}));
    server.WriteFile("object.json", "{\"title\":\"x\"}");
    server.WriteFile("broken.json", "[{\"title\":");
    MakeCatalog(server.Url("/catalog.json"));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(Tiles().size(), 1u);
    // Kept to compare by address: a tile that was rebuilt with the same caption would not pass for
    // this one.
    SceneObject* const oldTile = Tiles()[0];

    const struct {
        const char* name;
        std::string url;
        std::string password;
        std::string logged; // the start of the one error line
    } cases[] = {
        {"wrong password", server.Url("/catalog.json"), "wrong", "[Catalog Server] Connection Error: "},
        {"missing document", server.Url("/absent.json"), kPassword, "[Catalog Server] Connection Error: "},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(NginxServer::FreePort()) + "/catalog.json",
         kPassword, "[Catalog Server] Connection Error: "},
        {"an object, no array", server.Url("/object.json"), kPassword,
         "SplatCatalogWrapper::FromBareArray(): \"items\" is not an array"},
        {"no JSON", server.Url("/broken.json"), kPassword, "[json.exception.parse_error"},
        {"no URI", "catalog.json", kPassword, ""},
        {"empty URL", "", kPassword, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must log exactly one entry, so those of the case before have to go first.
        log.Clear();
        manager->catalogJsonUrl = c.url;
        manager->serverPassword = c.password;
        manager->RefreshRemoteCatalog();
        ASSERT_TRUE(RunUntilIdle());
        ASSERT_EQ(Tiles(), std::vector<SceneObject*>{oldTile});
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Compares the start of the line alone, since the rest is the request's or parser's own
        // text. An empty expected string matches anything, so the last two cases check just that
        // there is one error.
        EXPECT_EQ(errors[0].substr(0, c.logged.size()), c.logged) << errors[0];
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    // The first fetch and the four cases that reached the server.
    EXPECT_EQ(server.AccessLogLines(5).size(), 5u);
}

TEST_F(CatalogServerTest, StalledCatalogAndThumbnailRequestsEndAsConnectionErrors) {
    // Set before the first request, so that a silent connection is given up after a second and not
    // after the default time.
    HttpSettings::SetStallTimeoutSeconds(1);
    Orvex::Test::StalledUpstream upstream("[{\"title\":", 100 * 1000);
    NginxServer::Options options = WithCredentials(false);
    // The stalled upstream answers for the paths under /upstream/. The plain catalog.json still
    // comes from a file, so the second half of the test gets a good catalog whose thumbnail
    // stalls.
    options.upstreamPort = upstream.Port();
    NginxServer server(options);
    server.WriteFile("catalog.json", CatalogBody({{"Stalled", "http://127.0.0.1/upstream/thumb.png", ""}}));
    // Generous bounds: only the outcome counts.
    const auto runUntilIdle = [&] {
        world.Step(0.02);
        return RunUntil([this] { return manager->RunningTaskCount() == 0; }, 120);
    };

    MakeCatalog(server.Url("/upstream/catalog.json"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(Tiles().empty());
    std::vector<std::string> errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[Catalog Server] Connection Error: ")) << errors[0];

    // Clears the first half's connection error, so that the count below covers the thumbnail's
    // error alone.
    log.Clear();
    manager->catalogJsonUrl = server.Url("/catalog.json");
    manager->RefreshRemoteCatalog();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(Tiles().size(), 1u);
    // A failed thumbnail costs the tile its picture but not its place in the grid.
    EXPECT_EQ(View(*Tiles()[0]).GetTexture(), placeholder.Get());
    errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[Thumbnail Error] Failed pulling image from " +
                                      server.Url("/upstream/thumb.png") + ": "))
        << errors[0];
}

TEST_F(CatalogServerTest, EmptyArrayDestroysEveryTileAtTheEndOfTheFrame) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("catalog.json", CatalogBody({{"A", "", ""}, {"B", "", ""}}));
    MakeCatalog(server.Url("/catalog.json"));
    ASSERT_TRUE(RunUntilIdle());
    const std::vector<SceneObject*> old = Tiles();
    ASSERT_EQ(old.size(), 2u);
    // A Ref tests false once its object is destroyed, while the plain pointers in old would
    // dangle. That makes it the way to see the destruction from the hook and at the end.
    const Ref<SceneObject> first(old[0]);
    // Anything under the grid goes, not only tiles.
    Ref<SceneObject> stray = SceneObject::Create("Stray", &content.GetTransform());
    // Render hooks run after the frame's steps and before its destruction.
    bool stoodThroughTheFrame = false;
    // The test of first comes before its use because the hook also runs in frames after the tile
    // is gone. The |= keeps a single sighting through later frames.
    world.AddRenderHook([&] { stoodThroughTheFrame |= first && first->IsDestroyScheduled(); });

    server.WriteFile("catalog.json", " [ ] ");
    manager->RefreshRemoteCatalog();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(stoodThroughTheFrame) << "destroyed at the end of the frame of the rebuild, not at once";
    EXPECT_FALSE(first);
    EXPECT_FALSE(stray);
    EXPECT_EQ(content.GetTransform().ChildCount(), 0);
}

TEST_F(CatalogServerTest, ThumbnailsThatCannotBeShownAreSkippedSilently) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("thumbs/empty.png", "");
    server.WriteFile("thumbs/text.png", "this is no image");
    server.WriteFile("thumbs/too-wide.png", Png(8193, 1));
    // Together with the line above this pins the limit from both sides: 8192 pixels wide is shown,
    // 8193 is not.
    server.WriteFile("thumbs/widest.png", Png(8192, 1));
    server.WriteFile("slow/gone.png", Png(100, 100)); // at least a second at the rate limit
    // Bodies that once froze the main thread or made the decoder write out of bounds.
    for (const char* name : {"hdr-infinite-loop-166B.hdr", "jpeg-build-huffman-oob-9B.jpg", "tga-6168x6168-24B.tga"}) {
        std::ifstream in(std::string(ORVEX_REPRO_DIR) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        server.WriteFile(std::string("thumbs/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    server.WriteFile("catalog.json", CatalogBody({
        {"Empty", "http://127.0.0.1/thumbs/empty.png", ""},
        {"Text", "http://127.0.0.1/thumbs/text.png", ""},
        {"Too wide", "http://127.0.0.1/thumbs/too-wide.png", ""},
        {"Widest", "http://127.0.0.1/thumbs/widest.png", ""},
        {"Gone", "http://127.0.0.1/slow/gone.png", ""},
        {"HDR", "http://127.0.0.1/thumbs/hdr-infinite-loop-166B.hdr", ""},
        {"Huffman", "http://127.0.0.1/thumbs/jpeg-build-huffman-oob-9B.jpg", ""},
        {"TGA", "http://127.0.0.1/thumbs/tga-6168x6168-24B.tga", ""},
    }));
    MakeCatalog(server.Url("/catalog.json"));
    // Waits for the tiles, not for idleness: the slow thumbnail holds about 40,000 bytes and needs
    // over two seconds at 16 KiB per second, so its request is still running when its view is
    // destroyed.
    ASSERT_TRUE(RunUntil([&] { return Tiles().size() == 8; }));
    // The view of the slow thumbnail goes while its request runs.
    Object::Destroy(&View(*Tiles()[4]).GetSceneObject());
    ASSERT_TRUE(RunUntilIdle());

    const std::vector<SceneObject*> tiles = Tiles();
    // Leaves out 3, whose thumbnail is shown, and 4, which no longer has a view to dereference.
    for (int i : {0, 1, 2, 5, 6, 7}) {
        SCOPED_TRACE(Caption(*tiles[i]));
        EXPECT_EQ(View(*tiles[i]).GetTexture(), placeholder.Get());
        EXPECT_EQ(View(*tiles[i]).GetColor(), kPlaceholderColor);
    }
    ASSERT_NE(View(*tiles[3]).GetTexture(), placeholder.Get()) << "8192 pixels wide is still shown";
    EXPECT_EQ(View(*tiles[3]).GetTexture()->Width(), 8192);
    EXPECT_EQ(tiles[4]->GetComponentInChildren<RawImage>(true), nullptr);
    // One line for the catalog and one for each of the eight thumbnails. The bodies that cannot be
    // shown were thus fetched and then dropped, not left out beforehand.
    EXPECT_EQ(server.AccessLogLines(9).size(), 9u) << "every thumbnail was asked for";
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
}

TEST_F(CatalogServerTest, TilesWithoutLoaderLabelOrViewStillStand) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("catalog.json", CatalogBody({{"Only", "http://127.0.0.1/thumbs/a.png", "x.ply"}}));
    MakeCatalog(server.Url("/catalog.json"), /*withLoader=*/false);
    // Replaces the template before the first frame. Its tiles have a button but neither a label
    // nor an image, so the rebuild has to do without both.
    manager->tileTemplate = Template("Plain", [](SceneObject& root) { root.AddComponent<Button>(); });
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(Tiles().size(), 1u);
    // With no loader to call, the tile's button gets no listener although the entry has a scene
    // URL.
    EXPECT_EQ(Tiles()[0]->GetComponent<Button>()->OnClick().ListenerCount(), 0u);
    EXPECT_EQ(server.AccessLogLines(1).size(), 1u) << "no view, no thumbnail request";
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CatalogServerTest, MissingTemplateEndsTheRebuildAfterTheOldTilesWereDestroyed) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("catalog.json", CatalogBody({{"A", "", ""}}));
    MakeCatalog(server.Url("/catalog.json"));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(Tiles().size(), 1u);

    manager->tileTemplate = Template();
    manager->RefreshRemoteCatalog();
    ASSERT_TRUE(RunUntilIdle());
    // The rebuild clears the grid before it instantiates the first tile, so an empty template
    // leaves no tiles. A failed fetch differs: it never gets as far as the rebuild and keeps the
    // old ones.
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"Template::Instantiate(): the template is empty"}));
}

TEST_F(CatalogServerTest, TileClickDuringADownloadAbortsItAndTheCatalogGoesOn) {
    NginxServer server(WithCredentials(false));
    // The letter also serves as a marker: the 404 page that replaces this body has no capital Z,
    // so finding one in the cache file would mean that the old download had written there.
    server.WriteFile("slow/first.ply", std::string(64 * 1024, 'Z')); // three seconds or more at the rate limit
    server.WriteFile("slow/thumb.png", Png(100, 100));              // at least one
    server.WriteFile("catalog.json",
                     CatalogBody({{"Next", "http://127.0.0.1/slow/thumb.png", "http://127.0.0.1/public/absent.ply"}}));
    MakeCatalog(server.Url("/catalog.json"));
    // The stream server is the catalog's too, so the loader's download may read /slow/.
    loader->defaultStreamURL = server.BaseUrl() + "/";
    loader->serverUsername = kUser;
    loader->serverPassword = kPassword;
    ASSERT_TRUE(RunUntil([&] { return Tiles().size() == 1; }));
    SceneObject& tile = *Tiles()[0];

    loader->StartWebStreamDirectly(server.Url("/slow/first.ply"));
    ASSERT_TRUE(RunUntil([&] {
        std::error_code ignored;
        // On an error file_size returns the largest possible value, which is above zero, so the
        // error code has to be checked as well. Once both hold, bytes of the first download have
        // arrived and the click interrupts it midway.
        return fs::file_size(DownloadCacheFile(), ignored) > 0 && !ignored;
    }));
    ASSERT_TRUE(loader->isDownloading);
    ASSERT_EQ(manager->RunningTaskCount(), 1u) << "the thumbnail is still on its way";
    Click(tile);

    // No frame has run since the click, so the second URL shows that the click starts the new
    // download at once.
    EXPECT_EQ(StreamedUrls(),
              (std::vector<std::string>{server.Url("/slow/first.ply"), server.Url("/public/absent.ply")}));
    ASSERT_TRUE(RunUntil([&] { return !loader->isDownloading; }));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_NE(View(tile).GetTexture(), placeholder.Get()) << "the catalog's own task went on";
    EXPECT_EQ(View(tile).GetTexture()->Width(), 100);

    // A second after the click the stopped request has written nothing into the cache file,
    // which the new download (a 404 page) now holds.
    std::ifstream in(DownloadCacheFile(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    // The refused download's page is written to the cache file too, which shows that the new
    // request has taken the file over.
    EXPECT_NE(body.str().find("404"), std::string::npos);
    EXPECT_EQ(body.str().find('Z'), std::string::npos);
    for (const std::string& line : log.Messages(LogLevel::Error))
        EXPECT_EQ(line.find("first.ply"), std::string::npos) << "the stopped download never ended on its own: " << line;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Web Stream Error] Connection failure on " +
                                                  server.Url("/public/absent.ply") + ": HTTP/1.1 404 Not Found"));
}

TEST_F(CatalogServerTest, OverlappingFetchesEachRebuildAndTheLastLeavesItsTiles) {
    NginxServer server(WithCredentials(false));
    std::string slowBody = CatalogBody({{"Slow A", "", ""}, {"Slow B", "", ""}});
    // White space after the array is still valid JSON, so the padding slows the transfer without
    // changing the catalog: 40 KiB at 16 KiB per second take about 2.5 seconds.
    slowBody += std::string(40 * 1024, ' '); // at least a second at the rate limit
    server.WriteFile("slow/catalog.json", slowBody);
    server.WriteFile("catalog.json", CatalogBody({{"Fast", "", ""}}));
    MakeCatalog(server.Url("/slow/catalog.json"));
    world.Step(0.02); // the first fetch starts before the first frame
    manager->catalogJsonUrl = server.Url("/catalog.json");
    manager->RefreshRemoteCatalog();

    ASSERT_TRUE(RunUntil([&] { return Tiles().size() == 1; }));
    EXPECT_EQ(Caption(*Tiles()[0]), "Fast");
    EXPECT_EQ(manager->RunningTaskCount(), 1u) << "the refresh did not stop the slow fetch";
    ASSERT_TRUE(RunUntilIdle());
    // The fetch that ends last decides what stays, not the one that started last: the slow catalog
    // was asked for first, yet its two tiles replace "Fast".
    ASSERT_EQ(Tiles().size(), 2u);
    EXPECT_EQ(Caption(*Tiles()[0]), "Slow A");
    EXPECT_EQ(Caption(*Tiles()[1]), "Slow B");
}

TEST_F(CatalogServerTest, GridBuiltWhileTheMenuIsHiddenGetsCaptionsAndThumbnails) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("thumbs/a.png", Png(3, 3));
    server.WriteFile("catalog.json", CatalogBody({{"Hidden", "http://127.0.0.1/thumbs/a.png", ""}}));
    // Hides the grid, which hangs below the canvas. The manager sits on the shell, an object
    // outside the canvas, so it stays active and goes on fetching.
    canvas->SetActive(false);
    MakeCatalog(server.Url("/catalog.json"));
    ASSERT_TRUE(RunUntilIdle());
    canvas->SetActive(true);

    ASSERT_EQ(Tiles().size(), 1u);
    EXPECT_EQ(Caption(*Tiles()[0]), "Hidden");
    ASSERT_NE(View(*Tiles()[0]).GetTexture(), placeholder.Get());
    EXPECT_EQ(View(*Tiles()[0]).GetTexture()->Width(), 3);
}

TEST_F(CatalogServerTest, ClickAfterTheLoaderWentAwayIsAnError) {
    NginxServer server(WithCredentials(false));
    server.WriteFile("catalog.json", CatalogBody({{"A", "", "http://127.0.0.1/a.ply"}}));
    MakeCatalog(server.Url("/catalog.json"));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(Tiles().size(), 1u);
    // Destroys the component at once, without waiting for a frame to end. The fixture's loader
    // pointer dangles from here on and must not be used again.
    Object::DestroyImmediate(loader);

    // The tile's listener outlives the loader, so the click still reaches it and must end in an
    // error line, not in a call on the destroyed component.
    Click(*Tiles()[0]);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"SplatCatalogManager: a tile was clicked after its scene loader went away"});
}
