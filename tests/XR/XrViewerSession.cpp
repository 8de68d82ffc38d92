#include "XrViewerSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/ShellConfig.h"
#include "DefaultScene.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"

using namespace Engine;

XrViewerSession::XrViewerSession(bool validation) {
    OpenXRHost::Settings settings;
    settings.keepEyePixels = true;
    settings.validation = validation;
    m_host = std::make_unique<OpenXRHost>(settings);
    m_remote.Connect(m_runtime.RemotePort());
    m_world = std::make_unique<World>();
    m_dialog = std::make_shared<ScriptedFileDialog>();
    FileBrowser::SetBackend(m_dialog);
    Orvex::RegisterBuiltInSettings();
    m_scene = std::make_unique<ViewerScene>(Viewer::ShellConfig{});
    m_host->Attach(m_scene->MainCamera(), &m_scene->RightController().GetTransform());
    m_host->Install(*m_world);
    m_world->Step(0.05);
}

XrViewerSession::~XrViewerSession() {
    m_scene.reset();
    m_world.reset();
}

bool XrViewerSession::Turn() {
    m_host->PollEvents();
    if (!m_host->SessionRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the runtime is changing state
        return false;
    }
    m_host->BeginFrame();
    m_world->Step(0.05);
    m_host->EndFrame();
    return true;
}

bool XrViewerSession::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    // Frames count; turns spent waiting for the runtime to change state do not, however slow
    // a busy machine makes it, up to a minute of them, so a runtime that never answers ends
    // the test.
    int frames = 0, waits = 0;
    while (frames < maxFrames && waits < 12000) {
        if (condition())
            return true;
        if (m_host->ShouldExit())
            break;
        if (Turn())
            ++frames;
        else
            ++waits;
    }
    return condition();
}

void XrViewerSession::ShowDefaultScene() {
    const std::filesystem::path path = m_runtime.Folder() / "default_scene.ply";
    DefaultScene::WritePly(path.string());
    m_dialog->QueueSuccess({path.string()});
    m_scene->Loader().LaunchFileBrowser();
    Orvex::OrvexRenderer& renderer = m_scene->Renderer();
    // Shown in full, with the floor the hand-off lays under it.
    ASSERT_TRUE(RunUntil([&] {
        return renderer.Valid() && renderer.SplatCount() == renderer.OrvexAsset->SplatCount &&
               m_scene->Loader().teleportationFloorInstance && m_host->State() == XRSessionState::Focused &&
               m_host->LastFrameSubmitted();
    }));
    // One more, so that what was uploaded last is drawn too.
    ASSERT_TRUE(RunUntil([&, n = m_host->FramesSubmitted()] { return m_host->FramesSubmitted() > n; }));
}

bool XrViewerSession::End() {
    m_host->RequestExit();
    return RunUntil([&] { return m_host->ShouldExit(); });
}

Ink Ink::Of(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
    Ink ink;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            const double brightness = p[0] + p[1] + p[2];
            if (brightness < 60)  // the background is near black
                continue;
            ink.count += brightness;
            ink.centreX += brightness * x;
            ink.centreY += brightness * y;
        }
    if (ink.count > 0) {
        ink.centreX /= ink.count;
        ink.centreY /= ink.count;
    }
    return ink;
}
