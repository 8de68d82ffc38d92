#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Tasks/Task.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Assets/Scripts/VRMenuController.h"

namespace Engine {
class WebRequest;
}

namespace Viewer {

// Loads a splat scene from a local file (the file road) or a URL (the URL road, in
// RuntimeSplatLoaderUrl.cpp), hands it to the renderer over a few frames and lays an
// invisible teleport floor under it. Owns the asset it made and the floor. Its tasks (the
// hand-off, the download, the system keyboard) all run on it, so StartWebStreamDirectly can
// stop them at once.
class RuntimeSplatLoader : public Engine::Component {
public:
    Engine::Ref<Orvex::OrvexRenderer> targetRenderer;
    // Menu Assignment
    Engine::Ref<VRMenuController> vrMenuControllerInstance;
    // File Browser Dialog
    Engine::Ref<Engine::SceneObject> fileBrowserDialogObject;
    // VR Input Assignments
    Engine::Ref<Engine::InputField> vrUrlInputField;
    Engine::Ref<Engine::Text> vrDownloadProgressText;
    // Web Streaming Configuration: the stream server's root; the app sets it from its
    // configuration (ShellConfig).
    std::string defaultStreamURL = "https://localhost/";
    // Server Credentials: no password is built in; both come from the configuration.
    std::string serverUsername = "kivo-dock";
    std::string serverPassword;

    // Read by others; written only by the loader.
    Engine::Ref<Orvex::OrvexAssetUncompressed> activeAsset;
    Engine::Ref<Engine::SceneObject> teleportationFloorInstance;
    bool isDownloading = false;

    // Deletes the scene files at the top of the cache folder, unless the loader's asset is
    // on show. Errors end the sweep with one log line; nothing is raised.
    void ClearCacheFolder();
    // Opens the file dialog in front of the user; the choice arrives later. Nothing while a
    // download runs.
    void LaunchFileBrowser();

    // The URL road.
    void SubmitURLFromInputField();
    // "Test Web Stream"
    void TestStreamFromEditorMenu();
    // Never blocked: stops every task of the loader (aborting a running download), then
    // streams directUrl.
    void StartWebStreamDirectly(const std::string& directUrl);
    void OpenNativeQuestInputField();
    void ShowKeyboard();

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnSuccess(const std::vector<std::string>& paths);
    void OnCancel();
    // Parses the PLY file into a new asset and, when that succeeds, puts it on show in place
    // of the old one. Reader errors go to the caller with the current scene untouched.
    void LoadSplatPipeline(const std::string& filePath);
    Engine::Task AssignAssetWithDelay(std::string filePath);
    void RebuildTeleportFloor();

    Engine::Task StreamSplatFromURL(std::string webURL);
    static bool IsZipFileSignature(const std::string& filename);
    Engine::Task WaitForKeyboardInputSubmission();
    void SetStatus(const std::string& text);
    // Ends the running download at once: its request aborted and released, the loader idle.
    void EndRunningDownload();

    std::shared_ptr<Engine::SystemKeyboard> nativeHardwareKeyboard;
    std::shared_ptr<Engine::SystemKeyboard> keyboard;

    // The request of the running download task, which owns it; none when idle.
    Engine::WebRequest* m_runningRequest = nullptr;
    // Tells a stopped download apart from the one started after it.
    uint64_t m_downloadGeneration = 0;
};

} // namespace Viewer
