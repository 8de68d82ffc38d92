/*
 * Loads a splat scene from a .ply file the user picks and puts it on show. The chosen path goes
 * from the dialog's callback to LoadSplatPipeline, which parses it into a new asset, and then to a
 * task that hands the asset to the renderer over several frames and finally rebuilds the teleport
 * floor. activeAsset and teleportationFloorInstance belong to this component: a new load replaces
 * them and OnDisable destroys them. Scene files in the temporary cache folder are cleared on Awake
 * and on OnDisable, but not while a loaded asset is on show.
 */
#include "Assets/Scripts/RuntimeSplatLoader.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Gpu/SystemInfo.h"
#include "Engine/IO/Application.h"
#include "Engine/IO/FileSystem.h"
#include "Engine/Log/Log.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/MeshRenderer.h"
#include "Engine/Rendering/Primitives.h"
#include "Engine/Scene/LayerMask.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/TeleportationArea.h"
#include "Engine/XR/TeleportationProvider.h"

namespace Viewer {

using Engine::Log;
using Engine::Object;
using Engine::Quaternion;
using Engine::Vector3;

namespace {
constexpr const char* kAndroidDownloadFolder = "/storage/emulated/0/Download";
constexpr float kDialogDistance = 2;
constexpr int kHandOffFrames = 3;

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The two names match anywhere in the file name, the endings only at its end, both ignoring case:
// "Streamed_Scene_2.bin" and "room.PLY" are scene files, "room.ply.txt" is not. Whatever matches
// here gets deleted by DeleteSceneFiles, so widen the test with care.
bool IsSceneFile(const std::string& fileName) {
    const std::string name = Lower(fileName);
    return name.find("streamed_scene") != std::string::npos || name.find("downloaded_package") != std::string::npos ||
           name.ends_with(".ply") || name.ends_with(".tmp") || name.ends_with(".zip");
}

void DeleteSceneFiles(const std::filesystem::path& folder) {
    for (const std::filesystem::path& file : Engine::Directory::GetFiles(folder))
        if (IsSceneFile(file.filename().string()))
            Engine::File::Delete(file);
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }
} // namespace

void RuntimeSplatLoader::Awake() { ClearCacheFolder(); }

void RuntimeSplatLoader::Start() {
    if (vrDownloadProgressText)
        vrDownloadProgressText->SetText("");
}

// Order matters. The renderer lets go of the asset before it is destroyed, since DestroyImmediate
// leaves no grace period. The cache is cleared last, because ClearCacheFolder returns early while
// activeAsset is on the renderer.
void RuntimeSplatLoader::OnDisable() {
    if (targetRenderer) {
        targetRenderer->OrvexAsset = nullptr;
        targetRenderer->SetEnabled(false);
    }
    if (activeAsset) {
        Object::DestroyImmediate(activeAsset.Get());
        activeAsset = nullptr;
    }
    if (teleportationFloorInstance) {
        Object::DestroyImmediate(teleportationFloorInstance.Get());
        teleportationFloorInstance = nullptr;
    }
    ClearCacheFolder();
}

// Runs during Awake and OnDisable, so a file that can't be deleted is logged instead of stopping
// the component's start or teardown.
void RuntimeSplatLoader::ClearCacheFolder() {
    try {
        const std::filesystem::path folder = Engine::Application::TemporaryCachePath();
        if (!Engine::Directory::Exists(folder))
            return;
        // On show means the renderer holds this very asset. An asset that is loaded but not yet
        // assigned does not count.
        const bool onShow = activeAsset && targetRenderer && targetRenderer->OrvexAsset == activeAsset;
        if (onShow)
            return;
        DeleteSceneFiles(folder);
        // The folder is this viewer's own; the scene files of viewers that have gone are
        // nobody's now.
        Engine::Application::SweepEndedInstances(DeleteSceneFiles);
    } catch (const std::exception& e) {
        Log::Error(std::string("[Cache Cleanup Error] ") + e.what());
    }
}

// Does nothing while a download is running. Otherwise it brings up the dialog object and starts a
// request for a single .ply file; loading begins only when OnSuccess is called.
void RuntimeSplatLoader::LaunchFileBrowser() {
    if (isDownloading)
        return;
    if (fileBrowserDialogObject) {
        fileBrowserDialogObject->SetActive(true);
        // Without a main camera the dialog shows where it was.
        if (Engine::Camera* camera = Engine::Camera::Main()) {
            const Engine::Transform& view = camera->GetTransform();
            const Vector3 position = view.Position() + view.Forward() * kDialogDistance;
            Engine::Transform& dialog = fileBrowserDialogObject->GetTransform();
            // The dialog lands two units along the view direction and looks the same way as the
            // camera. With the camera at (0, 1.6, 0) facing +z, it stands at (0, 1.6, 2) with its
            // forward along +z.
            dialog.SetPosition(position);
            dialog.SetRotation(Quaternion::LookRotation(position - view.Position(), Vector3::Up()));
        }
    }

    Engine::FileDialogRequest request;
    request.pickMode = Engine::FileDialogPickMode::Files;
    request.allowMultiSelection = false;
    // The Android folder exists only on a device, so elsewhere the dialog opens in the user's
    // documents.
    request.initialPath = Engine::Directory::Exists(kAndroidDownloadFolder)
                              ? std::string(kAndroidDownloadFolder)
                              : Engine::KnownFolders::Documents().string();
    request.initialFilename = "Open Splat File";
    request.title = "Load";
    request.loadButtonText = "Select";
    request.filters = {{"Splat Containers", {".ply"}}};
    request.showAllFilesFilter = false;

    // The callbacks come in a later frame; the loader may be gone by then.
    const Engine::Ref<RuntimeSplatLoader> self(this);
    Engine::FileBrowser::ShowLoadDialog(
        [self](const std::vector<std::string>& paths) {
            if (self)
                self->OnSuccess(paths);
        },
        [self] {
            if (self)
                self->OnCancel();
        },
        request);
}

// Uses the first path only. An empty list, or a file that has gone since it was picked, is ignored
// without a message.
void RuntimeSplatLoader::OnSuccess(const std::vector<std::string>& paths) {
    if (!paths.empty() && Engine::File::Exists(paths.front()))
        LoadSplatPipeline(paths.front());
}

void RuntimeSplatLoader::OnCancel() { Log::Info("File Selection Aborted"); }

void RuntimeSplatLoader::LoadSplatPipeline(const std::string& filePath) {
    if (filePath.empty() || !Engine::File::Exists(filePath))
        return;

    // Parse first: a file the reader refuses must leave the scene on show untouched.
    Engine::Ref<Orvex::OrvexAssetUncompressed> asset = Object::Create<Orvex::OrvexAssetUncompressed>();
    // The new asset is not in activeAsset yet, so nothing else would destroy it on failure. The
    // error goes on to the caller after the clean-up.
    try {
        asset->LoadFromPly(filePath);
    } catch (...) {
        Object::DestroyImmediate(asset.Get());
        throw;
    }
    // Destroy, not DestroyImmediate: the renderer may still hold the old asset, and lets go of it
    // only when AssignAssetWithDelay clears the field.
    if (activeAsset)
        Object::Destroy(activeAsset.Get());
    activeAsset = asset;

    Log::Info("[LoadSplatPipeline] Loaded asset with " + std::to_string(activeAsset->SplatCount) +
              " splats from: " + filePath);
    Log::Info("[LoadSplatPipeline] Graphics API: " + Engine::SystemInfo::GraphicsDeviceTypeName());
    Log::Info(std::string("[LoadSplatPipeline] Compute shaders supported: ") +
              TrueFalse(Engine::SystemInfo::SupportsComputeShaders()));

    // Without a renderer the asset is kept but not shown, and the teleport floor is not rebuilt
    // either, since that is the task's last step.
    if (targetRenderer)
        StartTask(AssignAssetWithDelay(filePath));
    // Closes the menu without waiting for the hand-off, which still has frames to go.
    if (vrMenuControllerInstance)
        vrMenuControllerInstance->SetMenuState(false);
}

// Runs in three stages: detach the old asset and wait a frame, assign the new one with its
// settings and placement, then wait kHandOffFrames frames and report. The renderer, the asset or
// this load's place as the latest one can change at each wait.
Engine::Task RuntimeSplatLoader::AssignAssetWithDelay(std::string /*filePath*/) {
    if (!targetRenderer || !activeAsset) {
        Log::Error("[AssignAssetWithDelay] Target renderer or asset is null!");
        co_return;
    }
    Engine::SceneObject& rendererObject = targetRenderer->GetSceneObject();
    if (!rendererObject.ActiveInHierarchy()) {
        Log::Warning("[AssignAssetWithDelay] Renderer object is inactive; activating it.");
        rendererObject.SetActive(true);
    }
    targetRenderer->SetEnabled(true);
    targetRenderer->OrvexAsset = nullptr;
    co_await Engine::NextFrame{};

    // Fields are read afresh at every step: a later load may have replaced them.
    if (!targetRenderer || !activeAsset) {
        Log::Error("[AssignAssetWithDelay] Target renderer or asset is null!");
        co_return;
    }
    Log::Info("[AssignAssetWithDelay] Assigning asset to renderer...");
    // This reference is good only up to the next wait; after that the code goes back to
    // targetRenderer and tests it again.
    Orvex::OrvexRenderer& renderer = *targetRenderer;
    renderer.OrvexAsset = activeAsset;
    renderer.SHDegree = 0;
    renderer.AsyncUpload = true;
    renderer.RenderBeforeUploadComplete = true;
    Engine::Transform& transform = renderer.GetTransform();
    // Captures are right-handed (x right, y down, z forward); the world is left-handed with
    // y up. The half turn about z and the mirrored x together map (x, y, z) to (x, -y, z): the
    // capture's right stays right, its down is down. A rotation alone would mirror the scene.
    transform.SetPosition({0, 0.5f, 3});
    // Scale applies first, then rotation, then position. The capture point (1, 2, 3) is mirrored
    // to (-1, 2, 3), turned to (1, -2, 3) and moved to (1, -1.5, 6).
    transform.SetRotation(Quaternion::Euler(0, 0, 180));
    transform.SetLocalScale({-1, 1, 1});
    // Comes after the asset, the upload settings and the transform are set, so the reload starts
    // from the complete setup.
    renderer.ReloadAsset();
    Log::Info("[AssignAssetWithDelay] Waiting for buffer initialization...");

    for (int frame = 0; frame < kHandOffFrames; ++frame)
        co_await Engine::NextFrame{};

    // Validity alone decides between success and error. With asynchronous upload the uploaded
    // count may still be below the total at this point, and that is only logged.
    const bool valid = targetRenderer && targetRenderer->Valid();
    const uint32_t uploaded = targetRenderer ? targetRenderer->SplatCount() : 0;
    const uint32_t total = activeAsset ? activeAsset->SplatCount : 0;
    Log::Info(std::string("[AssignAssetWithDelay] Renderer Valid: ") + TrueFalse(valid));
    Log::Info("[AssignAssetWithDelay] Uploaded Splats: " + std::to_string(uploaded) + " / " + std::to_string(total));
    if (valid) {
        Log::Info("<color=green>[AssignAssetWithDelay] \u2713 Successfully loaded and rendering " +
                  std::to_string(uploaded) + " splats!</color>");
    } else {
        const std::string api = Engine::SystemInfo::GraphicsDeviceTypeName();
        Log::Error("[AssignAssetWithDelay] Renderer failed to validate!");
        Log::Error("Check: Window > Orvex > Settings - ensure OrvexSettings asset exists");
        Log::Error("Check: Ensure a OrvexSorter component is in the scene");
        Log::Error("Current Graphics API: " + api);
        if (Engine::SystemInfo::GetGraphicsDeviceType() == Engine::GraphicsDeviceType::Vulkan)
            Log::Error("VULKAN DETECTED: Try switching to DirectX11 in Project Settings > Player > Other Settings > "
                       "Graphics APIs");
    }
    // Reached whether or not the renderer turned out valid, so the user has a floor to teleport on
    // either way.
    RebuildTeleportFloor();
}

// Keeps a single floor: the previous one is scheduled for destruction and the field moves to the
// new one, which is the one OnDisable will remove.
void RuntimeSplatLoader::RebuildTeleportFloor() {
    if (teleportationFloorInstance)
        Object::Destroy(teleportationFloorInstance.Get());
    Engine::Ref<Engine::SceneObject> floor = Engine::Primitives::CreatePrimitive(Engine::PrimitiveType::Plane);
    teleportationFloorInstance = floor;
    // Centred below the capture's origin, which AssignAssetWithDelay places at (0, 0.5, 3). If
    // that position changes, this one should follow.
    floor->GetTransform().SetPosition({0, 0.01f, 3});
    floor->GetTransform().SetLocalScale({50, 1, 50});
    if (Engine::MeshRenderer* meshRenderer = floor->GetComponent<Engine::MeshRenderer>())
        meshRenderer->SetEnabled(false); // invisible; its collider stays
    Engine::Ref<Engine::TeleportationArea> area = floor->AddComponent<Engine::TeleportationArea>();
    area->teleportationProvider = Engine::World::Current().FindFirstObjectByType<Engine::TeleportationProvider>();
    // The interaction layers decide which interactors may use the area. They are separate from the
    // object's own layer, set on the next line.
    area->interactionLayers = Engine::InteractionLayerMask::GetMask({"Default", "Teleport"});
    floor->SetLayer(Engine::LayerMask::NameToLayer("Default"));
}

} // namespace Viewer
