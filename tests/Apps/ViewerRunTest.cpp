// orvex-viewer run as a user runs it, as a child process: roads that end and say why, frames
// of the whole scene, the console on and off a terminal, the files of viewers running at once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <zip.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "Runtime/Assets/PlyFileWriter.h"
#include "Support/NginxServer.h"
#include "Support/StalledUpstream.h"
#include "Support/TestFolder.h"
#include "ViewerProcess.h"

namespace fs = std::filesystem;
using Orvex::Test::NginxServer;
using Orvex::Test::StalledUpstream;

namespace {

constexpr int kSplatFloats = 17; // PlyFileWriter::SplatProperties(0)

// A splat record: at `x, y, z`, of one size and opacity logit, white.
void AppendSplat(std::vector<float>& records, float x, float y, float z, float logScale, float opacityLogit) {
    records.insert(records.end(), {x, y, z, 0, 0, 0, 1.7f, 1.7f, 1.7f, opacityLogit, logScale, logScale, logScale,
                                   1, 0, 0, 0});
}

// `count` small opaque splats on a line, as a PLY file.
std::string WritePly(const fs::path& path, uint32_t count) {
    fs::create_directories(path.parent_path());
    std::vector<float> records;
    records.reserve(size_t(count) * kSplatFloats);
    for (uint32_t i = 0; i < count; ++i)
        AppendSplat(records, 0.001f * float(i), 0, 0, -4, 4);
    Orvex::PlyFileWriter out(path.string(), count, Orvex::PlyFileWriter::SplatProperties(0));
    out.Write(records);
    EXPECT_TRUE(out.Close());
    return ReadWholeFile(path);
}

// A header the reader refuses: "missing required properties in PLY header".
std::string RefusedPly() {
    return std::string("ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nend_header\n") +
           std::string(4, '\0');
}

std::string ZipWithoutPly(const fs::path& path) {
    fs::create_directories(path.parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    static const std::string text = "no scene in here";
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    EXPECT_GE(zip_file_add(archive, "readme.txt", source, ZIP_FL_ENC_UTF_8), 0);
    EXPECT_EQ(zip_close(archive), 0);
    return ReadWholeFile(path);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

size_t FilesIn(const fs::path& folder) {
    std::error_code error;
    size_t n = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++n;
    return n;
}

// Small frames; a timeout no road may wait out: a road that ended must end the run itself.
std::vector<std::string> Args(std::vector<std::string> args, int frames = 1) {
    for (const std::string& a : {std::string("--frames"), std::to_string(frames), std::string("--width"),
                                 std::string("32"), std::string("--height"), std::string("32"),
                                 std::string("--timeout"), std::string("3600")})
        args.push_back(a);
    return args;
}

// A port of 127.0.0.1 bound and never listened on, for the whole test process: a connection
// to it is refused, and no server of another test can take it meanwhile.
int ClosedPort() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        return int(ntohs(address.sin_port));
    }();
    return port;
}

std::string Down(const std::string& path) { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + path; }

// A catalog where nothing listens: the scene's own fetch fails at once, off the catalog road.
std::map<std::string, std::string> QuietCatalog(std::map<std::string, std::string> environment = {}) {
    environment["ORVEX_CATALOG_URL"] = Down("/c.json");
    return environment;
}

// One run that must fail: the case's arguments and the last line it must end with.
struct FailingCase {
    FailingCase(std::string name, std::vector<std::string> args, std::string lastLine, bool prefix = false,
                std::string once = {}, std::map<std::string, std::string> environment = QuietCatalog())
        : name(std::move(name)), args(std::move(args)), lastLine(std::move(lastLine)), prefix(prefix),
          once(std::move(once)), environment(std::move(environment)) {}

    std::string name;
    std::vector<std::string> args;
    std::string lastLine;
    bool prefix;              // lastLine is the beginning of the last line (its rest varies)
    std::string once;         // text that stands exactly once on stderr
    std::map<std::string, std::string> environment;
};

void ExpectFailure(const TestFolder& folder, const FailingCase& c) {
    const fs::path dir = folder / c.name;
    const ViewerProcess::Result run = ViewerProcess::Run(dir, Args(c.args), c.environment);
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.err;
    const std::string last = run.LastErrLine();
    if (c.prefix) {
        EXPECT_TRUE(last.starts_with(c.lastLine)) << c.name << ": " << last << "\n" << run.err;
    } else {
        EXPECT_EQ(last, c.lastLine) << c.name << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("no scene arrived"), std::string::npos) << c.name;
    if (!c.once.empty()) {
        EXPECT_EQ(Count(run.err, c.once), 1u) << c.name << "\n" << run.err;
    }
    EXPECT_FALSE(fs::exists(dir / "orvex-frames")) << c.name << ": no output folder before a first frame";
}

} // namespace

TEST(ViewerRun, FileRoadsEndWithTheirOutcome) {
    TestFolder folder;
    const fs::path scenes = folder / "scenes";
    WritePly(scenes / "empty.ply", 0);
    WriteFile(scenes / "refused.ply", RefusedPly());

    const std::vector<FailingCase> cases = {
        {"refused", {(scenes / "refused.ply").string()},
         "orvex-viewer: cannot load '" + (scenes / "refused.ply").string() +
             "': missing required properties in PLY header",
         false, "missing required properties in PLY header"},
        {"folder", {scenes.string()}, "orvex-viewer: cannot load '" + scenes.string() + "': it is a directory"},
        {"missing", {(scenes / "gone.ply").string()},
         "orvex-viewer: cannot load '" + (scenes / "gone.ply").string() + "': no such file"},
    };
    for (const FailingCase& c : cases)
        ExpectFailure(folder, c);

    // No splats is a scene all the same: shown empty, its frames written at once.
    const ViewerProcess::Result empty =
        ViewerProcess::Run(folder / "empty", Args({(scenes / "empty.ply").string()}, 2), QuietCatalog());
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_NE(empty.out.find("splats: 0\n"), std::string::npos) << empty.out;
    EXPECT_EQ(FilesIn(folder / "empty" / "orvex-frames"), 2u);
}

TEST(ViewerRun, UrlRoadsEndWithTheirCause) {
    TestFolder folder;
    NginxServer open;
    open.WriteFile("scene.ply", WritePly(folder / "data" / "scene.ply", 20));
    open.WriteFile("no-scene.zip", ZipWithoutPly(folder / "data" / "no-scene.zip"));
    open.WriteFile("refused.ply", RefusedPly());
    open.WriteFile("not-a.zip", "plain text");
    NginxServer::Options guarded;
    guarded.user = "viewer";
    guarded.password = "right-password";
    NginxServer locked(guarded);
    locked.WriteFile("scene.ply", ReadWholeFile(folder / "data" / "scene.ply"));
    NginxServer::Options selfSigned;
    selfSigned.tls = true;
    NginxServer tls(selfSigned);
    tls.WriteFile("scene.ply", ReadWholeFile(folder / "data" / "scene.ply"));
    const std::string down = Down("/scene.ply");

    const std::vector<FailingCase> cases = {
        {"not-found", {"--url", open.Url("/missing.ply")},
         "orvex-viewer: cannot load '" + open.Url("/missing.ply") + "': Download Failed!: HTTP/1.1 404 Not Found"},
        // The newcomer's 401: credentials set, but for another server than the one asked.
        {"no-credentials", {"--url", locked.Url("/scene.ply")},
         "orvex-viewer: cannot load '" + locked.Url("/scene.ply") +
             "': Download Failed!: HTTP/1.1 401 Unauthorized; no credentials were sent: the server credentials go "
             "only to the scheme, host and port of defaultStreamURL (https://stream.test)",
         false, "", QuietCatalog({{"ORVEX_STREAM_URL", "https://stream.test/"},
                                  {"ORVEX_SERVER_USERNAME", "viewer"},
                                  {"ORVEX_SERVER_PASSWORD", "right-password"}})},
        {"wrong-password", {"--url", locked.Url("/scene.ply")},
         "orvex-viewer: cannot load '" + locked.Url("/scene.ply") + "': Download Failed!: HTTP/1.1 401 Unauthorized",
         false, "", QuietCatalog({{"ORVEX_STREAM_URL", locked.Url("/")},
                                  {"ORVEX_SERVER_USERNAME", "viewer"},
                                  {"ORVEX_SERVER_PASSWORD", "wrong-password"}})},
        {"self-signed", {"--url", tls.Url("/scene.ply")},
         "orvex-viewer: cannot load '" + tls.Url("/scene.ply") +
             "': Download Failed!: SSL certificate problem: self-signed certificate"},
        {"zip-without-ply", {"--url", open.Url("/no-scene.zip")},
         "orvex-viewer: cannot load '" + open.Url("/no-scene.zip") + "': No PLY found in Zip!"},
        {"refused-ply", {"--url", open.Url("/refused.ply")},
         "orvex-viewer: cannot load '" + open.Url("/refused.ply") +
             "': Render Compilation Error!: missing required properties in PLY header"},
        {"broken-zip", {"--url", open.Url("/not-a.zip")},
         "orvex-viewer: cannot load '" + open.Url("/not-a.zip") + "': Zip Unpack Error!: ", true},
        {"server-down", {"--url", down},
         "orvex-viewer: cannot load '" + down + "': Download Failed!: Failed to connect to 127.0.0.1 port", true},
        // Refused as the road starts, before its first frame.
        {"not-a-url", {"--url", "scenes.test/a.ply"},
         "orvex-viewer: cannot load 'scenes.test/a.ply': Uri::Parse(): no scheme followed by \"://\"", false,
         "Uri::Parse(): no scheme followed by"},
    };
    for (const FailingCase& c : cases)
        ExpectFailure(folder, c);

    // The road that works, off a terminal: status lines without progress, log lines without
    // their colour tags, enough frames for the hand-off's check.
    const ViewerProcess::Result run =
        ViewerProcess::Run(folder / "streamed", Args({"--url", open.Url("/scene.ply")}, 5), QuietCatalog());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("status: Loaded Success!\nsplats: 20\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Downloading"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("\n[info] [AssignAssetWithDelay] \u2713 Successfully loaded and rendering 20 splats!\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("color"), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(folder / "streamed" / "orvex-frames"), 5u);
}

TEST(ViewerRun, CatalogRoadsEndWithTheirCause) {
    TestFolder folder;
    NginxServer server;
    server.WriteFile("bad.json", "[{\"title\": \"Garden\",");
    server.WriteFile("empty.json", "[]");
    // A loop-back entry URL names no port: the catalog's scheme and authority take its place.
    server.WriteFile("tiles.json", R"([{"title": "Garden", "thumbnailUrl": "", "splatUrl": "http://127.0.0.1/missing.ply"},
                                       {"title": "Void", "thumbnailUrl": "", "splatUrl": ""},
                                       {"title": "Broken", "thumbnailUrl": "", "splatUrl": "http://127.0.0.1:1/a.ply"}])");
    NginxServer::Options guarded;
    guarded.user = "tiles";
    guarded.password = "catalog-password";
    NginxServer locked(guarded);
    locked.WriteFile("catalog.json", "[]");
    const std::string down = Down("/catalog.json");
    auto catalog = [](const std::string& url) { return "the catalog '" + url + "'"; };

    const std::vector<FailingCase> cases = {
        {"unauthorized", {"--catalog", locked.Url("/catalog.json")},
         "orvex-viewer: cannot load " + catalog(locked.Url("/catalog.json")) + ": HTTP/1.1 401 Unauthorized"},
        {"not-found", {"--catalog", server.Url("/none.json")},
         "orvex-viewer: cannot load " + catalog(server.Url("/none.json")) + ": HTTP/1.1 404 Not Found"},
        {"server-down", {"--catalog", down},
         "orvex-viewer: cannot load " + catalog(down) + ": Failed to connect to 127.0.0.1 port", true},
        {"bad-json", {"--catalog", server.Url("/bad.json")},
         "orvex-viewer: cannot load " + catalog(server.Url("/bad.json")) + ": [json.exception.parse_error.101]",
         true, "[json.exception.parse_error.101]"},
        {"empty-list", {"--catalog", server.Url("/empty.json"), "--tile", "0"},
         "orvex-viewer: cannot load tile 0 of " + catalog(server.Url("/empty.json")) +
             ": the catalog has 0 tiles"},
        {"tile-not-found", {"--catalog", server.Url("/tiles.json"), "--tile", "0"},
         "orvex-viewer: cannot load tile 0 'Garden' of " + catalog(server.Url("/tiles.json")) +
             ": Download Failed!: HTTP/1.1 404 Not Found"},
        {"tile-without-scene", {"--catalog", server.Url("/tiles.json"), "--tile", "1"},
         "orvex-viewer: cannot load tile 1 'Void' of " + catalog(server.Url("/tiles.json")) + ": it names no scene"},
        // Rewritten to the catalog's authority with its own port behind: no URL.
        {"tile-with-two-ports", {"--catalog", server.Url("/tiles.json"), "--tile", "2"},
         "orvex-viewer: cannot load tile 2 'Broken' of " + catalog(server.Url("/tiles.json")) +
             ": Uri::Parse(): invalid character in the host",
         false, "Uri::Parse(): invalid character in the host"},
        {"tile-out-of-range", {"--catalog", server.Url("/tiles.json"), "--tile", "3"},
         "orvex-viewer: cannot load tile 3 of " + catalog(server.Url("/tiles.json")) + ": the catalog has 3 tiles"},
        // Refused in the start steps' frame.
        {"not-a-url", {"--catalog", "catalog.test/c.json"},
         "orvex-viewer: cannot load " + catalog("catalog.test/c.json") +
             ": Uri::Parse(): no scheme followed by \"://\"",
         false, "Uri::Parse(): no scheme followed by"},
    };
    for (const FailingCase& c : cases)
        ExpectFailure(folder, c);

    const ViewerProcess::Result listed =
        ViewerProcess::Run(folder / "listed", Args({"--catalog", server.Url("/empty.json")}), QuietCatalog());
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("the catalog lists no scenes\n"), std::string::npos) << listed.out;
}

namespace {
// The centre pixel's brightness (0 to 255, the mean of red, green and blue) of a frame.
int CentreBrightness(const fs::path& png) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    EXPECT_NE(pixels, nullptr) << png;
    if (!pixels)
        return -1;
    const unsigned char* p = pixels + 3 * (size_t(height / 2) * size_t(width) + size_t(width / 2));
    const int brightness = (p[0] + p[1] + p[2]) / 3;
    stbi_image_free(pixels);
    return brightness;
}
} // namespace

TEST(ViewerRun, FramesShowTheWholeSceneUnlessProgressive) {
    // One more splat than an upload batch holds: the last one arrives a frame after the rest.
    // The others are tiny and all but transparent; the last is large, opaque and white, so a
    // frame shows whether it is drawn.
    TestFolder folder;
    constexpr uint32_t kSplats = 100001;
    std::vector<float> records;
    records.reserve(size_t(kSplats) * kSplatFloats);
    for (uint32_t i = 0; i + 1 < kSplats; ++i)
        AppendSplat(records, 0, 0, 0, -8, -12);
    AppendSplat(records, 0, 0, 0, 0, 8);
    const fs::path scene = folder / "scene.ply";
    Orvex::PlyFileWriter out(scene.string(), kSplats, Orvex::PlyFileWriter::SplatProperties(0));
    out.Write(records);
    ASSERT_TRUE(out.Close());

    const ViewerProcess::Result whole = ViewerProcess::Run(folder / "whole", Args({scene.string()}), QuietCatalog());
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_NE(whole.out.find("splats: 100001\n"), std::string::npos) << whole.out;
    EXPECT_GT(CentreBrightness(folder / "whole" / "orvex-frames" / "frame_0000.png"), 128) << "the last splat drawn";

    const ViewerProcess::Result progressive =
        ViewerProcess::Run(folder / "progressive", Args({scene.string(), "--progressive"}), QuietCatalog());
    EXPECT_EQ(progressive.exitCode, 0) << progressive.err;
    EXPECT_LT(CentreBrightness(folder / "progressive" / "orvex-frames" / "frame_0000.png"), 32)
        << "the first frame that draws: the first batch only";
}

TEST(ViewerRun, OnATerminalOneLineShowsTheProgressAndLogColoursShow) {
    // The download holds at half its body until the test lets it go on.
    TestFolder folder;
    const std::string body = WritePly(folder / "data" / "scene.ply", 1000);
    StalledUpstream server(body.substr(0, body.size() / 2), body.size());
    ViewerProcess viewer(folder / "run", QuietCatalog());
    viewer.Start(Args({"--url", "http://127.0.0.1:" + std::to_string(server.Port()) + "/scene.ply"}, 5), true);
    ASSERT_TRUE(viewer.WaitForTerminalText("\r\x1b[KDownloading: 50.0%"));
    server.Finish(body.substr(body.size() / 2));
    const ViewerProcess::Result run = viewer.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.out;

    EXPECT_NE(run.out.find("\r\x1b[KUploading: 0 / 1000 splats"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("status:"), std::string::npos) << "no status lines on a terminal";
    // What stays on the screen: every row as its last rewrite left it. No progress of its own.
    std::istringstream rows(run.out);
    for (std::string row; std::getline(rows, row);) {
        const size_t rewrite = row.rfind("\r\x1b[K");
        const std::string shown = rewrite == std::string::npos ? row : row.substr(rewrite + 4);
        EXPECT_FALSE(shown.starts_with("Downloading: ") || shown.starts_with("Uploading: ")) << shown;
    }
    EXPECT_NE(run.out.find("[info] \x1b[32m[AssignAssetWithDelay] \u2713 Successfully loaded and rendering 1000 "
                           "splats!\x1b[0m"),
              std::string::npos)
        << run.out;
}

TEST(ViewerRun, ViewersAtOnceKeepTheirFilesAndTheGoneOnesAreSwept) {
    // Two downloads held at half their body, in viewers sharing one cache folder.
    TestFolder folder;
    const std::string body = WritePly(folder / "data" / "scene.ply", 1000);
    StalledUpstream server(body.substr(0, body.size() / 2), body.size());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/scene.ply";
    const std::map<std::string, std::string> shared = QuietCatalog({{"XDG_CACHE_HOME", (folder / "cache").string()}});
    const fs::path instances = folder / "cache" / "orvex" / "instances";
    auto partialDownload = [&](pid_t pid) {
        const fs::path file = instances / std::to_string(pid) / "downloaded_package.tmp";
        for (int i = 0; i < 60000; ++i) { // a bound far above any machine's need
            std::error_code error;
            if (fs::file_size(file, error) == body.size() / 2 && !error)
                return file;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no half download at " << file;
        return file;
    };

    ViewerProcess first(folder / "first", shared);
    first.Start(Args({"--url", url}));
    const fs::path firstDownload = partialDownload(first.Pid());
    ViewerProcess killed(folder / "killed", shared);
    killed.Start(Args({"--url", url}));
    const fs::path killedFolder = partialDownload(killed.Pid()).parent_path();
    killed.Kill();

    // A viewer started meanwhile, its scene a PLY file kept in the cache folder.
    WritePly(folder / "cache" / "orvex" / "kept.ply", 10);
    const ViewerProcess::Result second =
        ViewerProcess::Run(folder / "second", Args({(folder / "cache" / "orvex" / "kept.ply").string()}), shared);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("splats: 10\n"), std::string::npos) << second.out;
    EXPECT_TRUE(fs::exists(folder / "cache" / "orvex" / "kept.ply"));
    EXPECT_TRUE(fs::exists(firstDownload)) << "the running viewer's download untouched";
    EXPECT_FALSE(fs::exists(killedFolder)) << "the files of a viewer that has gone swept";

    server.Finish(body.substr(body.size() / 2));
    const ViewerProcess::Result run = first.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("splats: 1000\n"), std::string::npos) << run.out;
    EXPECT_EQ(FilesIn(instances), 0u) << "each viewer that ended took its folder along";
}

TEST(ViewerRun, TheDefaultSceneIsWrittenOnceAndReused) {
    TestFolder folder;
    const std::map<std::string, std::string> shared = QuietCatalog({{"XDG_CACHE_HOME", (folder / "cache").string()}});
    const fs::path file = folder / "cache" / "orvex" / "default_scene.ply";
    const ViewerProcess::Result first = ViewerProcess::Run(folder / "first", Args({}), shared);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("default scene: " + file.string() + "\nsplats: 4200\n"), std::string::npos) << first.out;
    struct stat written {};
    ASSERT_EQ(::stat(file.c_str(), &written), 0);

    const ViewerProcess::Result second = ViewerProcess::Run(folder / "second", Args({}), shared);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    struct stat reused {};
    ASSERT_EQ(::stat(file.c_str(), &reused), 0);
    EXPECT_EQ(reused.st_ino, written.st_ino) << "the same file, not written again";
    EXPECT_EQ(reused.st_mtim.tv_nsec, written.st_mtim.tv_nsec);
    EXPECT_EQ(FilesIn(folder / "cache" / "orvex"), 2u) << "the scene and the instances folder; no part file";
}

TEST(ViewerRun, TheCommandLineSaysWhatGoesWhere) {
    TestFolder folder;
    for (const char* help : {"--help", "-h"}) {
        const ViewerProcess::Result run = ViewerProcess::Run(folder / "help", {help});
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(run.out.starts_with("usage: orvex-viewer")) << run.out;
        for (const char* text : {"--timeout S", "(120)", "--progressive", "(orvex-frames)",
                                 "go only to URLs of its scheme, host and port", "catalog credentials go only"})
            EXPECT_NE(run.out.find(text), std::string::npos) << help << ": " << text;
        EXPECT_EQ(run.err, "");
    }

    const ViewerProcess::Result refused =
        ViewerProcess::Run(folder / "user-info", {"--url", "https://viewer:pw-4711@scenes.test/a.ply"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.starts_with("orvex-viewer: --url https://scenes.test/a.ply: a URL with user info is "
                                        "refused; put the credentials in the configuration"))
        << refused.err;
    EXPECT_EQ(refused.err.find("pw-4711"), std::string::npos);

    // A misspelt key of the configuration is named; the run goes on without it.
    WriteFile(folder / "config.json", R"({"serverUserName": "viewer", "serverPassword": "pw-4711"})");
    const ViewerProcess::Result misspelt = ViewerProcess::Run(
        folder / "misspelt", Args({"gone.ply"}), QuietCatalog({{"ORVEX_CONFIG", (folder / "config.json").string()}}));
    EXPECT_NE(misspelt.err.find("[warning] ShellConfig: unknown key \"serverUserName\" in the configuration, ignored; "
                                "did you mean \"serverUsername\"?\n"),
              std::string::npos)
        << misspelt.err;
    EXPECT_EQ(misspelt.err.find("pw-4711"), std::string::npos);
}
