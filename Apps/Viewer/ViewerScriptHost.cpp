/*
 * Carries out a script's steps on the desktop by passing input to the desktop host and stepping
 * the world. Aiming, looking and showing the pointer only set state, which the next frame picks
 * up. Pressing, typing and taking a shot run a frame themselves, so their effect is in place when
 * they return.
 */
#include "ViewerScriptHost.h"

#include <stdexcept>

#include "Engine/Host/DesktopHost.h"
#include "Engine/Host/HostBindings.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/PngFile.h"
#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"

using namespace Engine;

ViewerScriptHost::ViewerScriptHost(World& world, DesktopHost& host, Window* window, RenderTexture& offscreen)
    : m_world(world), m_host(host), m_window(window), m_offscreen(offscreen) {}

void ViewerScriptHost::RunFrame() {
    if (m_window)
        m_window->PollEvents();
    const Clock::time_point now = Clock::now();
    // The step gets the seconds since the previous frame, or since construction for the first one,
    // so a slow frame makes the next step longer.
    m_world.Step(std::chrono::duration<double>(now - m_lastFrame).count());
    m_lastFrame = now;
}

double ViewerScriptHost::RealTime() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

void ViewerScriptHost::AimAt(Vector3 worldPoint) { m_host.AimAt(worldPoint); }

SceneObject* ViewerScriptHost::PointedObject() {
    const RayPointer* pointer = m_host.Pointer();
    // A hit on something other than UI counts as pointing at nothing.
    if (!pointer || !pointer->Hit() || !pointer->Hit()->IsUI())
        return nullptr;
    return pointer->Hit()->object;
}

bool ViewerScriptHost::Press(std::string_view button) {
    // An unknown button is refused before any frame runs, so the world does not advance.
    if (!FindHostBinding(button))
        return false;
    m_host.PressForOneFrame(button);
    RunFrame();
    return true;
}

void ViewerScriptHost::Type(std::string_view text) {
    m_host.TypeText(text);
    RunFrame();
}

void ViewerScriptHost::LookAt(Vector3 worldPoint) { m_host.LookAt(worldPoint); }

void ViewerScriptHost::SetPointerShown(bool shown) {
    for (RayPointer* pointer : m_world.FindObjectsByType<RayPointer>(true))
        pointer->showRay = shown;
}

void ViewerScriptHost::Shot(const std::filesystem::path& file) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    if (!m_window) {
        RunFrame();
        PngFile::Write(file, m_offscreen);
        return;
    }
    // The default target is process-wide state. It is put back on the normal path and when the
    // frame throws; otherwise later frames would keep going to the offscreen image and the window
    // would stop updating.
    const RenderTarget shown = CameraRenderLoop::DefaultTarget();
    CameraRenderLoop::SetDefaultTarget(m_offscreen);
    try {
        RunFrame();
    } catch (...) {
        CameraRenderLoop::SetDefaultTarget(shown);
        throw;
    }
    CameraRenderLoop::SetDefaultTarget(shown);
    PngFile::Write(file, m_offscreen);
}
