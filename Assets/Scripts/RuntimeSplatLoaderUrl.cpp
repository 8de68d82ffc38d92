// The URL road of RuntimeSplatLoader: the download task, the ZIP rules and the system
// keyboard for the URL field.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Engine/Core/Errors.h"
#include "Engine/Encoding/Base64.h"
#include "Engine/Encoding/TextEncoding.h"
#include "Engine/IO/Application.h"
#include "Engine/IO/FileStream.h"
#include "Engine/IO/FileSystem.h"
#include "Engine/IO/ZipArchive.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/Uri.h"
#include "Engine/Net/WebRequest.h"
#include "Engine/Text/Utf16.h"
#include "Engine/UI/EventSystem.h"

namespace Viewer {

using Engine::Log;
using Engine::Uri;
using Engine::WebRequest;
using Engine::WebRequestResult;

namespace {
// Holds the response body whatever its kind; whether it is a ZIP is decided after the download.
// Both names match IsSceneFile, so the cache sweep finds these files.
constexpr const char* kArchiveFileName = "downloaded_package.tmp";
constexpr const char* kSceneFileName = "streamed_scene.ply";
constexpr double kExtractDelay = 0.1;
constexpr double kSuccessShowTime = 1.5;
constexpr double kKeyboardStartDelay = 0.2;
// The PLY reader refuses files of 2 GiB or more; an entry that would grow past this is no scene.
constexpr uint64_t kMaxExtractedBytes = uint64_t(1) << 31;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A URL that cannot be parsed gives false, which keeps the server credentials out of the request.
bool SameAuthority(const std::string& url, const std::string& ownUrl) {
    const std::optional<Uri> a = Uri::TryParse(url);
    const std::optional<Uri> b = Uri::TryParse(ownUrl);
    return a && b && a->HasSameOrigin(*b);
}

// The shown form of a URL: never its user-info part ("user:password@").
std::string Shown(const std::string& url) { return Uri::WithoutUserInfo(url); }

std::string ProgressText(float progress) {
    char text[48];
    // A progress of 0.4567 becomes "Downloading: 45.7%". snprintf cuts text that would not fit the
    // buffer.
    std::snprintf(text, sizeof text, "Downloading: %.1f%%", double(progress) * 100.0);
    return text;
}

// Cookies are session secrets; the failure log names the header but not its value. A
// redirect's Location may carry user info.
std::string HeaderLine(const Engine::HttpHeader& header) {
    // Header names are case-insensitive, so "Set-Cookie" and "set-cookie" must both be caught by
    // the comparisons below.
    const std::string name = Lower(header.name);
    const std::string value = name == "set-cookie" ? std::string("<hidden>")
                              : name == "location"  ? Shown(header.value)
                                                    : header.value;
    return "  " + header.name + ": " + value;
}
} // namespace

void RuntimeSplatLoader::SetStatus(const std::string& text) {
    if (vrDownloadProgressText)
        vrDownloadProgressText->SetText(text);
}

// Yields to a running download, unlike StartWebStreamDirectly, which replaces it.
void RuntimeSplatLoader::SubmitURLFromInputField() {
    if (!vrUrlInputField || vrUrlInputField->Text().empty() || isDownloading)
        return;
    StartTask(StreamSplatFromURL(Engine::ToUtf8(vrUrlInputField->Text())));
}

void RuntimeSplatLoader::TestStreamFromEditorMenu() {
    if (isDownloading || defaultStreamURL.empty())
        return;
    StartTask(StreamSplatFromURL(defaultStreamURL));
}

// The order matters: stop the old tasks, release their request and bump the generation, and only
// then start the new task. StopAllTasks also ends a scene hand-off or a keyboard wait in progress.
void RuntimeSplatLoader::StartWebStreamDirectly(const std::string& directUrl) {
    StopAllTasks();
    // A task stopped from inside another task step keeps its frame until that step ends;
    // its request must not write on meanwhile.
    EndRunningDownload();
    StartTask(StreamSplatFromURL(directUrl));
}

void RuntimeSplatLoader::EndRunningDownload() {
    if (m_runningRequest) {
        m_runningRequest->Dispose();
        m_runningRequest = nullptr;
    }
    // Disowns the stopped task. If it ran as generation 5, this makes the count 6 and the next
    // download takes 7; when the old DownloadScope is destroyed it finds 7 instead of 5 and leaves
    // the new download's state alone.
    ++m_downloadGeneration;
    isDownloading = false;
}

// True if the file starts with "PK" 3 4, the local file header mark of a ZIP. A missing file or
// one under four bytes is simply not a ZIP, while a read that falls short of the reported length
// throws.
bool RuntimeSplatLoader::IsZipFileSignature(const std::string& filename) {
    if (!Engine::File::Exists(filename))
        return false;
    Engine::FileStream stream(filename);
    if (stream.Length() < 4)
        return false;
    unsigned char header[4];
    if (stream.Read(header, 4) != 4)
        throw Engine::EndOfFileError("RuntimeSplatLoader::IsZipFileSignature(): the file ended early");
    return header[0] == 0x50 && header[1] == 0x4B && header[2] == 0x03 && header[3] == 0x04;
}

Engine::Task RuntimeSplatLoader::StreamSplatFromURL(std::string webURL) {
    if (webURL.empty())
        co_return;

    isDownloading = true;
    const uint64_t generation = ++m_downloadGeneration;
    // However the task ends (its endings, an error, a stop), the request it holds is aborted
    // and released and the loader is idle, unless a newer download has taken over.
    struct DownloadScope {
        Engine::Ref<RuntimeSplatLoader> loader;
        uint64_t generation;
        std::optional<WebRequest> request;
        ~DownloadScope() {
            if (request)
                request->Dispose();
            if (loader && loader->m_downloadGeneration == generation) {
                loader->m_runningRequest = nullptr;
                loader->isDownloading = false;
            }
        }
        void Release() {
            if (request)
                request->Dispose();
            request.reset();
            if (loader && loader->m_downloadGeneration == generation)
                loader->m_runningRequest = nullptr;
        }
    } scope{Engine::Ref<RuntimeSplatLoader>(this), generation, std::nullopt};

    SetStatus("Connecting...");
    const std::string cleanedUrl = Trim(webURL);
    const std::filesystem::path cacheFolder = Engine::Application::TemporaryCachePath();
    const std::string archiveCachePath = (cacheFolder / kArchiveFileName).string();
    const std::string finalTargetPlyPath = (cacheFolder / kSceneFileName).string();
    if (Engine::File::Exists(archiveCachePath))
        Engine::File::Delete(archiveCachePath);

    Log::Info("[Auth Debug] URL: " + Shown(cleanedUrl));

    scope.request.emplace(WebRequest::Get(cleanedUrl));
    WebRequest& webRequest = *scope.request;
    webRequest.SetRequestHeader("Accept-Encoding", "identity");
    if (SameAuthority(cleanedUrl, defaultStreamURL)) {
        const std::string credentials = Trim(serverUsername) + ":" + Trim(serverPassword);
        webRequest.SetRequestHeader("Authorization", "Basic " + Engine::Base64::Encode(Engine::Utf8::GetBytes(credentials)));
    }
    webRequest.DownloadToFile(archiveCachePath);
    webRequest.Send();
    m_runningRequest = &webRequest;

    while (!webRequest.IsDone()) {
        SetStatus(ProgressText(webRequest.DownloadProgress()));
        co_await Engine::NextFrame{};
    }

    // A body that could not be written whole is no download: it would go on truncated.
    const WebRequestResult result = webRequest.Result();
    if (result == WebRequestResult::ConnectionError || result == WebRequestResult::ProtocolError ||
        result == WebRequestResult::DataProcessingError) {
        Log::Error("[Web Stream Error] Connection failure on " + Shown(cleanedUrl) + ": " + webRequest.Error());
        Log::Error("[Web Stream Error] Response Code: " + std::to_string(webRequest.ResponseCode()));
        Log::Error("[Web Stream Error] Response Headers:");
        for (const Engine::HttpHeader& header : webRequest.ResponseHeaders())
            Log::Error(HeaderLine(header));
        if (webRequest.ResponseCode() == 401) {
            Log::Error("[Web Stream Error] AUTHENTICATION FAILED!");
            Log::Error("[Web Stream Error] Check the following:");
            Log::Error("  1. Username and password are correct");
            Log::Error("  2. Account has access to this resource");
            Log::Error("  3. Server expects Basic Auth (not Digest or OAuth)");
            Log::Error("  4. URL is accessible: " + Shown(cleanedUrl));
        }
        SetStatus("Download Failed!");
        co_return;
    }

    scope.Release();
    SetStatus("Extracting Archive...");
    co_await Engine::WaitForSeconds{kExtractDelay};

    const bool isZip = Lower(cleanedUrl).ends_with(".zip") || IsZipFileSignature(archiveCachePath);
    if (isZip) {
        bool extracted = false;
        try {
            if (Engine::File::Exists(finalTargetPlyPath))
                Engine::File::Delete(finalTargetPlyPath);
            const Engine::ZipArchive archive(archiveCachePath);
            for (const Engine::ZipEntry& entry : archive.Entries()) {
                if (entry.fullName.find("__MACOSX") != std::string::npos || entry.length == 0)
                    continue;
                if (Lower(entry.fullName).ends_with(".ply")) {
                    // The entry's name never takes part in the output path.
                    archive.ExtractToFile(entry, finalTargetPlyPath, kMaxExtractedBytes);
                    extracted = true;
                    break;
                }
            }
        } catch (const std::exception& e) {
            // A part of a scene must not stand in the cache as if it were one, nor hold the
            // disk until the next sweep.
            std::error_code ignored;
            std::filesystem::remove(finalTargetPlyPath, ignored);
            Log::Error(std::string("[Extraction Error] Failed parsing multi-file zip: ") + e.what());
            SetStatus("Zip Unpack Error!");
            co_return;
        }
        if (!extracted) {
            SetStatus("No PLY found in Zip!");
            co_return;
        }
    } else {
        if (Engine::File::Exists(finalTargetPlyPath))
            Engine::File::Delete(finalTargetPlyPath);
        Engine::File::Move(archiveCachePath, finalTargetPlyPath);
    }

    SetStatus("Processing GPU Buffers...");
    co_await Engine::NextFrame{};

    try {
        LoadSplatPipeline(finalTargetPlyPath);
    } catch (const std::exception& e) {
        Log::Error(std::string("[Pipeline Error] Orvex parser crashed: ") + e.what());
        SetStatus("Render Compilation Error!");
        co_return;
    }

    if (Engine::File::Exists(archiveCachePath))
        Engine::File::Delete(archiveCachePath);
    SetStatus("Loaded Success!");
    co_await Engine::WaitForSeconds{kSuccessShowTime};
    SetStatus("");
}

// Opens the system keyboard on the field's present text and starts the task that copies typing
// back. It only edits the field; the download starts when SubmitURLFromInputField is called.
void RuntimeSplatLoader::OpenNativeQuestInputField() {
    if (!vrUrlInputField || isDownloading)
        return;
    vrUrlInputField->ActivateInputField();
    if (Engine::EventSystem* events = Engine::EventSystem::Current())
        events->SetSelectedGameObject(&vrUrlInputField->GetSceneObject());
    Engine::SystemKeyboardOptions options;
    options.type = Engine::SystemKeyboardType::URL;
    options.autocorrection = false;
    options.multiline = false;
    options.secure = false;
    options.alert = false;
    options.placeholder = u"Enter URL Path:";
    nativeHardwareKeyboard = Engine::SystemKeyboard::Open(vrUrlInputField->Text(), options);
    StartTask(WaitForKeyboardInputSubmission());
}

Engine::Task RuntimeSplatLoader::WaitForKeyboardInputSubmission() {
    // Without this pause a keyboard not yet reported as active would end the loop below at once,
    // and nothing typed would be copied.
    co_await Engine::WaitForSeconds{kKeyboardStartDelay};
    while (nativeHardwareKeyboard && nativeHardwareKeyboard->Active()) {
        if (vrUrlInputField)
            vrUrlInputField->SetText(nativeHardwareKeyboard->Text());
        co_await Engine::NextFrame{};
    }
    // Fetches what was typed between the last poll and the confirmation. After a cancel this step
    // is skipped, so the field keeps the text last copied by the loop, not the text from before
    // the keyboard opened.
    if (nativeHardwareKeyboard && nativeHardwareKeyboard->Status() == Engine::SystemKeyboardStatus::Done &&
        vrUrlInputField)
        vrUrlInputField->SetText(nativeHardwareKeyboard->Text());
}

void RuntimeSplatLoader::ShowKeyboard() { keyboard = Engine::SystemKeyboard::Open(u"", {}); }

} // namespace Viewer
