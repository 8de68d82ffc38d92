#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"

// Frames run until the window system's answer has arrived; it comes at its own pace.
template <typename Condition>
bool FramesUntil(Engine::World& world, Engine::Window& window, Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        window.PollEvents();
        world.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The window system's side of window tests: xdotool acting on the virtual display as a
// person or another program would.
namespace XdoTool {

// The X window id of the window titled exactly title; empty when there is none.
inline std::string WindowId(const std::string& title) {
    const std::string command = "xdotool search --name '^" + title + "$' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out.substr(0, out.find('\n'));
}

// Runs "xdotool ARGS"; true when it succeeded.
inline bool Run(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

} // namespace XdoTool
