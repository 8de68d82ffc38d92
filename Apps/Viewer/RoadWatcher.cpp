/*
 * Tracks one scene load as a small state machine that is polled after each frame. Starting a road
 * resets the state, notes which asset the loader already holds and then sets the loader going;
 * Update later compares the loader, catalog and renderer with that starting point. A log sink
 * gathers error lines on the side, and the first of them supplies the cause when a road fails. A
 * new asset moves the watcher on to following the upload, which ends in either Shown or Failed.
 */
#include "RoadWatcher.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/Uri.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "ViewerScene.h"

namespace fs = std::filesystem;

namespace {
// The URL road's status texts that end it without a scene.
constexpr std::array<std::string_view, 4> kFailedStatuses = {"Download Failed!", "No PLY found in Zip!",
                                                             "Zip Unpack Error!", "Render Compilation Error!"};
constexpr std::string_view kConnectionFailure = "[Web Stream Error] Connection failure on ";
// Frames in a row in which the upload did not move before it counts as stopped: it sends one
// batch in every frame while it runs.
constexpr int kStoppedUploadFrames = 2;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The URL a connection-failure line names, as it was logged (without user info).
std::optional<std::string> FailedUrl(const std::string& line) {
    if (!line.starts_with(kConnectionFailure))
        return std::nullopt;
    const size_t end = line.find(": ", kConnectionFailure.size());
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(kConnectionFailure.size(), end - kConnectionFailure.size());
}
} // namespace

RoadWatcher::RoadWatcher(ViewerScene& scene) : m_scene(scene) {
    // The sink captures this, so the watcher has to stay at its address until the destructor
    // removes the sink; that is why copying is deleted.
    m_sink = Engine::Log::AddSink([this](const Engine::LogEntry& entry) {
        // Thumbnails concern the tiles, not the road a tile started; the scene fetches its
        // catalog whatever the road, and only the catalog road depends on it.
        const bool thumbnail = entry.message.starts_with("[Thumbnail Error]");
        const bool catalog = entry.message.starts_with("[Catalog Server]");
        if (entry.level == Engine::LogLevel::Error && !thumbnail && (!catalog || m_road == Road::Catalog))
            m_errors.push_back(entry.message);
    });
}

RoadWatcher::~RoadWatcher() { Engine::Log::RemoveSink(m_sink); }

// Returns the line unchanged when no known prefix matches, and FailWithCause relies on that to
// tell whether the line was restated in full.
std::string RoadWatcher::CauseOf(const std::string& line) {
    for (std::string_view prefix : {std::string_view("[Extraction Error] Failed parsing multi-file zip: "),
                                    std::string_view("[Pipeline Error] Orvex parser crashed: "),
                                    std::string_view("[Catalog Server] Connection Error: ")})
        if (line.starts_with(prefix))
            return line.substr(prefix.size());
    if (const std::optional<std::string> url = FailedUrl(line))
        return line.substr(kConnectionFailure.size() + url->size() + 2);
    return line;
}

// Has to run before the loader is set going: it clears the error list and records the current
// asset, so an error or asset produced at once by the start would otherwise be lost or taken for
// an old one.
void RoadWatcher::Begin(Road road, std::string source) {
    m_road = road;
    m_source = std::move(source);
    m_errors.clear();
    m_stage = Stage::Running;
    m_failure.clear();
    m_restated.reset();
    m_lastUploaded = 0;
    m_framesWithoutUpload = 0;
    const auto& asset = m_scene.Loader().activeAsset;
    // Zero stands for no asset at the start.
    m_assetBefore = asset ? asset->GetInstanceID() : 0;
}

void RoadWatcher::StartFile(const std::string& path, Engine::ScriptedFileDialog& dialog) {
    Begin(Road::File, Quoted(path));
    std::error_code error;
    // The error_code overload does not throw for a missing path; its status then fails the exists
    // test below. Directories are tested first, since they exist too and deserve their own
    // message.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status))
        return Fail("it is a directory");
    if (!fs::exists(status))
        return Fail("no such file");
    if (!fs::is_regular_file(status))
        return Fail("it is not a regular file");
    // The answer has to be queued before the browser is launched, as the dialog replies from it.
    dialog.QueueSuccess({fs::absolute(path).string()});
    m_scene.Loader().LaunchFileBrowser();
}

void RoadWatcher::StartUrl(const std::string& url) {
    // Only the name kept for messages loses its user info; the loader gets the URL as given.
    Begin(Road::Url, Quoted(Engine::Uri::WithoutUserInfo(url)));
    m_scene.Loader().StartWebStreamDirectly(url);
}

void RoadWatcher::WatchCatalog(const std::string& catalogUrl) {
    m_catalogUrl = Engine::Uri::WithoutUserInfo(catalogUrl);
    Begin(Road::Catalog, "the catalog " + Quoted(m_catalogUrl));
}

void RoadWatcher::ClickTile(size_t index) {
    const std::vector<std::string> titles = TileTitles();
    Begin(Road::Tile, "tile " + std::to_string(index) + (index < titles.size() ? " " + Quoted(titles[index]) : "") +
                          " of the catalog " + Quoted(m_catalogUrl));
    const std::vector<Engine::Transform*>& tiles = m_scene.Grid().GetTransform().Children();
    // Checked after Begin, so that the failure line can name the tile and catalog. An index equal
    // to the number of tiles is already out of range.
    if (index >= tiles.size())
        return Fail("the catalog has " + std::to_string(tiles.size()) + " tiles");
    if (Engine::Button* button = tiles[index]->GetSceneObject().GetComponent<Engine::Button>())
        button->OnClick().Invoke();
    // A tile without a scene URL stops the loader's tasks and starts nothing; a download that
    // fails at once (a URL the parser refuses, a file that cannot be written) ends in the click.
    if (!m_scene.Loader().isDownloading && !NewAsset()) {
        // No logged error means the click started nothing; with one, a download was tried and
        // failed within the click.
        if (m_errors.empty())
            return Fail("it names no scene");
        FailDownload();
    }
}

// A tile without a label still adds an empty title, so positions here match the tile indices that
// ClickTile takes.
std::vector<std::string> RoadWatcher::TileTitles() const {
    std::vector<std::string> titles;
    for (Engine::Transform* tile : m_scene.Grid().GetTransform().Children()) {
        const std::vector<Engine::Text*> labels = Engine::Text::FindInChildren(tile->GetSceneObject());
        titles.push_back(labels.empty() ? std::string() : labels.front()->GetText());
    }
    return titles;
}

// An asset left over from an earlier load has the recorded id and does not count, so the watcher
// cannot report the previous scene as the new one.
bool RoadWatcher::NewAsset() const {
    const auto& asset = m_scene.Loader().activeAsset;
    return asset && asset->GetInstanceID() != m_assetBefore;
}

void RoadWatcher::Fail(const std::string& reason, bool restatesFirstError) {
    m_stage = Stage::Failed;
    m_failure = "cannot load " + m_source + ": " + reason;
    if (restatesFirstError && !m_errors.empty())
        m_restated = m_errors.front();
}

// The oldest error is used, as later ones may only follow from it. The fallback serves when
// nothing was logged.
void RoadWatcher::FailWithCause(const std::string& fallback) {
    if (m_errors.empty())
        return Fail(fallback);
    const std::string cause = CauseOf(m_errors.front());
    Fail(cause, cause == m_errors.front());
}

void RoadWatcher::FailDownload() {
    const std::string& status = m_scene.StatusText();
    bool finalStatus = false;
    for (std::string_view failed : kFailedStatuses)
        finalStatus = finalStatus || status == failed;
    if (!finalStatus) // an error outside the road's guarded steps: the status stayed where it was
        return FailWithCause("the download ended without a scene");
    if (m_errors.empty())
        return Fail(status);
    Fail(status + ": " + CauseOf(m_errors.front()) + UnsentCredentialsNote());
}

// A 401 from a server that was sent no credentials: they go to one authority only.
std::string RoadWatcher::UnsentCredentialsNote() const {
    // The note needs both a URL in the first error and a line that is exactly the 401 response,
    // which may come anywhere in the list.
    const std::optional<std::string> url = m_errors.empty() ? std::nullopt : FailedUrl(m_errors.front());
    bool unauthorized = false;
    for (const std::string& line : m_errors)
        unauthorized = unauthorized || line == "[Web Stream Error] Response Code: 401";
    if (!url || !unauthorized)
        return {};
    const std::string& streamUrl = m_scene.Loader().defaultStreamURL;
    const std::optional<Engine::Uri> requested = Engine::Uri::TryParse(*url);
    const std::optional<Engine::Uri> configured = Engine::Uri::TryParse(streamUrl);
    // With the same origin the explanation would not apply, so the note stays empty. If either URL
    // cannot be parsed, the note is still given.
    if (requested && configured && requested->HasSameOrigin(*configured))
        return {};
    return "; no credentials were sent: the server credentials go only to the scheme, host and port of "
           "defaultStreamURL (" +
           (configured ? configured->SchemeAndAuthority() : Engine::Uri::WithoutUserInfo(streamUrl)) + ")";
}

void RoadWatcher::Update() {
    Viewer::RuntimeSplatLoader& loader = m_scene.Loader();
    switch (m_stage) {
    case Stage::Running:
        // Tested before any "download is over" check: a load that has succeeded may also have
        // stopped downloading, and would otherwise be reported as a failure.
        if (NewAsset()) {
            m_stage = Stage::Uploading;
            return FollowUpload();
        }
        switch (m_road) {
        case Road::File:
            // Both conditions are needed, because the road is still under way while the browser is
            // open or the loader is busy.
            if (!Engine::FileBrowser::IsOpen() && !loader.isDownloading)
                FailWithCause("nothing was loaded");
            return;
        case Road::Url:
        case Road::Tile:
            if (!loader.isDownloading)
                FailDownload();
            return;
        case Road::Catalog:
            // Tiles decide first, so errors logged alongside a filled grid do not fail the road.
            // The empty fallback further down is never shown, since that branch runs only with an
            // error in the list.
            if (!m_scene.Grid().GetTransform().Children().empty())
                m_stage = Stage::Listed;
            else if (m_scene.Catalog().RunningTaskCount() == 0) {
                // The fetch has ended without tiles: an empty list, or a failure.
                if (m_errors.empty())
                    m_stage = Stage::Listed;
                else
                    FailWithCause("");
            }
            return;
        case Road::None:
            return;
        }
        return;
    case Stage::Uploading:
        return FollowUpload();
    case Stage::Listed:
    case Stage::Shown:
    case Stage::Failed:
        return;
    }
}

void RoadWatcher::FollowUpload() {
    const auto& asset = m_scene.Loader().activeAsset;
    const Orvex::OrvexRenderer& renderer = m_scene.Renderer();
    if (!asset)
        return Fail("the scene went away");
    if (renderer.OrvexAsset != asset) // the hand-off gives it a frame later
        return;
    const uint32_t uploaded = renderer.SplatCount();
    // A scene with zero splats meets this at once and counts as shown.
    if (uploaded >= asset->SplatCount) {
        m_stage = Stage::Shown;
        return;
    }
    // Counts of 1000, 2000, 2000, 2000 give 0, 0, 1, 2, and the last one fails the road. As the
    // last count starts at 0, an upload that never begins is caught the same way, after two frames
    // at 0.
    m_framesWithoutUpload = uploaded == m_lastUploaded ? m_framesWithoutUpload + 1 : 0;
    m_lastUploaded = uploaded;
    if (m_framesWithoutUpload >= kStoppedUploadFrames)
        Fail("its upload stopped at " + std::to_string(uploaded) + " of " + std::to_string(asset->SplatCount) +
             " splats");
}

bool RoadWatcher::Drawn(bool progressive) const {
    if (m_stage == Stage::Shown)
        return true;
    return progressive && m_stage == Stage::Uploading && m_scene.Renderer().Valid();
}

// Gives 0 until the renderer holds the loader's asset, so the count of a previous scene is not
// mistaken for progress on this one.
uint32_t RoadWatcher::Uploaded() const {
    const auto& asset = m_scene.Loader().activeAsset;
    return asset && m_scene.Renderer().OrvexAsset == asset ? m_scene.Renderer().SplatCount() : 0;
}

uint32_t RoadWatcher::Total() const {
    const auto& asset = m_scene.Loader().activeAsset;
    return asset ? asset->SplatCount : 0;
}
