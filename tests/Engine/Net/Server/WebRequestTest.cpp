#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Encoding/Base64.h"
#include "Engine/Net/HttpSettings.h"
#include "Engine/Net/WaitForRequest.h"
#include "Engine/Net/WebRequest.h"
#include "Engine/Scene/World.h"
#include "Support/NginxServer.h"
#include "Support/StalledUpstream.h"
#include "Support/TestFolder.h"

using namespace Engine;
using Orvex::Test::NginxServer;
using Orvex::Test::StalledUpstream;
namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

const char kUser[] = "kivo-test";
const char kPassword[] = "s3cret-pw";

// Builds the value of a Basic Authorization header: user and password joined by a colon, then
// Base64. User "a" with password "b" gives "Basic YTpi". The user name must not contain a colon,
// since the first one marks where the password starts.
std::string Basic(const std::string& user, const std::string& password) {
    return "Basic " + Base64::Encode(user + ":" + password);
}

// The HTTP thread works on its own; tests wait on the real clock.
void WaitDone(const WebRequest& request, int seconds = 10) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!request.IsDone() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(request.IsDone()) << "request did not finish within " << seconds << " s";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The i * 131 part alone would repeat every 256 bytes; adding i / 7 breaks that, so a block lost
// or written in the wrong place shows up in a comparison. Byte 0 is 0, while byte 256 is 36.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xFF);
    return bytes;
}

class WebRequestTest : public ::testing::Test {
protected:
    void TearDown() override {
        HttpSettings::SetCaBundlePath("");
        HttpSettings::SetStallTimeoutSeconds(HttpSettings::k_DefaultStallTimeoutSeconds);
    }

    // With these options the server asks for credentials, except for paths under /public/, which
    // stay open.
    NginxServer::Options WithCredentials() const {
        NginxServer::Options options;
        options.user = kUser;
        options.password = kPassword;
        return options;
    }

    TestFolder dir;
};

// Adds nothing to Component: the tests only need something in the World that tasks can be started
// on.
class Host : public Component {};
} // namespace

TEST_F(WebRequestTest, GetsABodyIntoMemory) {
    NginxServer server;
    server.WriteFile("public/hello.txt", "hello, splats");

    WebRequest request = WebRequest::Get(server.Url("/public/hello.txt"));
    // The server logs this header, so a fixed value here makes the log line at the end of the test
    // predictable.
    request.SetRequestHeader("Accept-Encoding", "identity");
    EXPECT_FALSE(request.IsDone());
    request.Send();
    WaitDone(request);

    EXPECT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
    EXPECT_EQ(request.ResponseCode(), 200);
    EXPECT_EQ(request.Text(), "hello, splats");
    EXPECT_EQ(request.DownloadedBytes(), 13u);
    EXPECT_EQ(request.DownloadProgress(), 1.0f);
    EXPECT_EQ(request.Error(), "");
    // Looking up a header ignores the case of its name. The list read below keeps the names as the
    // server sent them, which is why it is compared with "Server" exactly.
    EXPECT_EQ(request.ResponseHeader("content-length"), "13");
    EXPECT_EQ(request.ResponseHeader("Content-Type"), "text/plain");
    bool sawServer = false;
    for (const HttpHeader& header : request.ResponseHeaders())
        sawServer |= header.name == "Server" && header.value.starts_with("nginx");
    EXPECT_TRUE(sawServer) << "response headers come as a list of name and value";
    EXPECT_EQ(server.AccessLogLines(1).at(0), "GET /public/hello.txt 200 auth=no accept-encoding=identity");
}

TEST_F(WebRequestTest, WritesABodyToItsFileAsItArrives) {
    NginxServer server;
    const std::string body = Pattern(700 * 1024);
    server.WriteFile("public/scene.ply", body);
    const fs::path target = dir / "downloaded_package.tmp";
    // The unnamed stream is destroyed at the end of this statement, so the old content is flushed
    // and the file closed before the request opens it.
    std::ofstream(target) << "an older, longer file that must not survive in any part";

    WebRequest request = WebRequest::Get(server.Url("/public/scene.ply"));
    request.DownloadToFile(target.string());
    request.Send();
    WaitDone(request);

    EXPECT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
    EXPECT_TRUE(request.Data().empty()) << "a body written to a file is not kept in memory";
    // The count covers bytes written to the file too, although Data() stays empty.
    EXPECT_EQ(request.DownloadedBytes(), body.size());
    EXPECT_EQ(ReadAll(target), body);
}

TEST_F(WebRequestTest, HttpErrorStatusesAreProtocolErrorsWithTheirCodes) {
    NginxServer server(WithCredentials());
    server.WriteFile("scene.ply", "ply");
    struct Case {
        const char* path;
        std::string authorization;
        WebRequestResult result;
        int64_t code;
        const char* error;
    };
    // The rows differ in why they fail: no credentials, a wrong password, and a missing file in
    // the open area. The last row shows that the right credentials do open the protected file. For
    // an error status the error text is the status line; on success it is empty.
    const Case cases[] = {
        {"/scene.ply", "", WebRequestResult::ProtocolError, 401, "HTTP/1.1 401 Unauthorized"},
        {"/scene.ply", Basic(kUser, "wrong"), WebRequestResult::ProtocolError, 401, "HTTP/1.1 401 Unauthorized"},
        {"/public/missing.ply", "", WebRequestResult::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
        {"/scene.ply", Basic(kUser, kPassword), WebRequestResult::Success, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.code));
        const fs::path target = dir / "body";
        WebRequest request = WebRequest::Get(server.Url(c.path));
        if (!c.authorization.empty())
            request.SetRequestHeader("Authorization", c.authorization);
        request.DownloadToFile(target.string());
        request.Send();
        WaitDone(request);
        EXPECT_EQ(request.Result(), c.result);
        EXPECT_EQ(request.ResponseCode(), c.code);
        EXPECT_EQ(request.Error(), c.error);
        // This holds for the error rows as well: the server's error page lands in the target file.
        // Callers must look at the result before they treat the file as the content they asked
        // for.
        EXPECT_FALSE(ReadAll(target).empty()) << "whatever body arrived is in the file";
    }
}

TEST_F(WebRequestTest, ErrorResponsesKeepTheirHeaders) {
    NginxServer server(WithCredentials());
    WebRequest request = WebRequest::Get(server.Url("/with-cookie/scene.ply"));
    request.Send();
    WaitDone(request);
    EXPECT_EQ(request.ResponseCode(), 401);
    EXPECT_EQ(request.ResponseHeader("WWW-Authenticate"), "Basic realm=\"orvex\"");
    std::vector<std::string> cookies;
    // A response may carry several Set-Cookie headers, and their values cannot be joined without
    // ambiguity, so the test walks the list rather than asking for a single value.
    for (const HttpHeader& header : request.ResponseHeaders())
        if (header.name == "Set-Cookie")
            cookies.push_back(header.value);
    EXPECT_EQ(cookies, std::vector<std::string>{NginxServer::k_Cookie});
}

TEST_F(WebRequestTest, NothingListeningIsAConnectionError) {
    WebRequest request = WebRequest::Get("http://127.0.0.1:" + std::to_string(NginxServer::FreePort()) + "/x");
    request.Send();
    WaitDone(request);
    EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
    // No status line ever arrived, so the code stays 0. That separates this failure from an HTTP
    // error, which has both a code and headers.
    EXPECT_EQ(request.ResponseCode(), 0);
    EXPECT_FALSE(request.Error().empty());
    EXPECT_TRUE(request.ResponseHeaders().empty());
}

TEST_F(WebRequestTest, ATransferThatStallsIsAConnectionErrorOneThatCrawlsIsNot) {
    HttpSettings::SetStallTimeoutSeconds(1);
    const std::string start = Pattern(1000);
    StalledUpstream upstream(start, 400 * 1000);
    NginxServer::Options options;
    options.upstreamPort = upstream.Port();
    options.rateLimit = 16 * 1024;
    NginxServer server(options);
    const std::string crawling = Pattern(96 * 1024); // several seconds at that rate, far past the limit
    server.WriteFile("slow/crawl.bin", crawling);

    WebRequest stalled = WebRequest::Get(server.Url("/upstream/scene.ply"));
    WebRequest crawl = WebRequest::Get(server.Url("/slow/crawl.bin"));
    stalled.Send();
    crawl.Send();
    // Generous bounds: only the outcome counts, not when it came.
    WaitDone(stalled, 120);
    WaitDone(crawl, 120);
    EXPECT_EQ(stalled.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(stalled.ResponseCode(), 200);
    EXPECT_EQ(stalled.DownloadedBytes(), start.size());
    EXPECT_FALSE(stalled.Error().empty());
    EXPECT_EQ(crawl.Result(), WebRequestResult::Success) << crawl.Error();
    EXPECT_EQ(crawl.Text(), crawling);
}

TEST_F(WebRequestTest, ProgressRisesAcrossFramesOfARateLimitedDownload) {
    NginxServer::Options options;
    options.rateLimit = 16 * 1024;
    NginxServer server(options);
    server.WriteFile("slow/scene.ply", Pattern(80 * 1024)); // four seconds or more at that rate

    World world;
    Ref<SceneObject> object = SceneObject::Create("host");
    Host* host = object->AddComponent<Host>().Get();
    std::vector<float> samples;
    bool finished = false;
    host->StartTask([](std::string url, std::string path, std::vector<float>& samples, bool& finished) -> Task {
        WebRequest request = WebRequest::Get(url);
        request.DownloadToFile(path);
        request.Send();
        while (!request.IsDone()) {
            samples.push_back(request.DownloadProgress());
            co_await NextFrame{};
        }
        finished = request.Result() == WebRequestResult::Success;
    }(server.Url("/slow/scene.ply"), (dir / "scene.ply").string(), samples, finished));

    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (host->RunningTaskCount() > 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        world.Step(0.02);
    }
    ASSERT_TRUE(finished);
    std::vector<float> between;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(samples[i], samples[i - 1]) << "progress never goes back";
        }
        if (samples[i] > 0 && samples[i] < 1 && (between.empty() || samples[i] > between.back()))
            between.push_back(samples[i]);
    }
    EXPECT_GE(between.size(), 3u) << "progress should pass through several values below 1";
}

TEST_F(WebRequestTest, AbortEndsTheRequestAndNoByteFollowsIt) {
    NginxServer::Options options;
    // 1 MiB at this rate takes about 32 s, so the transfer is certain to be under way when it is
    // aborted.
    options.rateLimit = 32 * 1024;
    NginxServer server(options);
    server.WriteFile("slow/scene.ply", Pattern(1024 * 1024));
    const fs::path target = dir / "downloaded_package.tmp";

    WebRequest request = WebRequest::Get(server.Url("/slow/scene.ply"));
    request.DownloadToFile(target.string());
    request.Send();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Waits for the first bytes, so the abort hits a body that is being written and not a
    // connection still being opened.
    while (request.DownloadedBytes() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(request.DownloadedBytes(), 0u);

    request.Abort();
    // Checked without waiting: the request must already be done when Abort() returns.
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request.Error(), "Request aborted");
    // Measured after the abort. A transfer that kept going at 32 KiB per second would add nearly
    // 10 KiB during the pause below and change the size.
    const uintmax_t size = fs::file_size(target);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fs::file_size(target), size);
    EXPECT_LT(size, 1024u * 1024u);
    request.Abort(); // a done request: nothing
    EXPECT_EQ(request.Error(), "Request aborted");
}

TEST_F(WebRequestTest, HttpsVerifiesAgainstTheConfiguredBundleAndOnlyThen) {
    NginxServer::Options options = WithCredentials();
    options.tls = true;
    NginxServer server(options);
    server.WriteFile("scene.ply", "over tls");

    auto get = [&](const std::string& url) {
        WebRequest request = WebRequest::Get(url);
        request.SetRequestHeader("Authorization", Basic(kUser, kPassword));
        request.Send();
        WaitDone(request);
        return request;
    };

    // The system's store does not know the test certificate: no HTTP exchange at all.
    WebRequest untrusted = get(server.Url("/scene.ply"));
    EXPECT_EQ(untrusted.Result(), WebRequestResult::ConnectionError);
    // As the connection is refused before any HTTP is spoken, the Authorization header set above
    // is never sent to the server.
    EXPECT_EQ(untrusted.ResponseCode(), 0);
    EXPECT_TRUE(server.AccessLogLines().empty());

    // Trusted, by host name and by address (both are in the certificate), with Basic
    // authentication over TLS.
    HttpSettings::SetCaBundlePath(server.CertificatePath());
    for (const std::string& base : {server.BaseUrl(), "https://127.0.0.1:" + std::to_string(server.Port())}) {
        WebRequest trusted = get(base + "/scene.ply");
        EXPECT_EQ(trusted.Result(), WebRequestResult::Success) << base << ": " << trusted.Error();
        EXPECT_EQ(trusted.Text(), "over tls");
    }
}

TEST_F(WebRequestTest, RedirectsKeepAuthorizationOnlyOnTheOwnAuthority) {
    // Must be started before the second server, whose redirect target is this one's address. It
    // accepts the same credentials, so a 401 from it can only mean that the header did not arrive.
    NginxServer other(WithCredentials());
    NginxServer::Options options = WithCredentials();
    options.redirectTarget = other.BaseUrl();
    NginxServer own(options);
    own.WriteFile("secret.ply", "own body");
    other.WriteFile("secret.ply", "other body");
    other.WriteFile("public/open.ply", "open body");

    auto get = [&](const std::string& url) {
        WebRequest request = WebRequest::Get(url);
        request.SetRequestHeader("Accept-Encoding", "identity");
        request.SetRequestHeader("Authorization", Basic(kUser, kPassword));
        request.Send();
        WaitDone(request);
        return request;
    };

    // Same authority: the header follows the redirect, so the protected file comes.
    WebRequest same = get(own.Url("/redirect-here/secret.ply"));
    EXPECT_EQ(same.Result(), WebRequestResult::Success) << same.Error();
    EXPECT_EQ(same.Text(), "own body");
    // One request leaves two log lines, first the redirect and then its target, and both show that
    // credentials were sent.
    EXPECT_EQ(own.AccessLogLines(2), (std::vector<std::string>{
        "GET /redirect-here/secret.ply 302 auth=yes accept-encoding=identity",
        "GET /secret.ply 200 auth=yes accept-encoding=identity"}));

    // Another authority: the header stays behind, even where the same credentials would do.
    WebRequest away = get(own.Url("/redirect-away/secret.ply"));
    EXPECT_EQ(away.Result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(away.ResponseCode(), 401);
    WebRequest open = get(own.Url("/redirect-away/public/open.ply"));
    EXPECT_EQ(open.Result(), WebRequestResult::Success) << open.Error();
    EXPECT_EQ(open.Text(), "open body") << "the redirect's own body is not part of the result";
    // One line for each of the two redirected requests. Authorization is missing from both, while
    // Accept-Encoding crosses over, so just the credentials are held back and not every header
    // that was set.
    EXPECT_EQ(other.AccessLogLines(2), (std::vector<std::string>{
        "GET /secret.ply 401 auth=no accept-encoding=identity",
        "GET /public/open.ply 200 auth=no accept-encoding=identity"}));
}

TEST_F(WebRequestTest, RedirectLimitEndsAChainAsAConnectionError) {
    NginxServer server;
    server.WriteFile("public/x.txt", "x");
    // Each /redirect-here/ in the path costs one redirect, so this address needs two before it
    // reaches the file. With a limit of 1 the first is followed and the second ends the request.
    WebRequest request = WebRequest::Get(server.Url("/redirect-here/redirect-here/public/x.txt"));
    request.SetRedirectLimit(1);
    request.Send();
    WaitDone(request);
    EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request.Error(), "Redirect limit exceeded");
    // The code is that of the last response received, here the redirect that was not followed.
    EXPECT_EQ(request.ResponseCode(), 302);

    WebRequest followed = WebRequest::Get(server.Url("/redirect-here/redirect-here/public/x.txt"));
    // The limit is inclusive: two redirects pass with a limit of 2.
    followed.SetRedirectLimit(2);
    followed.Send();
    WaitDone(followed);
    EXPECT_EQ(followed.Result(), WebRequestResult::Success) << followed.Error();
    EXPECT_EQ(followed.Text(), "x");
}

TEST_F(WebRequestTest, ABodyThatCannotBeWrittenIsAFailure) {
    NginxServer server;
    server.WriteFile("public/scene.ply", Pattern(64 * 1024));

    // A full disk: the device accepts the open and refuses every write.
    WebRequest full = WebRequest::Get(server.Url("/public/scene.ply"));
    full.DownloadToFile("/dev/full");
    full.Send();
    WaitDone(full);
    EXPECT_EQ(full.Result(), WebRequestResult::DataProcessingError);
    EXPECT_NE(full.Error().find("Cannot write the body to '/dev/full'"), std::string::npos) << full.Error();
    // The server did its part and answered 200; the failure is local. A code of 200 alone is
    // therefore no proof that the body was saved, and the result has to be checked as well.
    EXPECT_EQ(full.ResponseCode(), 200);

    // A folder that does not exist: done at once.
    WebRequest nowhere = WebRequest::Get(server.Url("/public/scene.ply"));
    nowhere.DownloadToFile((dir / "missing-folder" / "scene.ply").string());
    nowhere.Send();
    // There is no WaitDone here: the target is opened within Send(), so the failure is known by
    // the time it returns.
    EXPECT_TRUE(nowhere.IsDone());
    EXPECT_EQ(nowhere.Result(), WebRequestResult::DataProcessingError);
    EXPECT_NE(nowhere.Error().find("Cannot open"), std::string::npos) << nowhere.Error();
}

TEST_F(WebRequestTest, TaskAwaitingARequestResumesOnceItIsDone) {
    NginxServer::Options options;
    options.rateLimit = 16 * 1024;
    NginxServer server(options);
    server.WriteFile("slow/scene.ply", Pattern(48 * 1024)); // a second or more at that rate

    World world;
    Ref<SceneObject> object = SceneObject::Create("host");
    Host* host = object->AddComponent<Host>().Get();
    struct Trace {
        bool doneBeforeWait = true;
        bool doneAtResume = false;
        int64_t code = 0;
    } trace;
    host->StartTask([](std::string url, Trace& trace) -> Task {
        WebRequest request = WebRequest::Get(url);
        request.Send();
        trace.doneBeforeWait = request.IsDone();
        co_await WaitForRequest{request};
        trace.doneAtResume = request.IsDone();
        trace.code = request.ResponseCode();
    }(server.Url("/slow/scene.ply"), trace));

    EXPECT_FALSE(trace.doneBeforeWait);
    world.Step(0.02);
    EXPECT_EQ(host->RunningTaskCount(), 1u) << "a rate-limited body takes more than one frame";
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (host->RunningTaskCount() > 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        world.Step(0.02);
    }
    EXPECT_TRUE(trace.doneAtResume);
    EXPECT_EQ(trace.code, 200);
}

TEST_F(WebRequestTest, StoppingTheTaskAbortsTheRequestItHolds) {
    NginxServer::Options options;
    options.rateLimit = 32 * 1024;
    NginxServer server(options);
    server.WriteFile("slow/scene.ply", Pattern(1024 * 1024));
    const fs::path target = dir / "downloaded_package.tmp";

    World world;
    Ref<SceneObject> object = SceneObject::Create("host");
    Host* host = object->AddComponent<Host>().Get();
    host->StartTask([](std::string url, std::string path) -> Task {
        // The request is a local variable of the coroutine and lives in its frame, so it cannot
        // outlast the task. Nothing outside holds it, and stopping the task is the only way this
        // test ends the transfer.
        WebRequest request = WebRequest::Get(url);
        request.DownloadToFile(path);
        request.Send();
        co_await WaitForRequest{request};
    }(server.Url("/slow/scene.ply"), target.string()));

    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The order of the conditions matters: file_size throws for a file that does not exist, and
    // the file appears only once the request has opened it.
    while ((!fs::exists(target) || fs::file_size(target) == 0) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.Step(0.005);
    }
    ASSERT_GT(fs::file_size(target), 0u);
    host->StopAllTasks();
    // Taken right after StopAllTasks() returns, so the transfer must have ended by then and not at
    // some later step. The World is not stepped again, and any growth during the pause would come
    // from the background transfer.
    const uintmax_t size = fs::file_size(target);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fs::file_size(target), size) << "the stopped task's request must not write on";
}
