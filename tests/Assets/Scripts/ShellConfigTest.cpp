#include <gtest/gtest.h>

#include <cstdlib>

#include "Assets/Scripts/ShellConfig.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "ShellFixture.h"

using namespace ShellTest;
using Viewer::ShellConfig;

namespace {
class ShellConfigTest : public ShellFixture {
protected:
    ShellConfigTest() {
        for (const char* name : kVariables)
            ::unsetenv(name);
    }
    ~ShellConfigTest() override {
        for (const char* name : kVariables)
            ::unsetenv(name);
    }
    static constexpr const char* kVariables[] = {"ORVEX_CONFIG",          "ORVEX_STREAM_URL",
                                                 "ORVEX_SERVER_USERNAME", "ORVEX_SERVER_PASSWORD",
                                                 "ORVEX_CATALOG_URL",     "ORVEX_CATALOG_USERNAME",
                                                 "ORVEX_CATALOG_PASSWORD"};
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
    EXPECT_EQ(loader.serverPassword, "from-env");
}

TEST_F(ShellConfigTest, TheCatalogHasCredentialsOfItsOwn) {
    WriteAll(folder / "shell.json",
             R"({"serverPassword": "stream-pw", "catalogJsonUrl": "https://tiles.test/catalog.json",
                 "catalogPassword": "catalog-pw"})");
    ::setenv("ORVEX_CONFIG", (folder / "shell.json").c_str(), 1);
    ::setenv("ORVEX_CATALOG_USERNAME", "tiles", 1);

    Viewer::RuntimeSplatLoader& loader = AddLoader();
    Viewer::SplatCatalogManager& catalog = *loaderObject->AddComponent<Viewer::SplatCatalogManager>();
    const ShellConfig config = ShellConfig::Load();
    config.ApplyTo(loader);
    config.ApplyTo(catalog);
    EXPECT_EQ(catalog.catalogJsonUrl, "https://tiles.test/catalog.json");
    EXPECT_EQ(catalog.serverUsername, "tiles");
    EXPECT_EQ(catalog.serverPassword, "catalog-pw");
    EXPECT_EQ(loader.serverPassword, "stream-pw") << "each server keeps its own password";
}

TEST_F(ShellConfigTest, UnsetKeysKeepTheDefaultsAndNoPasswordIsBuiltIn) {
    Viewer::RuntimeSplatLoader& loader = AddLoader();
    EXPECT_EQ(loader.serverPassword, "");
    EXPECT_EQ(loader.serverUsername, "kivo-dock");
    const std::string url = loader.defaultStreamURL;
    ShellConfig::Load().ApplyTo(loader);
    EXPECT_EQ(loader.defaultStreamURL, url);
    EXPECT_EQ(loader.serverPassword, "");
}

TEST_F(ShellConfigTest, ABrokenFileIsRefusedWithoutQuotingIt) {
    const std::string secret = "pw-that-must-not-show";
    for (const std::string& text : {"{\"serverPassword\": \"" + secret + "\"", "[\"" + secret + "\"]",
                                    std::string("{\"serverPassword\": 42}")}) {
        try {
            ShellConfig::FromJson(text);
            ADD_FAILURE() << "accepted a broken configuration";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with("ShellConfig: ")) << e.what();
        }
    }
    ::setenv("ORVEX_CONFIG", (folder / "missing.json").c_str(), 1);
    EXPECT_THROW(ShellConfig::Load(), std::runtime_error);
}

TEST_F(ShellConfigTest, UnknownKeysAreNamedInWarningsWithoutTheirValues) {
    const ShellConfig config = ShellConfig::FromJson(
        R"({"serverUserName": "viewer", "serverPasword": "pw-that-must-not-show", "serverPassword": "pw",
            "catalogJsonUrl": "https://tiles.test/catalog.json"})");
    EXPECT_FALSE(config.serverUsername) << "a misspelt key sets nothing";
    EXPECT_EQ(config.serverPassword, "pw");
    EXPECT_EQ(Lines(Engine::LogLevel::Warning),
              (std::vector<std::string>{
                  "ShellConfig: unknown key \"serverPasword\" in the configuration, ignored",
                  "ShellConfig: unknown key \"serverUserName\" in the configuration, ignored; did you mean "
                  "\"serverUsername\"?"}));

    log.Clear();
    ShellConfig::FromJson(R"({"defaultStreamURL": "https://scenes.test/", "catalogPassword": "x"})");
    EXPECT_TRUE(log.Entries().empty()) << "known keys warn of nothing";
}
