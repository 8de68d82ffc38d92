// The URL road against a real nginx: downloads with Basic credentials, ZIP unpacking, the
// failure lines, the header's authority rule, the status texts on the virtual clock, and no
// credential in any log line.
//
// How many progress texts a download shows depends on how fast the body arrives, so the
// status sequences compared here leave them out; the test of the progress text downloads
// through the rate-limited location, where at least one poll is certain.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <thread>
#include <zip.h>

#include "Engine/Net/HttpSettings.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/Text/Utf16.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Runtime/Settings/BuiltInSettings.h"
#include "ShellFixture.h"
#include "Support/CredentialScan.h"
#include "Support/NginxServer.h"
#include "Support/StalledUpstream.h"

using namespace Engine;
using namespace ShellTest;
using Orvex::Test::NginxServer;

namespace {
constexpr const char* kUser = "orvex-stream-user";

std::string RandomPassword() {
    std::random_device device;
    return "pw-" + std::to_string(device()) + "-" + std::to_string(device());
}

struct Member {
    std::string name;
    std::string bytes;
};

// A real archive written by libzip, members in the order given.
std::string MakeZip(const fs::path& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const Member& m : members) {
        zip_source_t* source = zip_source_buffer(archive, m.bytes.data(), m.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return ReadAll(path);
}

void PutLittleEndian32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

class UrlRoadTest : public ShellFixture {
protected:
    UrlRoadTest() : password(RandomPassword()) {}

    void Serve(NginxServer::Options options = {}) {
        options.user = kUser;
        options.password = password;
        server.emplace(options);
        if (options.tls)
            HttpSettings::SetCaBundlePath(server->CertificatePath());
        train = ReadAll(TrainPlyPath());
        server->WriteFile("scene.ply", train);
        server->WriteFile("public/scene.ply", train);

        Orvex::RegisterBuiltInSettings();
        rendererObject = SceneObject::Create("Splats");
        renderer = rendererObject->AddComponent<Orvex::OrvexRenderer>().Get();
        AddLoader();
        loader->targetRenderer = renderer;
        loader->defaultStreamURL = server->Url("/");
        loader->serverUsername = std::string("  ") + kUser + " ";
        loader->serverPassword = password + "\t";
        Ref<SceneObject> labelObject = SceneObject::Create("Status");
        status = labelObject->AddComponent<Text>().Get();
        loader->vrDownloadProgressText = status;
        Frame(); // start
    }

    void TearDown() override {
        HttpSettings::SetCaBundlePath("");
        HttpSettings::SetStallTimeoutSeconds(HttpSettings::k_DefaultStallTimeoutSeconds);
        Orvex::Test::ExpectNoCredentials(AllLines(), kUser, password);
    }

    // Starts a download as a tile click does and runs frames until the loader is idle,
    // collecting the status texts shown, progress texts apart.
    std::vector<std::string> Stream(const std::string& url) {
        statuses.clear();
        progress.clear();
        loader->StartWebStreamDirectly(url);
        Record();
        RunWhileBusy();
        return statuses;
    }

    void RunWhileBusy(int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (loader->isDownloading && std::chrono::steady_clock::now() < deadline) {
            // The transfer runs on the HTTP thread in real time; frames run on the virtual clock.
            if (status->GetText().starts_with("Downloading"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
            Record();
        }
        ASSERT_FALSE(loader->isDownloading) << "the download did not end within " << seconds << " s";
    }

    void Record() {
        const std::string& text = status->GetText();
        std::vector<std::string>& list = text.starts_with("Downloading") ? progress : statuses;
        if (list.empty() || list.back() != text)
            list.push_back(text);
    }

    // The first count splats of train-1000, as a PLY file of their own.
    std::string TrainPrefix(uint32_t count) const {
        const std::string endHeader = "end_header\n";
        const size_t bodyStart = train.find(endHeader) + endHeader.size();
        const size_t stride = (train.size() - bodyStart) / 1000;
        std::string header = train.substr(0, bodyStart);
        const std::string declared = "element vertex 1000\n";
        header.replace(header.find(declared), declared.size(), "element vertex " + std::to_string(count) + "\n");
        return header + train.substr(bodyStart, stride * count);
    }

    std::string Shown(const std::string& path) const { return server->Url(path); }
    fs::path Archive() const { return CacheFolder() / "downloaded_package.tmp"; }
    fs::path Scene() const { return CacheFolder() / "streamed_scene.ply"; }

    const std::vector<std::string> kLoaded = {"Extracting Archive...", "Processing GPU Buffers...", "Loaded Success!",
                                              ""};

    std::string password;
    std::optional<NginxServer> server;
    std::string train;
    Ref<SceneObject> rendererObject;
    Orvex::OrvexRenderer* renderer = nullptr;
    Text* status = nullptr;
    std::vector<std::string> statuses;
    std::vector<std::string> progress;
};
} // namespace

TEST_F(UrlRoadTest, StreamsAPlyWithTheCredentialsAndHandsItOver) {
    Serve();
    const std::string url = server->Url("/scene.ply");
    EXPECT_EQ(Stream("  " + url + " \n"), kLoaded);

    EXPECT_TRUE(Logged("[Auth Debug] URL: " + url)) << "the trimmed URL";
    EXPECT_EQ(server->AccessLogLines(1).at(0), "GET /scene.ply 200 auth=yes accept-encoding=identity");
    ASSERT_TRUE(loader->activeAsset);
    EXPECT_EQ(loader->activeAsset->SplatCount, 1000u);
    EXPECT_FALSE(fs::exists(Archive())) << "moved to the scene file";
    EXPECT_EQ(ReadAll(Scene()), train);
    EXPECT_TRUE(renderer->Valid());
    EXPECT_TRUE(Logged("[AssignAssetWithDelay] Renderer Valid: True"));
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

// The body takes at least a second at the rate limit, so the starting call's poll and the
// frames' polls find it running; the texts after it are timed on the virtual clock alone.
TEST_F(UrlRoadTest, StatusTextsOfAThrottledDownloadOnTheVirtualClock) {
    NginxServer::Options options;
    options.rateLimit = 16 * 1024;
    Serve(options);
    const std::string scene = TrainPrefix(160);
    ASSERT_GT(scene.size(), 2u * 16 * 1024);
    server->WriteFile("slow/scene.ply", scene);

    statuses.clear();
    loader->StartWebStreamDirectly(server->Url("/slow/scene.ply"));
    EXPECT_TRUE(status->GetText().starts_with("Downloading: ")) << "the first poll is inside the starting call";
    Record();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status->GetText().starts_with("Downloading") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
        Record();
    }
    ASSERT_EQ(statuses, std::vector<std::string>{"Extracting Archive..."});

    // Each progress text has one decimal, and the values never fall.
    const std::regex format(R"(Downloading: (\d{1,3}\.\d)%)");
    ASSERT_FALSE(progress.empty());
    double last = 0;
    for (const std::string& text : progress) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, format)) << text;
        const double percent = std::stod(match[1]);
        EXPECT_GE(percent, last) << text;
        EXPECT_LE(percent, 100.0) << text;
        last = percent;
    }

    // 0.1 s of "Extracting Archive...", a frame of "Processing GPU Buffers...", then the load.
    Frame(0.05);
    EXPECT_EQ(status->GetText(), "Extracting Archive...");
    Frame(0.1);
    EXPECT_EQ(status->GetText(), "Processing GPU Buffers...");
    Frame(0.05);
    ASSERT_EQ(status->GetText(), "Loaded Success!");
    ASSERT_TRUE(loader->activeAsset);
    EXPECT_EQ(loader->activeAsset->SplatCount, 160u);

    // "Loaded Success!" stands for 1.5 s, the loader busy all the while.
    for (int quarter = 1; quarter <= 5; ++quarter) {
        Frame(0.25);
        EXPECT_EQ(status->GetText(), "Loaded Success!") << quarter * 0.25 << " s after";
        EXPECT_TRUE(loader->isDownloading);
    }
    Frame(0.5);
    EXPECT_EQ(status->GetText(), "");
    EXPECT_FALSE(loader->isDownloading);
}

// A URL the request cannot be built for ends the task with an error after its first text.
TEST_F(UrlRoadTest, ConnectingStaysWhenNoRequestCanBeBuilt) {
    Serve();
    loader->StartWebStreamDirectly(" ftp://127.0.0.1/scene.ply ");
    EXPECT_EQ(status->GetText(), "Connecting...");
    EXPECT_FALSE(loader->isDownloading);
    EXPECT_EQ(Lines(LogLevel::Error),
              std::vector<std::string>{"WebRequest::Get(): the scheme 'ftp' is not http or https"});
    Frames(3);
    EXPECT_EQ(status->GetText(), "Connecting...");
    EXPECT_TRUE(server->AccessLogLines().empty());
}

TEST_F(UrlRoadTest, StreamsAZipOverHttpsSkippingMacMetadataAndEmptyEntries) {
    NginxServer::Options options;
    options.tls = true;
    Serve(options);
    server->WriteFile("pack.zip", MakeZip(folder / "pack.zip", {{"__MACOSX/models/._Scene.ply", "resource fork"},
                                                                {"empty.ply", ""},
                                                                {"models/Scene.PLY", train},
                                                                {"second.ply", EmptyScenePly()}}));
    EXPECT_EQ(Stream(server->Url("/pack.zip")), kLoaded);
    EXPECT_EQ(ReadAll(Scene()), train) << "the first usable entry, not the later one";
    EXPECT_FALSE(fs::exists(Archive())) << "the archive is deleted after the load";
    ASSERT_TRUE(loader->activeAsset);
    EXPECT_EQ(loader->activeAsset->SplatCount, 1000u);
    EXPECT_EQ(server->AccessLogLines(1).at(0), "GET /pack.zip 200 auth=yes accept-encoding=identity");
}

TEST_F(UrlRoadTest, TheZipRoadIsChosenByTheUrlOrTheSignature) {
    Serve();
    // No ".zip" in the URL, a ZIP body: unpacked.
    server->WriteFile("download", MakeZip(folder / "a.zip", {{"scene.ply", train}}));
    EXPECT_EQ(Stream(server->Url("/download")), kLoaded);
    EXPECT_EQ(ReadAll(Scene()), train);

    // ".ZIP" in upper case with a body that is none: the ZIP road, which fails.
    server->WriteFile("fake.ZIP", train);
    EXPECT_EQ(Stream(server->Url("/fake.ZIP")), (std::vector<std::string>{"Extracting Archive...", "Zip Unpack Error!"}));
    const std::vector<std::string> errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[Extraction Error] Failed parsing multi-file zip: ")) << errors[0];
    EXPECT_TRUE(fs::exists(Archive())) << "the archive stays";

    // A body shorter than the signature is no ZIP: moved and handed to the reader, which refuses it.
    log.Clear();
    server->WriteFile("short.bin", std::string("PK\x03", 3));
    EXPECT_EQ(Stream(server->Url("/short.bin")), (std::vector<std::string>{"Extracting Archive...", "Processing GPU Buffers...",
                                                                            "Render Compilation Error!"}));
    ASSERT_EQ(Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Lines(LogLevel::Error)[0].starts_with("[Pipeline Error] Orvex parser crashed: "));
    EXPECT_EQ(ReadAll(Scene()), std::string("PK\x03", 3));
}

TEST_F(UrlRoadTest, ZipsWithoutAUsablePlyOrWithAnOversizedOne) {
    Serve();
    server->WriteFile("none.zip", MakeZip(folder / "none.zip", {{"__MACOSX/scene.ply", train},
                                                                {"empty.ply", ""},
                                                                {"readme.txt", "no scene here"}}));
    EXPECT_EQ(Stream(server->Url("/none.zip")),
              (std::vector<std::string>{"Extracting Archive...", "No PLY found in Zip!"}));
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    EXPECT_FALSE(fs::exists(Scene()));
    EXPECT_TRUE(fs::exists(Archive()));

    // An entry that says it holds more than 2 GiB is not unpacked.
    std::string big = MakeZip(folder / "big.zip", {{"big.ply", "small"}});
    const size_t central = big.find(std::string("PK\x01\x02", 4));
    const size_t local = big.find(std::string("PK\x03\x04", 4));
    ASSERT_NE(central, std::string::npos);
    PutLittleEndian32(big, central + 24, 0x80000001u);
    PutLittleEndian32(big, local + 22, 0x80000001u);
    server->WriteFile("big.zip", big);
    EXPECT_EQ(Stream(server->Url("/big.zip")),
              (std::vector<std::string>{"Extracting Archive...", "Zip Unpack Error!"}));
    ASSERT_EQ(Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Lines(LogLevel::Error)[0].starts_with("[Extraction Error] Failed parsing multi-file zip: "));
    EXPECT_FALSE(fs::exists(Scene()));
}

TEST_F(UrlRoadTest, AFailedExtractionLeavesNoPartOfTheScene) {
    Serve();
    EXPECT_EQ(Stream(server->Url("/scene.ply")), kLoaded);
    ASSERT_TRUE(fs::exists(Scene()));
    // The whole entry is written before the check of its CRC fails.
    std::string corrupt = MakeZip(folder / "corrupt.zip", {{"scene.ply", train}});
    const size_t at = corrupt.find(train);
    ASSERT_NE(at, std::string::npos);
    corrupt[at + train.size() - 1] ^= 0x40;
    server->WriteFile("corrupt.zip", corrupt);

    log.Clear();
    EXPECT_EQ(Stream(server->Url("/corrupt.zip")),
              (std::vector<std::string>{"Extracting Archive...", "Zip Unpack Error!"}));
    ASSERT_EQ(Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Lines(LogLevel::Error)[0].starts_with("[Extraction Error] Failed parsing multi-file zip: "));
    EXPECT_FALSE(fs::exists(Scene())) << "no part of the entry stays";
    EXPECT_TRUE(fs::exists(Archive())) << "the archive stays";
    EXPECT_FALSE(loader->isDownloading);
}

TEST_F(UrlRoadTest, AServerThatGoesSilentEndsInDownloadFailedAndTheLoaderIsFreeAgain) {
    HttpSettings::SetStallTimeoutSeconds(1);
    Orvex::Test::StalledUpstream upstream(std::string(1000, 'p'), 250 * 1000);
    NginxServer::Options options;
    options.upstreamPort = upstream.Port();
    Serve(options);
    Ref<SceneObject> fieldObject = SceneObject::Create("URL Field");
    loader->vrUrlInputField = fieldObject->AddComponent<InputField>();

    statuses.clear();
    loader->StartWebStreamDirectly(server->Url("/upstream/scene.ply"));
    Record();
    RunWhileBusy(120); // a generous bound: only the outcome counts
    EXPECT_EQ(statuses, std::vector<std::string>{"Download Failed!"});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "Downloading: 0.4%") << "1,000 of 250,000 bytes when it stalled";
    const std::vector<std::string> errors = Lines(LogLevel::Error);
    ASSERT_GE(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("[Web Stream Error] Connection failure on " + server->Url("/upstream/scene.ply") + ": "))
        << errors[0];
    EXPECT_EQ(errors[1], "[Web Stream Error] Response Code: 200");
    EXPECT_FALSE(loader->activeAsset);

    // Idle again: the URL field and the file dialog work.
    loader->LaunchFileBrowser();
    EXPECT_EQ(dialog->Requests().size(), 1u);
    loader->vrUrlInputField->SetText(ToUtf16(server->Url("/scene.ply")));
    loader->SubmitURLFromInputField();
    EXPECT_TRUE(loader->isDownloading);
    statuses.clear();
    RunWhileBusy();
    EXPECT_EQ(statuses, kLoaded);
}

TEST_F(UrlRoadTest, FailedRequestsLogTheResponseAndTheChecklistOnlyFor401) {
    Serve();
    const std::string url = server->Url("/scene.ply");
    loader->serverPassword = "wrong";
    EXPECT_EQ(Stream(url), std::vector<std::string>{"Download Failed!"});
    std::vector<std::string> errors = Lines(LogLevel::Error);
    ASSERT_GE(errors.size(), 9u);
    EXPECT_TRUE(errors[0].starts_with("[Web Stream Error] Connection failure on " + url + ": ")) << errors[0];
    EXPECT_EQ(errors[1], "[Web Stream Error] Response Code: 401");
    EXPECT_EQ(errors[2], "[Web Stream Error] Response Headers:");
    const std::vector<std::string> checklist(errors.end() - 6, errors.end());
    EXPECT_EQ(checklist, (std::vector<std::string>{"[Web Stream Error] AUTHENTICATION FAILED!",
                                                   "[Web Stream Error] Check the following:",
                                                   "  1. Username and password are correct",
                                                   "  2. Account has access to this resource",
                                                   "  3. Server expects Basic Auth (not Digest or OAuth)",
                                                   "  4. URL is accessible: " + url}));
    bool sawServerHeader = false;
    for (size_t i = 3; i < errors.size() - 6; ++i) {
        EXPECT_TRUE(errors[i].starts_with("  ")) << errors[i];
        sawServerHeader |= errors[i].starts_with("  Server: nginx");
    }
    EXPECT_TRUE(sawServerHeader);
    EXPECT_FALSE(loader->activeAsset);

    log.Clear();
    loader->serverPassword = password;
    EXPECT_EQ(Stream(server->Url("/missing.ply")), std::vector<std::string>{"Download Failed!"});
    errors = Lines(LogLevel::Error);
    EXPECT_EQ(errors.at(1), "[Web Stream Error] Response Code: 404");
    for (const std::string& line : errors)
        EXPECT_EQ(line.find("AUTHENTICATION FAILED"), std::string::npos);
}

TEST_F(UrlRoadTest, CookieValuesAndUserInfoNeverReachTheLog) {
    Serve();
    Stream(server->Url("/with-cookie/missing.ply"));
    EXPECT_TRUE(Logged("  Set-Cookie: <hidden>"));
    for (const LogEntry& e : log.Entries())
        EXPECT_EQ(e.message.find("cookie-secret-4711"), std::string::npos) << e.message;

    const std::string withUserInfo = "http://someone:hunter2@127.0.0.1:" + std::to_string(server->Port()) + "/public/scene.ply";
    EXPECT_EQ(Stream(withUserInfo), kLoaded);
    EXPECT_TRUE(Logged("[Auth Debug] URL: " + server->Url("/public/scene.ply")));
    for (const LogEntry& e : log.Entries())
        EXPECT_EQ(e.message.find("hunter2"), std::string::npos) << e.message;
}

TEST_F(UrlRoadTest, TheUserInfoOfARefusedRedirectNeverReachesTheLog) {
    NginxServer::Options options;
    options.redirectTarget = "ftp://someone:hunter2@127.0.0.1";
    Serve(options);
    EXPECT_EQ(Stream(server->Url("/redirect-away/scene.ply")), std::vector<std::string>{"Download Failed!"});
    EXPECT_TRUE(Logged("  Location: ftp://127.0.0.1/scene.ply"));
    for (const LogEntry& e : log.Entries())
        EXPECT_EQ(e.message.find("hunter2"), std::string::npos) << e.message;
}

TEST_F(UrlRoadTest, TheHeaderGoesOnlyToTheOwnAuthority) {
    Serve();
    // The same server under another host name is another authority.
    const std::string other = "http://localhost:" + std::to_string(server->Port()) + "/public/scene.ply";
    EXPECT_EQ(Stream(other), kLoaded);
    EXPECT_EQ(Stream(server->Url("/public/scene.ply")), kLoaded);
    const std::vector<std::string> lines = server->AccessLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET /public/scene.ply 200 auth=no accept-encoding=identity");
    EXPECT_EQ(lines[1], "GET /public/scene.ply 200 auth=yes accept-encoding=identity");
}

TEST_F(UrlRoadTest, ABodyThatCannotBeWrittenIsAFailedDownload) {
    Serve();
    fs::create_directories(Archive()); // the body file cannot be made: done at once
    EXPECT_EQ(Stream(server->Url("/scene.ply")), std::vector<std::string>{"Download Failed!"});
    EXPECT_TRUE(progress.empty()) << "done inside the starting call, before the first poll";
    const std::vector<std::string> errors = Lines(LogLevel::Error);
    ASSERT_GE(errors.size(), 3u);
    EXPECT_TRUE(errors[0].starts_with("[Web Stream Error] Connection failure on ")) << errors[0];
    EXPECT_FALSE(fs::exists(Scene()));
    EXPECT_FALSE(loader->activeAsset);
}

TEST_F(UrlRoadTest, ATileClickStopsTheRunningDownloadAndTheLoaderTasks) {
    NginxServer::Options options;
    options.rateLimit = 32 * 1024;
    Serve(options);
    server->WriteFile("slow/scene.ply", train);

    // A keyboard task and a slow download run on the loader.
    Ref<SceneObject> fieldObject = SceneObject::Create("URL Field");
    loader->vrUrlInputField = fieldObject->AddComponent<InputField>();
    loader->OpenNativeQuestInputField();
    loader->vrUrlInputField->SetText(ToUtf16(server->Url("/slow/scene.ply")));
    loader->SubmitURLFromInputField();
    ASSERT_TRUE(loader->isDownloading);
    EXPECT_EQ(loader->RunningTaskCount(), 2u);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Frame();
    }
    ASSERT_TRUE(loader->isDownloading) << "still downloading";

    // Blocked while busy.
    loader->SubmitURLFromInputField();
    loader->TestStreamFromEditorMenu();
    EXPECT_EQ(loader->RunningTaskCount(), 2u);

    statuses.clear();
    loader->StartWebStreamDirectly(server->Url("/public/scene.ply"));
    EXPECT_EQ(loader->RunningTaskCount(), 1u) << "the old download and the keyboard task ended";
    EXPECT_TRUE(loader->isDownloading);
    loader->LaunchFileBrowser();
    EXPECT_TRUE(dialog->Requests().empty()) << "blocked until the new download ends";
    Record();
    RunWhileBusy();
    EXPECT_EQ(statuses, kLoaded);
    EXPECT_EQ(ReadAll(Scene()), train);
    loader->LaunchFileBrowser();
    EXPECT_EQ(dialog->Requests().size(), 1u);
    if (auto open = SystemKeyboard::Current())
        open->Close(SystemKeyboardStatus::LostFocus);
}

TEST_F(UrlRoadTest, WithoutAStatusLabelTheDownloadRunsTheSame) {
    Serve();
    loader->vrDownloadProgressText = nullptr;
    loader->StartWebStreamDirectly(server->Url("/scene.ply"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (loader->isDownloading && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frame();
    }
    EXPECT_FALSE(loader->isDownloading);
    ASSERT_TRUE(loader->activeAsset);
    EXPECT_EQ(loader->activeAsset->SplatCount, 1000u);
    EXPECT_EQ(status->GetText(), "");
}
