#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Viewer {

class RuntimeSplatLoader;
class SplatCatalogManager;

// The app's settings for the shell's servers, read from its configuration: never built into
// the source, never taken from the command line, never logged.
//
// Sources, later ones winning key by key:
//   1. the JSON file named by ORVEX_CONFIG, an object with any of the text members
//      "defaultStreamURL", "serverUsername", "serverPassword" (the stream server) and
//      "catalogJsonUrl", "catalogUsername", "catalogPassword" (the catalog server) and
//      "caBundle" (a PEM file of the certificate authorities HTTPS trusts instead of the
//      system's store);
//   2. the environment variables ORVEX_STREAM_URL, ORVEX_SERVER_USERNAME, ORVEX_SERVER_PASSWORD,
//      ORVEX_CATALOG_URL, ORVEX_CATALOG_USERNAME, ORVEX_CATALOG_PASSWORD, ORVEX_CA_BUNDLE.
// Unset keys leave the component's own defaults; a key of the file that no setting reads is
// named in a warning on the log.
struct ShellConfig {
    std::optional<std::string> defaultStreamURL;
    std::optional<std::string> serverUsername;
    std::optional<std::string> serverPassword;
    std::optional<std::string> catalogJsonUrl;
    std::optional<std::string> catalogUsername;
    std::optional<std::string> catalogPassword;
    std::optional<std::string> caBundle;

    // Throws std::runtime_error with a fixed message when ORVEX_CONFIG names a file that
    // cannot be read or is not such an object (the message never quotes the file's content).
    static ShellConfig Load();
    static ShellConfig FromJson(const std::string& text);

    void ApplyTo(RuntimeSplatLoader& loader) const;
    // catalogUrl replaces the configured catalog address when not empty. The configured
    // credentials go with it only when it names the configured catalog's scheme, host and
    // port: they were given for that server and no other.
    void ApplyTo(SplatCatalogManager& catalog, std::string_view catalogUrl = {}) const;
    // Makes HTTPS trust caBundle's authorities, when set. Throws std::runtime_error when the
    // file cannot be read; verification stays on either way.
    void ApplyHttpSettings() const;
};

} // namespace Viewer
