#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Engine/Math/Vector3.h"

namespace Engine {
class SceneObject;
}

// What a script drives: the app's frame loop and the user's hands and head, as a desktop
// window or a headset offers them. The runner knows the scene only through the engine.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Runs one frame: input read, tasks, per-frame steps, cameras drawn and shown.
    virtual void RunFrame() = 0;
    // Seconds of real time since some fixed moment.
    virtual double RealTime() const = 0;

    // Turns the controller so that its ray passes through a world point.
    virtual void AimAt(Engine::Vector3 worldPoint) = 0;
    // The shown UI object the ray meets first; none when it meets nothing.
    virtual Engine::SceneObject* PointedObject() = 0;
    // Holds a button for one frame ("trigger", "primary", "grip", or a key of the host's
    // table). False, and nothing pressed, for a name the host does not know.
    virtual bool Press(std::string_view button) = 0;
    // The physical keyboard typing text (UTF-8) into whatever has the text focus.
    virtual void Type(std::string_view text) = 0;
    // Turns the head toward a world point.
    virtual void LookAt(Engine::Vector3 worldPoint) = 0;
    virtual void SetPointerShown(bool shown) = 0;
    // Runs the next frame and writes what it shows as a PNG file.
    virtual void Shot(const std::filesystem::path& file) = 0;
};
