#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "Script.h"
#include "ScriptHost.h"

// Runs a script's steps in order against a host, echoing each step as it starts.
class ScriptRunner {
public:
    static constexpr int k_ClickAttempts = 3;

    struct Settings {
        std::filesystem::path outDir = "."; // where shots go
        std::FILE* echo = stdout;           // none: quiet
        // The app's status line: wait-for also looks at it, shown or not, and a wait-for
        // that times out reports it.
        std::function<std::string()> statusText;
    };

    ScriptRunner(ScriptHost& host, Settings settings) : m_host(host), m_settings(std::move(settings)) {}

    // Runs every step, or up to quit. Throws ScriptError for the step that could not run.
    void Run(const Script& script);

    // Whether a shown label contains text.
    static bool LabelShown(std::string_view text);

private:
    void RunStep(const ScriptStep& step);
    void Click(const ScriptStep& step);
    void WaitFor(const ScriptStep& step);

    ScriptHost& m_host;
    Settings m_settings;
};
