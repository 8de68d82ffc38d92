#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ViewerScene;
namespace Engine {
class ScriptedFileDialog;
}

// Follows one scene load down its road (a file through the loader's dialog, a URL, or the
// catalog and one of its tiles), frame by frame, to its end: the scene handed to the renderer
// and drawn whole, or a failure with a line naming its cause. It reads the loader, the
// renderer, the catalog and the error lines logged meanwhile; it changes nothing but what
// starting a road changes.
class RoadWatcher {
public:
    enum class Stage {
        Running,   // the road is on its way
        Listed,    // the catalog's tiles are built (perhaps none); a tile may be clicked
        Uploading, // the scene is parsed and handed to the renderer; its splats go to the GPU
        Shown,     // every splat is on the GPU and drawn
        Failed,
    };

    explicit RoadWatcher(ViewerScene& scene);
    ~RoadWatcher();
    RoadWatcher(const RoadWatcher&) = delete;
    RoadWatcher& operator=(const RoadWatcher&) = delete;

    // The file road: the dialog answers with the path. A path that names no file, or a
    // folder, fails at once.
    void StartFile(const std::string& path, Engine::ScriptedFileDialog& dialog);
    void StartUrl(const std::string& url);
    // The catalog's fetch, which its start step began.
    void WatchCatalog(const std::string& catalogUrl);
    // Clicks a listed tile; its road is the URL road.
    void ClickTile(size_t index);

    // Call after each frame.
    void Update();

    Stage GetStage() const { return m_stage; }
    // A frame now shows the scene: every splat, or with `progressive` the splats so far.
    bool Drawn(bool progressive) const;
    // Splats on the GPU so far and in the scene, while uploading or shown.
    uint32_t Uploaded() const;
    uint32_t Total() const;
    // The captions of the listed tiles, in order.
    std::vector<std::string> TileTitles() const;

    // Failed: what could not be loaded and why, e.g. "cannot load 'https://scenes.test/a.ply':
    // Download Failed!: SSL certificate problem: self-signed certificate".
    const std::string& FailureLine() const { return m_failure; }
    // Failed: the error line, as logged, that the failure line restates in full, if one does.
    const std::optional<std::string>& RestatedLine() const { return m_restated; }

    // The cause an error line of the roads gives: what follows the fixed text it begins with
    // ("[Web Stream Error] Connection failure on URL: ", "[Catalog Server] Connection Error: ",
    // ...), else the whole line.
    static std::string CauseOf(const std::string& errorLine);

private:
    enum class Road { None, File, Url, Catalog, Tile };

    void Begin(Road road, std::string source);
    void Fail(const std::string& reason, bool restatesFirstError = false);
    void FailWithCause(const std::string& fallback);
    void FailDownload();
    void FollowUpload();
    bool NewAsset() const;
    std::string UnsentCredentialsNote() const;

    ViewerScene& m_scene;
    int m_sink = 0;
    Road m_road = Road::None;
    std::string m_source; // what is being loaded, as the failure line names it
    std::string m_catalogUrl;
    int32_t m_assetBefore = 0;     // instance id of the loader's asset when the road began
    std::vector<std::string> m_errors; // error lines of the road, oldest first
    Stage m_stage = Stage::Running;
    uint32_t m_lastUploaded = 0;
    int m_framesWithoutUpload = 0;
    std::string m_failure;
    std::optional<std::string> m_restated;
};
