/*
 * Checks how the shell's settings are gathered from a JSON file and from environment variables and
 * then written to the loader, the catalog and the HTTPS settings. Most tests write a file into
 * their own folder, name it in ORVEX_CONFIG, call Load and look at the fields the Apply methods
 * filled; FromJson is called directly where only the parsing matters. A variable beats the file
 * for its own key, and a key set in neither place leaves the component's default alone. The
 * variables and the CA bundle path are shared by the whole process, so they have to be put back
 * for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Assets/Scripts/ShellConfig.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Engine/Net/HttpSettings.h"
#include "ShellFixture.h"

using namespace ShellTest;
using Viewer::ShellConfig;

namespace {
class ShellConfigTest : public ShellFixture {
protected:
    ShellConfigTest() {
        // The environment the tests are started from may already set some of these, which would
        // override the files written below.
        for (const char* name : kVariables)
            ::unsetenv(name);
    }
    ~ShellConfigTest() override {
        // A variable set by a test outlives it and would reach the next test in the same process.
        for (const char* name : kVariables)
            ::unsetenv(name);
    }
    // Every variable a test here sets must be listed, or it is not cleared between tests.
    static constexpr const char* kVariables[] = {"ORVEX_CONFIG",          "ORVEX_STREAM_URL",
                                                 "ORVEX_SERVER_USERNAME", "ORVEX_SERVER_PASSWORD",
                                                 "ORVEX_CATALOG_URL",     "ORVEX_CATALOG_USERNAME",
                                                 "ORVEX_CATALOG_PASSWORD", "ORVEX_CA_BUNDLE"};
};
} // namespace

TEST_F(ShellConfigTest, TheFileSetsTheLoaderAndVariablesWinKeyByKey) {
    WriteAll(folder / "shell.json",
             R"({"defaultStreamURL": "https://scenes.test/", "serverUsername": "viewer", "serverPassword": "from-file"})");
    ::setenv("ORVEX_CONFIG", (folder / "shell.json").c_str(), 1);
    ::setenv("ORVEX_SERVER_PASSWORD", "from-env", 1);

    Viewer::RuntimeSplatLoader& loader = AddLoader();
    ShellConfig::Load().ApplyTo(loader);
    EXPECT_EQ(loader.defaultStreamURL, "https://scenes.test/");
    EXPECT_EQ(loader.serverUsername, "viewer");
    // The password is given in both places and the variable wins; the user name stands only in the
    // file and is kept, so the file is not dropped as a whole.
    EXPECT_EQ(loader.serverPassword, "from-env");
}

TEST_F(ShellConfigTest, TheCatalogHasCredentialsOfItsOwn) {
    WriteAll(folder / "shell.json",
             R"({"serverPassword": "stream-pw", "catalogJsonUrl": "https://tiles.test/catalog.json",
                 "catalogPassword": "catalog-pw"})");
    ::setenv("ORVEX_CONFIG", (folder / "shell.json").c_str(), 1);
    ::setenv("ORVEX_CATALOG_USERNAME", "tiles", 1);

    Viewer::RuntimeSplatLoader& loader = AddLoader();
    // The catalog sits on the loader's object, which exists only after AddLoader.
    Viewer::SplatCatalogManager& catalog = *loaderObject->AddComponent<Viewer::SplatCatalogManager>();
    const ShellConfig config = ShellConfig::Load();
    config.ApplyTo(loader);
    config.ApplyTo(catalog);
    EXPECT_EQ(catalog.catalogJsonUrl, "https://tiles.test/catalog.json");
    // The user name comes from a variable, the address and password from the file: one component
    // can be filled from both sources.
    EXPECT_EQ(catalog.serverUsername, "tiles");
    EXPECT_EQ(catalog.serverPassword, "catalog-pw");
    EXPECT_EQ(loader.serverPassword, "stream-pw") << "each server keeps its own password";
}

TEST_F(ShellConfigTest, UnsetKeysKeepTheDefaultsAndNoPasswordIsBuiltIn) {
    Viewer::RuntimeSplatLoader& loader = AddLoader();
    EXPECT_EQ(loader.serverPassword, "");
    EXPECT_EQ(loader.serverUsername, "kivo-dock");
    // Read from the loader instead of spelt out, so the test holds when the default address
    // changes.
    const std::string url = loader.defaultStreamURL;
    // With ORVEX_CONFIG unset, Load needs no file and returns a configuration that changes
    // nothing.
    ShellConfig::Load().ApplyTo(loader);
    EXPECT_EQ(loader.defaultStreamURL, url);
    EXPECT_EQ(loader.serverPassword, "");
}

TEST_F(ShellConfigTest, ABrokenFileIsRefusedWithoutQuotingIt) {
    const std::string secret = "pw-that-must-not-show";
    // Three ways to be broken: an object that is not closed, an array in place of an object, and a
    // number where a string belongs. The last holds no secret, so for it only the prefix of the
    // message matters.
    for (const std::string& text : {"{\"serverPassword\": \"" + secret + "\"", "[\"" + secret + "\"]",
                                    std::string("{\"serverPassword\": 42}")}) {
        try {
            ShellConfig::FromJson(text);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // texts are still tried.
            ADD_FAILURE() << "accepted a broken configuration";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with("ShellConfig: ")) << e.what();
        }
    }
    ::setenv("ORVEX_CONFIG", (folder / "missing.json").c_str(), 1);
    // A file that is named but absent is an error, unlike naming no file at all.
    EXPECT_THROW(ShellConfig::Load(), std::runtime_error);
}

TEST_F(ShellConfigTest, UnknownKeysAreNamedInWarningsWithoutTheirValues) {
    const ShellConfig config = ShellConfig::FromJson(
        R"({"serverUserName": "viewer", "serverPasword": "pw-that-must-not-show", "serverPassword": "pw",
            "catalogJsonUrl": "https://tiles.test/catalog.json"})");
    // The value stays unset rather than empty, so applying it would leave the default in place.
    EXPECT_FALSE(config.serverUsername) << "a misspelt key sets nothing";
    EXPECT_EQ(config.serverPassword, "pw");
    // A key that differs only in case gets a suggestion, one with a missing letter does not. The
    // warnings do not follow the order of the text, where serverUserName comes first.
    EXPECT_EQ(Lines(Engine::LogLevel::Warning),
              (std::vector<std::string>{
                  "ShellConfig: unknown key \"serverPasword\" in the configuration, ignored",
                  "ShellConfig: unknown key \"serverUserName\" in the configuration, ignored; did you mean "
                  "\"serverUsername\"?"}));

    // The two warnings above would otherwise still be counted.
    log.Clear();
    ShellConfig::FromJson(R"({"defaultStreamURL": "https://scenes.test/", "catalogPassword": "x"})");
    EXPECT_TRUE(log.Entries().empty()) << "known keys warn of nothing";
}

TEST_F(ShellConfigTest, CatalogCredentialsGoOnlyWithTheConfiguredCatalogsServer) {
    ShellConfig config;
    config.catalogJsonUrl = "https://tiles.test/catalog.json";
    config.catalogUsername = "tiles";
    config.catalogPassword = "catalog-pw";
    // The address the command line names, what the catalog fetches, and whether the
    // configured credentials go along.
    const struct {
        // An empty address means that none was given, and the configured one is used.
        const char* given;
        // The address is kept exactly as given, even with its leading space and capitals; these
        // are overlooked only when the servers are compared.
        const char* fetched;
        // Scheme, host and port must all match, the path may differ. Port 443 is the default for
        // https and so equals no port, while 8443 does not, and a host that merely begins with the
        // configured name is another server.
        bool credentials;
    } cases[] = {
        {"", "https://tiles.test/catalog.json", true},
        {"https://tiles.test/winter/catalog.json", "https://tiles.test/winter/catalog.json", true},
        {" https://TILES.test:443/catalog.json", " https://TILES.test:443/catalog.json", true},
        {"https://elsewhere.test/catalog.json", "https://elsewhere.test/catalog.json", false},
        {"http://tiles.test/catalog.json", "http://tiles.test/catalog.json", false},
        {"https://tiles.test:8443/catalog.json", "https://tiles.test:8443/catalog.json", false},
        {"https://tiles.test.elsewhere.test/catalog.json", "https://tiles.test.elsewhere.test/catalog.json", false},
        {"tiles.test/catalog.json", "tiles.test/catalog.json", false},
    };
    AddLoader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // A new component for each case brings back the built-in user name and empty password,
        // which are expected where the credentials are held back.
        Viewer::SplatCatalogManager& catalog = *loaderObject->AddComponent<Viewer::SplatCatalogManager>();
        config.ApplyTo(catalog, c.given);
        EXPECT_EQ(catalog.catalogJsonUrl, c.fetched);
        EXPECT_EQ(catalog.serverUsername, c.credentials ? "tiles" : "kivo-app");
        EXPECT_EQ(catalog.serverPassword, c.credentials ? "catalog-pw" : "");
        // Removed at once, so that the next case does not find this catalog still on the object.
        Engine::Object::DestroyImmediate(&catalog);
    }

    // Credentials configured without an address belong to the built-in one.
    ShellConfig credentialsOnly;
    credentialsOnly.catalogPassword = "catalog-pw";
    Viewer::SplatCatalogManager& elsewhere = *loaderObject->AddComponent<Viewer::SplatCatalogManager>();
    credentialsOnly.ApplyTo(elsewhere, "https://elsewhere.test/catalog.json");
    // The address belongs to neither the configuration nor the built-in catalog, so the password
    // stays behind.
    EXPECT_EQ(elsewhere.serverPassword, "");
    Viewer::SplatCatalogManager& builtIn = *loaderObject->AddComponent<Viewer::SplatCatalogManager>();
    credentialsOnly.ApplyTo(builtIn);
    EXPECT_EQ(builtIn.catalogJsonUrl, Viewer::SplatCatalogManager::k_DefaultCatalogJsonUrl);
    EXPECT_EQ(builtIn.serverPassword, "catalog-pw");
}

TEST_F(ShellConfigTest, ACaBundleFromTheFileOrTheVariableIsWhatHttpsTrusts) {
    // Holds an opening line and no certificate: the test is about which path is taken, not about
    // what the file contains.
    WriteAll(folder / "authorities.pem", "-----BEGIN CERTIFICATE-----\n");
    WriteAll(folder / "shell.json", R"({"caBundle": ")" + (folder / "missing.pem").string() + R"("})");
    ::setenv("ORVEX_CONFIG", (folder / "shell.json").c_str(), 1);
    // Load only reports the path; whether the file exists is looked at when the settings are
    // applied.
    EXPECT_EQ(ShellConfig::Load().caBundle, (folder / "missing.pem").string());
    EXPECT_THROW(ShellConfig::Load().ApplyHttpSettings(), std::runtime_error) << "a bundle that is not there";
    // The refused bundle has left no trace in the settings.
    EXPECT_EQ(Engine::HttpSettings::CaBundlePath(), "");

    ::setenv("ORVEX_CA_BUNDLE", (folder / "authorities.pem").c_str(), 1);
    // The variable replaces the file's path, so the missing bundle named there no longer matters.
    ShellConfig::Load().ApplyHttpSettings();
    EXPECT_EQ(Engine::HttpSettings::CaBundlePath(), (folder / "authorities.pem").string());
    // The path is process-wide, so it is emptied by hand before the case without a bundle.
    Engine::HttpSettings::SetCaBundlePath("");

    ::unsetenv("ORVEX_CONFIG");
    ::unsetenv("ORVEX_CA_BUNDLE");
    ShellConfig::Load().ApplyHttpSettings();
    EXPECT_EQ(Engine::HttpSettings::CaBundlePath(), "") << "no bundle: the system's store";
}
