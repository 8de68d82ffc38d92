#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/VRMenuController.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/IO/Application.h"
#include "Engine/Log/Log.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/TeleportationProvider.h"
#include "Support/ScopedEnvironmentVariable.h"
#include "Support/TestFolder.h"

namespace ShellTest {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string TrainPlyPath() { return std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply"; }

// A PLY file with every required property and no splats: it parses, but no renderer can
// ever be valid with it.
inline std::string EmptyScenePly() {
    std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 0\n";
    for (const char* p : {"x", "y", "z", "f_dc_0", "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                          "rot_0", "rot_1", "rot_2", "rot_3"})
        header += std::string("property float ") + p + "\n";
    return header + "end_header\n";
}

// A header the reader refuses: "missing required properties in PLY header".
inline std::string RefusedPly() {
    return "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nend_header\n"
           "\0\0\0\0";
}

// A private cache folder per test (XDG_CACHE_HOME), a running World, a scripted file dialog
// and a capture of every log line; the scene: a main camera, an XR rig with a teleportation
// provider, and the loader on an object of its own (added by AddLoader, so that its creation
// step sees the files a test put in the cache first).
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        Engine::Log::SetEchoToStderr(false);
        dialog = std::make_shared<Engine::ScriptedFileDialog>();
        Engine::FileBrowser::SetBackend(dialog);

        cameraObject = Engine::SceneObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->GetTransform().SetPosition({0, 1.6f, 0});
        cameraObject->AddComponent<Engine::Camera>();
        rig = Engine::SceneObject::Create("XR Origin");
        provider = rig->AddComponent<Engine::TeleportationProvider>().Get();
    }
    ~ShellFixture() override {
        Engine::FileBrowser::SetBackend(nullptr);
        Engine::Log::SetEchoToStderr(true);
    }

    // This process's own temporary-cache folder under the test's cache home.
    fs::path CacheFolder() const { return Engine::Application::TemporaryCachePath(); }

    Viewer::RuntimeSplatLoader& AddLoader() {
        loaderObject = Engine::SceneObject::Create("Loader");
        loader = loaderObject->AddComponent<Viewer::RuntimeSplatLoader>().Get();
        return *loader;
    }

    // A menu root with its controller, shown.
    Viewer::VRMenuController& AddMenu() {
        menuObject = Engine::SceneObject::Create("VR Menu");
        menu = menuObject->AddComponent<Viewer::VRMenuController>().Get();
        return *menu;
    }

    void Frame(double seconds = 1.0 / 60) { world.Step(seconds); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // The captured lines of a level, in order.
    std::vector<std::string> Lines(Engine::LogLevel level) const { return log.Messages(level); }
    std::vector<std::string> AllLines() const {
        std::vector<std::string> lines;
        for (const Engine::LogEntry& e : log.Entries())
            lines.push_back(e.message);
        return lines;
    }
    // The captured lines that begin with prefix, in order (the GPU layer may log its own).
    std::vector<std::string> Tagged(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const Engine::LogEntry& e : log.Entries())
            if (e.message.starts_with(prefix))
                lines.push_back(e.message);
        return lines;
    }
    bool Logged(const std::string& text) const {
        for (const Engine::LogEntry& e : log.Entries())
            if (e.message == text)
                return true;
        return false;
    }

    // Declared before the world: the loader sweeps the cache when the world destroys it.
    TestFolder ownFolder;
    const fs::path folder = ownFolder.Path();
    ScopedEnvironmentVariable cacheHome{"XDG_CACHE_HOME", (folder / "cache-home").c_str()};
    Engine::World world;
    Engine::LogCapture log;
    std::shared_ptr<Engine::ScriptedFileDialog> dialog;
    Engine::Ref<Engine::SceneObject> cameraObject, rig, loaderObject, menuObject;
    Engine::TeleportationProvider* provider = nullptr;
    Viewer::RuntimeSplatLoader* loader = nullptr;
    Viewer::VRMenuController* menu = nullptr;
};

} // namespace ShellTest
