#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Scene/World.h"
#include "Engine/XR/OpenXR/OpenXRHost.h"
#include "Support/MonadoRemote.h"
#include "Support/XrTestRuntime.h"
#include "ViewerScene.h"

// The viewer as a headset app in the test process, on the Monado runtime of XrTestRuntime:
// the host, the viewer's scene on it, and the runtime's remote driver connected, so the test
// scripts head and controllers.
class XrViewerSession {
public:
    explicit XrViewerSession(bool validation = false);
    ~XrViewerSession();

    Engine::OpenXRHost& Host() { return *m_host; }
    ViewerScene& Scene() { return *m_scene; }
    MonadoRemote& Remote() { return m_remote; }
    XrTestRuntime& Runtime() { return m_runtime; }

    // One turn of the run loop: the runtime's events, then a frame when the session runs
    // (else a pause of 5 ms). Returns whether a frame ran.
    bool Turn();
    // Turns until the condition holds, at most maxFrames frames; returns whether it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 600);
    // Loads the default scene through the loader's file road and runs until a frame of all of
    // it, with its teleport floor laid, was submitted with the session focused.
    void ShowDefaultScene();
    // Asks the runtime to end the session and runs until it has.
    bool End();

private:
    XrTestRuntime m_runtime;
    std::unique_ptr<Engine::OpenXRHost> m_host;
    MonadoRemote m_remote;
    std::unique_ptr<Engine::World> m_world;
    std::shared_ptr<Engine::ScriptedFileDialog> m_dialog;
    std::unique_ptr<ViewerScene> m_scene;
};

// What an eye image shows: the pixels brighter than the background, and where they lie.
struct Ink {
    double count = 0;
    double centreX = 0, centreY = 0;  // pixels, weighted by brightness
    static Ink Of(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);
};
