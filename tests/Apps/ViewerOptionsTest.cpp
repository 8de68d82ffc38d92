#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ViewerOptions.h"

namespace {
ViewerOptions Parse(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, because the insert moves the strings
    // and would leave earlier argv entries dangling.
    args.insert(args.begin(), "orvex-viewer");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return ViewerOptions::Parse(static_cast<int>(argv.size()), argv.data());
}
} // namespace

TEST(ViewerOptions, RoadsAndRenderSettings) {
    const ViewerOptions defaults = Parse({});
    EXPECT_TRUE(defaults.scenePath.empty()) << "no scene: the default scene";
    EXPECT_FALSE(defaults.window);

    const ViewerOptions file = Parse({"scene.ply", "--frames", "5", "--out", "shots", "--width", "320", "--height", "200"});
    EXPECT_EQ(file.scenePath, "scene.ply");
    EXPECT_EQ(file.frames, 5);
    EXPECT_EQ(file.outDir, "shots");
    EXPECT_EQ(file.width, 320u);
    EXPECT_EQ(file.height, 200u);

    const ViewerOptions tile = Parse({"--catalog", "https://tiles.test/catalog.json", "--tile", "2", "--window"});
    EXPECT_EQ(tile.catalogUrl, "https://tiles.test/catalog.json");
    EXPECT_EQ(tile.tile, 2);
    EXPECT_TRUE(tile.window);

    EXPECT_TRUE(Parse({"big.ply", "--progressive"}).progressive);
    EXPECT_FALSE(file.progressive) << "by default frames show the whole scene";
    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"-h"}, {"--frames", "0", "-h"}})
        EXPECT_TRUE(Parse(help).help) << help.back();
}

TEST(ViewerOptions, RefusesWhatItCannotDo) {
    const std::vector<std::vector<std::string>> refused = {
        {"a.ply", "b.ply"},
        {"a.ply", "--url", "https://x.test/a.ply"},
        {"--tile", "1"},
        {"--frames", "0"},
        {"--frames", "many"},
        {"--width"},
        {"--password", "secret"},
        {"--script"},
        {"--script", "s.txt", "--url", "https://x.test/a.ply"},
        {"--script", "s.txt", "--frames", "2"},
        {"--script", "s.txt", "--catalog", "--tile", "1"},
        {"--catalog", "a.ply", "b.ply"},
        {"--xr", "--window"},
        {"--xr", "--catalog"},
        {"--xr", "--script", "s.txt", "--window"},
        // An empty value, as an unset variable gives, never stands for the default.
        {"--url", ""},
        {"--catalog", ""},
        {"--out", "", "a.ply"},
        {"--script", ""},
        {""},
    };
    for (const auto& args : refused)
        EXPECT_THROW(Parse(args), std::invalid_argument) << args.front();
}

TEST(ViewerOptions, CatalogAloneMeansTheConfiguredOneAndScriptsTakeAFileForTheDialog) {
    const ViewerOptions configured = Parse({"--catalog", "--tile", "1"});
    EXPECT_TRUE(configured.catalog);
    EXPECT_EQ(configured.catalogUrl, "") << "the configured catalog";
    EXPECT_EQ(configured.tile, 1);
    const ViewerOptions last = Parse({"--frames", "2", "--catalog"});
    EXPECT_TRUE(last.catalog);
    EXPECT_EQ(last.catalogUrl, "");
    EXPECT_FALSE(Parse({"scene.ply"}).catalog);

    const ViewerOptions script = Parse({"--script", "run.txt", "scene.ply", "--catalog", "https://t.test/c.json",
                                        "--out", "shots", "--window"});
    EXPECT_EQ(script.scriptPath, "run.txt");
    EXPECT_EQ(script.scenePath, "scene.ply");
    EXPECT_EQ(script.catalogUrl, "https://t.test/c.json");
    EXPECT_EQ(script.outDir, "shots");
    EXPECT_TRUE(script.window);
}

TEST(ViewerOptions, AHeadsetRunEndsAndWritesEyesOnlyWhenAskedTo) {
    const ViewerOptions plain = Parse({"--xr"});
    EXPECT_TRUE(plain.xr);
    EXPECT_FALSE(plain.framesGiven) << "it runs until the runtime ends it";
    EXPECT_FALSE(plain.outGiven) << "and writes no eye images";
    const ViewerOptions asked = Parse({"--xr", "scene.ply", "--frames", "20", "--out", "eyes"});
    EXPECT_TRUE(asked.framesGiven);
    EXPECT_EQ(asked.frames, 20);
    EXPECT_TRUE(asked.outGiven);
    EXPECT_EQ(asked.outDir, "eyes");
    const ViewerOptions script = Parse({"--xr", "--script", "run.txt", "scene.ply"});
    EXPECT_TRUE(script.xr);
    EXPECT_EQ(script.scriptPath, "run.txt");
}

TEST(ViewerOptions, AUrlWithUserInfoIsRefusedWithoutShowingIt) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--url", "https://viewer:pw-4711@scenes.test/a.ply"},
         "--url https://scenes.test/a.ply: a URL with user info is refused; put the credentials in the "
         "configuration (serverUsername, serverPassword; see --help)"},
        {{"--catalog", "http://pw-4711@127.0.0.1:8080/catalog.json", "--tile", "0"},
         "--catalog http://127.0.0.1:8080/catalog.json: a URL with user info is refused; put the credentials in "
         "the configuration (catalogUsername, catalogPassword; see --help)"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.args);
            ADD_FAILURE() << "accepted " << c.args[1];
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(Parse({"--url", "https://scenes.test/a@b.ply"}).url, "https://scenes.test/a@b.ply")
        << "an @ in the path is no user info";
}
