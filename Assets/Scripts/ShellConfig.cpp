#include "Assets/Scripts/ShellConfig.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Assets/Scripts/CatalogUrls.h"
#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/HttpSettings.h"
#include "Engine/Net/Uri.h"
#include "Engine/Text/AsciiCase.h"

namespace Viewer {

namespace {
// The members of a configuration document, and which of them a setting has read.
struct Document {
    nlohmann::json object;
    std::set<std::string> read;
};

void ReadMember(Document& document, const char* key, std::optional<std::string>& target) {
    document.read.insert(key);
    const nlohmann::json& object = document.object;
    auto it = object.find(key);
    if (it == object.end())
        return;
    if (!it->is_string())
        throw std::runtime_error(std::string("ShellConfig: \"") + key + "\" must be a text");
    target = it->get<std::string>();
}

// A misspelt key would leave its setting at the default (a built-in user name going out with
// the real password): each key no setting reads is named on the log.
void WarnUnknownMembers(const Document& document) {
    for (const auto& [key, value] : document.object.items()) {
        if (document.read.contains(key))
            continue;
        std::string warning = "ShellConfig: unknown key " + nlohmann::json(key).dump() + " in the configuration, ignored";
        for (const std::string& known : document.read)
            if (Engine::AsciiCase::Equals(known, key))
                warning += "; did you mean \"" + known + "\"?";
        Engine::Log::Warning(warning);
    }
}

void ReadVariable(const char* name, std::optional<std::string>& target) {
    // getenv gives null only for an unset variable: one set to empty text still replaces the
    // file's value with "".
    if (const char* value = std::getenv(name))
        target = value;
}
} // namespace

ShellConfig ShellConfig::FromJson(const std::string& text) {
    // Parse errors quote the input, which may hold the password: report a fixed text instead.
    Document document{nlohmann::json::parse(text, nullptr, false), {}};
    if (document.object.is_discarded() || !document.object.is_object())
        throw std::runtime_error("ShellConfig: the configuration is not a JSON object");
    ShellConfig config;
    ReadMember(document, "defaultStreamURL", config.defaultStreamURL);
    ReadMember(document, "serverUsername", config.serverUsername);
    ReadMember(document, "serverPassword", config.serverPassword);
    ReadMember(document, "catalogJsonUrl", config.catalogJsonUrl);
    ReadMember(document, "catalogUsername", config.catalogUsername);
    ReadMember(document, "catalogPassword", config.catalogPassword);
    ReadMember(document, "caBundle", config.caBundle);
    WarnUnknownMembers(document);
    return config;
}

ShellConfig ShellConfig::Load() {
    ShellConfig config;
    if (const char* path = std::getenv("ORVEX_CONFIG"); path && *path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("ShellConfig: cannot read the file named by ORVEX_CONFIG");
        std::ostringstream text;
        text << in.rdbuf();
        config = FromJson(text.str());
    }
    ReadVariable("ORVEX_STREAM_URL", config.defaultStreamURL);
    ReadVariable("ORVEX_SERVER_USERNAME", config.serverUsername);
    ReadVariable("ORVEX_SERVER_PASSWORD", config.serverPassword);
    ReadVariable("ORVEX_CATALOG_URL", config.catalogJsonUrl);
    ReadVariable("ORVEX_CATALOG_USERNAME", config.catalogUsername);
    ReadVariable("ORVEX_CATALOG_PASSWORD", config.catalogPassword);
    ReadVariable("ORVEX_CA_BUNDLE", config.caBundle);
    return config;
}

void ShellConfig::ApplyTo(RuntimeSplatLoader& loader) const {
    if (defaultStreamURL)
        loader.defaultStreamURL = *defaultStreamURL;
    if (serverUsername)
        loader.serverUsername = *serverUsername;
    if (serverPassword)
        loader.serverPassword = *serverPassword;
}

void ShellConfig::ApplyTo(SplatCatalogManager& catalog, std::string_view catalogUrl) const {
    // Credentials without an address of their own were given for the built-in one.
    const std::string configuredUrl = catalogJsonUrl.value_or(catalog.catalogJsonUrl);
    const std::string url = catalogUrl.empty() ? configuredUrl : std::string(catalogUrl);
    const auto configured = Engine::Uri::TryParse(CatalogUrls::Trim(configuredUrl));
    const auto requested = Engine::Uri::TryParse(CatalogUrls::Trim(url));
    catalog.catalogJsonUrl = url;
    if (!configured || !requested || !configured->HasSameOrigin(*requested))
        return;
    if (catalogUsername)
        catalog.serverUsername = *catalogUsername;
    if (catalogPassword)
        catalog.serverPassword = *catalogPassword;
}

void ShellConfig::ApplyHttpSettings() const {
    if (!caBundle)
        return;
    if (!std::ifstream(*caBundle, std::ios::binary))
        throw std::runtime_error("ShellConfig: cannot read the certificate authorities of caBundle: " + *caBundle);
    Engine::HttpSettings::SetCaBundlePath(*caBundle);
}

} // namespace Viewer
