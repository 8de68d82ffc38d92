/*
 * Checks that a command line ends up in the right option fields and that bad ones are refused with
 * std::invalid_argument. The Parse() helper turns a list of words into the argc and argv that
 * ViewerOptions::Parse() takes.
 */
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
}

TEST(ViewerOptions, RefusesWhatItCannotDo) {
    // No list here may be empty, since the failure message below reads args.front().
    const std::vector<std::vector<std::string>> refused = {
        {"a.ply", "b.ply"},
        {"a.ply", "--url", "https://x.test/a.ply"},
        {"--tile", "1"},
        {"--frames", "0"},
        {"--frames", "many"},
        {"--width"},
        {"--password", "secret"},
    };
    for (const auto& args : refused)
        EXPECT_THROW(Parse(args), std::invalid_argument) << args.front();
}
