#pragma once

#include <optional>
#include <string>

namespace Viewer {

class RuntimeSplatLoader;

// The app's settings for the shell's servers, read from its configuration: never built into
// the source, never taken from the command line, never logged.
//
// Sources, later ones winning key by key:
//   1. the JSON file named by ORVEX_CONFIG, an object with any of the text members
//      "defaultStreamURL", "serverUsername", "serverPassword";
//   2. the environment variables ORVEX_STREAM_URL, ORVEX_SERVER_USERNAME, ORVEX_SERVER_PASSWORD.
// Unset keys leave the component's own defaults.
struct ShellConfig {
    std::optional<std::string> defaultStreamURL;
    std::optional<std::string> serverUsername;
    std::optional<std::string> serverPassword;

    // Throws std::runtime_error with a fixed message when ORVEX_CONFIG names a file that
    // cannot be read or is not such an object (the message never quotes the file's content).
    static ShellConfig Load();
    static ShellConfig FromJson(const std::string& text);

    void ApplyTo(RuntimeSplatLoader& loader) const;
};

} // namespace Viewer
