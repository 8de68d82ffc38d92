#pragma once

#include <chrono>
#include <functional>

#include "ScriptHost.h"

namespace Engine {
class OpenXRHost;
} // namespace Engine

// The headset's side of a script (orvex-viewer --xr --script): frames as the runtime paces
// them, the right controller's pointer aimed and its buttons held for a frame by the script
// (the runtime's controller goes on working beside it), the head turned by turning the rig
// about its vertical axis (the head itself is tracked), and shots of both eyes side by side.
// A headset has no physical keyboard: typing is refused (the on-screen keyboard's keys can be
// clicked).
class XrScriptHost : public ScriptHost {
public:
    // frame: runs one frame of the session (events, wait, the world's frame, submit); false
    // once the runtime has ended the session.
    XrScriptHost(Engine::OpenXRHost& host, std::function<bool()> frame);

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

    Engine::OpenXRHost& m_host;
    std::function<bool()> m_frame;
    Clock::time_point m_start = Clock::now();
};
