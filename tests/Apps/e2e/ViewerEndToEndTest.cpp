// orvex-viewer end to end: the real program, driven by scripts, against nginx over HTTPS with
// a test CA and Basic authentication. A catalog of two tiles with PNG thumbnails, one PLY
// scene and one ZIP holding it. The frames of the catalog and URL roads must match the file
// road's frame of the same PLY; no log line may hold a credential.

#include <gtest/gtest.h>

#include <cmath>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>
#include <zip.h>

#include "Support/NginxServer.h"
#include "Support/TestFolder.h"
#include "ViewerProcess.h"

using Orvex::Test::NginxServer;
namespace fs = std::filesystem;

namespace {
constexpr const char* kUser = "e2e-viewer-q7Lm";
constexpr const char* kPassword = "pw-e2e-Zr41-x9";
constexpr int kWidth = 480, kHeight = 270;
// The scene as every road places it: the loader puts it at (0, 0.5, 3).
constexpr const char* kLookAtScene = "look 0 0.5 3";

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

// A small thumbnail of one colour.
std::string Png(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 32 * 16; ++i)
        rgba.insert(rgba.end(), {r, g, b, 255});
    std::string out;
    stbi_write_png_to_func(&AppendBytes, &out, 32, 16, 4, rgba.data(), 32 * 4);
    return out;
}

std::string Zip(const fs::path& path, const std::string& name, const std::string& bytes) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), ZIP_FL_ENC_UTF_8);
    EXPECT_EQ(zip_close(archive), 0);
    return ReadWholeFile(path);
}

// The first `count` splats of a binary PLY file: another, smaller scene.
std::string FirstSplats(const std::string& ply, size_t count) {
    const size_t body = ply.find("end_header\n") + std::string("end_header\n").size();
    const size_t element = ply.find("element vertex ");
    const size_t lineEnd = ply.find('\n', element);
    const size_t total = std::stoul(ply.substr(element + 15, lineEnd - element - 15));
    const size_t stride = (ply.size() - body) / total;
    std::string header = ply.substr(0, body);
    header.replace(element, lineEnd - element, "element vertex " + std::to_string(count));
    return header + ply.substr(body, count * stride);
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Image ReadPng(const fs::path& path) {
    Image image;
    int channels = 0;
    uint8_t* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!pixels)
        throw std::runtime_error("no image at " + path.string());
    image.rgba.assign(pixels, pixels + size_t(image.width) * size_t(image.height) * 4);
    stbi_image_free(pixels);
    return image;
}

// Peak signal-to-noise ratio over the colour channels, in dB; identical images give infinity.
double Psnr(const Image& a, const Image& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    double squared = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a.rgba[i]) - double(b.rgba[i]);
        squared += d * d;
        ++count;
    }
    const double mse = squared / double(count);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// Mean absolute difference of the colour channels inside a box of the image (fractions of its
// size), 0 to 255.
double MeanDifference(const Image& a, const Image& b, double x0, double y0, double x1, double y1) {
    double sum = 0;
    size_t count = 0;
    for (int y = int(y0 * a.height); y < int(y1 * a.height); ++y)
        for (int x = int(x0 * a.width); x < int(x1 * a.width); ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4 + size_t(c);
                sum += std::abs(double(a.rgba[i]) - double(b.rgba[i]));
                ++count;
            }
    return sum / double(count);
}

// What a run of the viewer returned and printed (stdout, then stderr).
struct ViewerOutcome {
    int exitCode = -1;
    std::string output;
};

class ViewerEndToEndTest : public ::testing::Test {
protected:
    ViewerEndToEndTest() {
        NginxServer::Options options;
        options.tls = true;
        options.user = kUser;
        options.password = kPassword;
        server.emplace(options);
        ply = ReadWholeFile(std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply");
        WriteFile(folder / "train.ply", ply);
        WriteFile(folder / "garden.ply", FirstSplats(ply, 400));
        server->WriteFile("public/garden.ply", FirstSplats(ply, 400));
        server->WriteFile("scenes/train.zip", Zip(folder / "train.zip", "capture/train.ply", ply));
        server->WriteFile("thumbs/garden.png", Png(40, 160, 60));
        server->WriteFile("thumbs/station.png", Png(200, 120, 40));
        // Entries name the loop-back host as a developer's catalog does; the viewer reaches
        // them at the catalog's own address.
        server->WriteFile("catalog.json", R"([
            {"title": "Garden", "thumbnailUrl": "http://127.0.0.1/thumbs/garden.png",
             "splatUrl": "http://127.0.0.1/public/garden.ply"},
            {"title": "Station", "thumbnailUrl": "http://127.0.0.1/thumbs/station.png",
             "splatUrl": "http://127.0.0.1/scenes/train.zip"}])");
        WriteConfig("shell.json", kPassword);
    }

    // The configuration: both servers on the one nginx, its certificate as the trusted CA.
    void WriteConfig(const std::string& name, const std::string& streamPassword) {
        WriteFile(folder / name, R"({"defaultStreamURL": ")" + server->Url("/") + R"(",
            "serverUsername": ")" + kUser + R"(", "serverPassword": ")" + streamPassword + R"(",
            "catalogJsonUrl": ")" + server->Url("/catalog.json") + R"(",
            "catalogUsername": ")" + kUser + R"(", "catalogPassword": ")" + kPassword + R"(",
            "caBundle": ")" + server->CertificatePath() + R"("})");
    }

    // Runs the viewer in the test's folder with a configuration of it; keeps what it printed.
    ViewerOutcome Viewer(const std::vector<std::string>& args, const std::string& config = "shell.json") {
        const ViewerProcess::Result result =
            ViewerProcess::Run(folder.Path(), args, {{"ORVEX_CONFIG", (folder / config).string()}});
        ViewerOutcome run{result.exitCode, result.out + result.err};
        logs.push_back(run.output);
        return run;
    }

    // Runs a script; its shots land in the test's folder.
    ViewerOutcome RunScript(const std::string& name, const std::string& script, std::vector<std::string> extra = {},
                        const std::string& config = "shell.json") {
        WriteFile(folder / (name + ".txt"), script);
        std::vector<std::string> args = {"--script", (folder / (name + ".txt")).string(), "--out", folder.Path().string(),
                                         "--width", std::to_string(kWidth), "--height", std::to_string(kHeight)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Viewer(args, config);
    }

    // The file road: the dialog picks the PLY file, the menu hides, the scene shows.
    Image FileRoadFrame(const std::string& scene = "train") {
        const ViewerOutcome run =
            RunScript("file-road-" + scene,
                      std::string("click Open File Button\nwait 10\n") + kLookAtScene + "\nwait 3\nshot " + scene +
                          ".png\n",
                      {(folder / (scene + ".ply")).string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Image frame = ReadPng(folder / (scene + ".png"));
        // Frames that show nothing would match each other too: the scene must fill part of it.
        size_t lit = 0;
        for (size_t i = 0; i < frame.rgba.size(); i += 4)
            lit += frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2] > 60;
        EXPECT_GT(lit, frame.rgba.size() / 4 / 100) << "the scene lights over 1% of the frame";
        return frame;
    }

    ~ViewerEndToEndTest() override {
        for (const std::string& log : logs)
            for (const std::string& secret : {std::string(kUser), std::string(kPassword), std::string("Authorization")})
                EXPECT_EQ(log.find(secret), std::string::npos) << "a log holds " << secret << ":\n" << log;
    }

    TestFolder folder;
    std::optional<NginxServer> server;
    std::string ply;
    std::vector<std::string> logs;
};

// A script line that clicks each key of the text on the on-screen keyboard.
std::string ClickKeys(const std::string& text) {
    std::string lines;
    for (char c : text)
        lines += std::string("click Key ") + c + "\n";
    return lines;
}
} // namespace

TEST_F(ViewerEndToEndTest, ACatalogTileAndATypedZipUrlShowTheFileRoadsFrame) {
    const Image reference = FileRoadFrame();

    // (a) The catalog: both captions, then the second tile, a ZIP behind Basic auth.
    const ViewerOutcome tile = RunScript("catalog", std::string(
        "click Refresh Catalog Button\n"
        "wait-for Garden\n"
        "wait-for Station\n"
        "click Tile 1\n"
        "wait-for Loaded Success!\n") + kLookAtScene + "\nwait 5\nshot catalog.png\n");
    ASSERT_EQ(tile.exitCode, 0) << tile.output;
    const double tilePsnr = Psnr(ReadPng(folder / "catalog.png"), reference);
    EXPECT_GE(tilePsnr, 40) << "catalog road against the file road";

    // (b) The ZIP's URL typed on the on-screen keyboard, then Load URL.
    const std::string url = server->Url("/scenes/train.zip");
    const ViewerOutcome typed = RunScript("typed-url", "click URL Input Field\n" + ClickKeys(url) +
                                                       "click Key Enter\n"
                                                       "click Load URL Button\n"
                                                       "wait-for Loaded Success!\n" +
                                                       kLookAtScene + "\nwait 5\nshot typed-url.png\n");
    ASSERT_EQ(typed.exitCode, 0) << typed.output;
    const double typedPsnr = Psnr(ReadPng(folder / "typed-url.png"), reference);
    EXPECT_GE(typedPsnr, 40) << "URL road against the file road";

    // The same URL typed on the physical keyboard into the edited field.
    const ViewerOutcome physical = RunScript("physical-url", "click URL Input Field\ntype " + url +
                                                             "\nclick Key Enter\nclick Load URL Button\n"
                                                             "wait-for Loaded Success!\n");
    ASSERT_EQ(physical.exitCode, 0) << physical.output;

    // One run, two loads: the first tile's smaller scene, then the same ZIP typed on the
    // physical keyboard into the system keyboard, which the loader mirrors into the URL field
    // while it is open (after its first 0.2 s). The second scene replaces the first. The
    // sleep outlasts the 1.5 s in which the loader stays busy after a load.
    const Image garden = FileRoadFrame("garden");
    const double apart = Psnr(garden, reference);
    EXPECT_LT(apart, 40) << "the two scenes tell apart";
    const ViewerOutcome second = RunScript("second-load", "wait-for Garden\nclick Tile 0\nwait-for Loaded Success!\n"
                                                          "sleep 2\npress primary\nclick System Keyboard Button\n"
                                                          "type " + url + "\nsleep 0.5\nclick Load URL Button\n"
                                                          "wait-for Loaded Success!\n" +
                                                          kLookAtScene + "\nwait 5\nshot second-load.png\n");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const double secondPsnr = Psnr(ReadPng(folder / "second-load.png"), reference);
    EXPECT_GE(secondPsnr, 40) << "the second load, from the system keyboard, replaced the first";
    std::printf("PSNR against the file road: catalog tile %.1f dB, on-screen keys %.1f dB, second load %.1f dB "
                "(the two scenes: %.1f dB)\n", tilePsnr, typedPsnr, secondPsnr, apart);

    // Both went through Basic auth; the thumbnails came with the catalog's credentials.
    const std::vector<std::string> access = server->AccessLogLines();
    auto served = [&](const std::string& line) { return std::find(access.begin(), access.end(), line) != access.end(); };
    EXPECT_TRUE(served("GET /scenes/train.zip 200 auth=yes accept-encoding=identity"));
    EXPECT_TRUE(served("GET /thumbs/station.png 200 auth=yes accept-encoding=identity"));
}

TEST_F(ViewerEndToEndTest, TheMenuToggleHidesAndShowsTheMenu) {
    const ViewerOutcome run = RunScript("toggle", "wait 3\npress primary\nshot hidden.png\npress primary\nshot shown.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Image hidden = ReadPng(folder / "hidden.png"), shown = ReadPng(folder / "shown.png");
    // The menu stands in the middle of the view, 2 m ahead.
    EXPECT_GT(MeanDifference(hidden, shown, 0.35, 0.2, 0.65, 0.5), 20) << "the menu is gone, then back";
    EXPECT_LT(MeanDifference(hidden, shown, 0, 0, 0.15, 1), 1) << "the view beside the menu is the same";

    // A step that cannot run ends the run with its line and reason.
    const ViewerOutcome failed = RunScript("missing", "wait 1\npress primary\nclick Load URL Button\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.output.find("missing.txt:3: click: no shown object is called 'Load URL Button'"), std::string::npos)
        << failed.output;
}

TEST_F(ViewerEndToEndTest, AWrongPasswordShowsTheFailureAndTheSceneStays) {
    const Image reference = FileRoadFrame("garden");
    WriteConfig("wrong.json", "not-the-password");
    // The first tile needs no credentials; the second one's server refuses the wrong ones.
    const ViewerOutcome run = RunScript("wrong-password", std::string(
        "wait-for Garden\n"
        "click Tile 0\n"
        "wait-for Loaded Success!\n"
        "press primary\n"
        "click Tile 1\n"
        "wait-for Download Failed!\n"
        "shot failed-menu.png\n"
        "press primary\n") + kLookAtScene + "\nwait 3\nshot wrong-password.png\n",
        {}, "wrong.json");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[Web Stream Error] AUTHENTICATION FAILED!"), std::string::npos) << run.output;
    const double psnr = Psnr(ReadPng(folder / "wrong-password.png"), reference);
    EXPECT_GE(psnr, 40) << "the scene on show stays";
    std::printf("PSNR of the scene kept after the refused load: %.1f dB\n", psnr);
    const std::vector<std::string> access = server->AccessLogLines();
    EXPECT_NE(std::find(access.begin(), access.end(), "GET /scenes/train.zip 401 auth=yes accept-encoding=identity"),
              access.end());
}

TEST_F(ViewerEndToEndTest, ACommandLineCatalogElsewhereGetsNoConfiguredCredentials) {
    NginxServer::Options options;
    options.user = kUser;
    options.password = kPassword;
    NginxServer other(options);
    other.WriteFile("catalog.json", R"([{"title": "Elsewhere", "thumbnailUrl": "", "splatUrl": ""}])");
    const ViewerOutcome elsewhere = Viewer({"--catalog", other.Url("/catalog.json")});
    // The other server knows the configured credentials too: it refuses what it got instead,
    // the catalog's built-in user name without a password.
    EXPECT_EQ(elsewhere.exitCode, 1) << elsewhere.output;
    EXPECT_EQ(other.AccessLogLines(1), std::vector<std::string>{"GET /catalog.json 401 auth=yes accept-encoding=identity"});

    const ViewerOutcome configured = Viewer({"--catalog"});
    EXPECT_EQ(configured.exitCode, 0) << configured.output;
    EXPECT_NE(configured.output.find("tile 1: Station"), std::string::npos) << configured.output;
    const std::vector<std::string> access = server->AccessLogLines(1);
    EXPECT_NE(std::find(access.begin(), access.end(), "GET /catalog.json 200 auth=yes accept-encoding=identity"),
              access.end());
}
