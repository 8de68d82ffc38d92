#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Assets/Scripts/ShellConfig.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/IO/Application.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/EventSystem.h"
#include "Support/ScopedEnvironmentVariable.h"
#include "Support/TestFolder.h"
#include "ViewerScene.h"

// The viewer's scene in a World of the test's own, its cache folder in the test's folder, the
// file dialog answered by the test and the log captured.
class ViewerSceneFixture : public ::testing::Test {
protected:
    ViewerSceneFixture() {
        Engine::Log::SetEchoToStderr(false);
        dialog = std::make_shared<Engine::ScriptedFileDialog>();
        Engine::FileBrowser::SetBackend(dialog);
    }
    ~ViewerSceneFixture() override {
        scene.reset();
        Engine::FileBrowser::SetBackend(nullptr);
        Engine::Log::SetEchoToStderr(true);
    }

    ViewerScene& Build(const Viewer::ShellConfig& config = {}, std::string_view catalogUrl = {}) {
        scene.emplace(config, catalogUrl);
        return *scene;
    }

    static std::filesystem::path CacheFolder() { return Engine::Application::TemporaryCachePath(); }

    static Engine::SceneObject& Object(std::string_view name) {
        Engine::SceneObject* object = ViewerScene::Find(name);
        if (!object)
            throw std::runtime_error("the scene has no object called " + std::string(name));
        return *object;
    }
    // A pointer click on the named object, as the host delivers one.
    static void Click(std::string_view name) { Engine::EventSystem::Current()->PointerClick(Object(name)); }

    void Frame(double seconds = 1.0 / 60) { world.Step(seconds); }
    // Frames of virtual time until the condition holds; requests to a server run in real time,
    // so the bound is on frames, far above what any machine needs.
    bool FramesUntil(const std::function<bool()>& condition, int maxFrames = 20000) {
        return world.StepUntil(
            [&] {
                if (condition())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return false;
            },
            1.0 / 60, maxFrames);
    }

    TestFolder folder;
    ScopedEnvironmentVariable cacheHome{"XDG_CACHE_HOME", (folder / "cache").c_str()};
    Engine::World world;
    Engine::LogCapture log;
    std::shared_ptr<Engine::ScriptedFileDialog> dialog;
    std::optional<ViewerScene> scene;
};
