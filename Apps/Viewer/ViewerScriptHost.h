#pragma once

#include <chrono>
#include <memory>

#include "Engine/Gpu/RenderTexture.h"
#include "ScriptHost.h"

namespace Engine {
class DesktopHost;
class Window;
class World;
} // namespace Engine

// The desktop's side of a script: the frame loop on the real clock, the desktop host's head,
// hand and keys, and shots read back from an offscreen image of the view's size (in a window,
// the shot's frame is drawn there instead of into the window).
class ViewerScriptHost : public ScriptHost {
public:
    // window: none for a headless run, whose frames go to offscreen.
    ViewerScriptHost(Engine::World& world, Engine::DesktopHost& host, Engine::Window* window,
                     Engine::RenderTexture& offscreen);

    void RunFrame() override;
    double RealTime() const override;
    void AimAt(Engine::Vector3 worldPoint) override;
    Engine::SceneObject* PointedObject() override;
    bool Press(std::string_view button) override;
    void Type(std::string_view text) override;
    void LookAt(Engine::Vector3 worldPoint) override;
    void SetPointerShown(bool shown) override;
    void Shot(const std::filesystem::path& file) override;

private:
    using Clock = std::chrono::steady_clock;

    Engine::World& m_world;
    Engine::DesktopHost& m_host;
    Engine::Window* m_window;
    Engine::RenderTexture& m_offscreen;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastFrame = m_start;
};
