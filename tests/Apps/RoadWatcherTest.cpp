// The road watcher in the viewer's scene: a download that fails before the frame it started
// in has ended still ends its road with the loader's final status and the cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RoadWatcher.h"
#include "Support/NginxServer.h"
#include "ViewerSceneFixture.h"

using Orvex::Test::NginxServer;

namespace {
class RoadWatcherTest : public ViewerSceneFixture {};
} // namespace

TEST_F(RoadWatcherTest, ADownloadThatFailsAsItStartsEndsWithTheStatusAndItsCause) {
    NginxServer server;
    server.WriteFile("catalog.json", R"([{"title": "Garden", "thumbnailUrl": "", "splatUrl": "http://127.0.0.1/a.ply"}])");
    server.WriteFile("a.ply", "ply\n");
    // The download's file cannot be opened: the request is done before it is waited for.
    const std::filesystem::path download = CacheFolder() / "downloaded_package.tmp";
    std::filesystem::create_directories(download);
    const std::string cause = "Download Failed!: Cannot open '" + download.string() + "' for writing: Is a directory";

    struct Case {
        const char* name;
        bool tile; // the catalog's tile, else the URL itself
        std::string failure;
    };
    const std::string catalog = server.Url("/catalog.json");
    const Case cases[] = {
        {"url", false, "cannot load '" + server.Url("/a.ply") + "': " + cause},
        {"tile", true, "cannot load tile 0 'Garden' of the catalog '" + catalog + "': " + cause},
    };
    ViewerScene& s = Build({}, catalog);
    RoadWatcher road(s);
    road.WatchCatalog(catalog);
    Frame(); // the start steps begin the catalog's fetch
    ASSERT_TRUE(FramesUntil([&] {
        road.Update();
        return road.GetStage() != RoadWatcher::Stage::Running;
    }));
    ASSERT_EQ(road.GetStage(), RoadWatcher::Stage::Listed);

    for (const Case& c : cases) {
        if (c.tile)
            road.ClickTile(0);
        else
            road.StartUrl(server.Url("/a.ply"));
        ASSERT_TRUE(FramesUntil([&] {
            road.Update();
            return road.GetStage() != RoadWatcher::Stage::Running;
        })) << c.name;
        EXPECT_EQ(road.GetStage(), RoadWatcher::Stage::Failed) << c.name;
        EXPECT_EQ(road.FailureLine(), c.failure) << c.name;
    }
}
