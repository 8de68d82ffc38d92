#pragma once

#include <span>
#include <string>

#include "Engine/Core/Ref.h"
#include "Engine/Net/WebRequest.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Template.h"
#include "Engine/Tasks/Task.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {
class Uri;
}

namespace Viewer {

struct SplatItemData;
struct SplatCatalogWrapper;
class RuntimeSplatLoader;

// The remote scene catalog as a grid of tiles. Before the first frame it fetches the catalog
// document, builds one tile per entry under the grid container, fetches each tile's thumbnail
// and makes a click on a tile stream the entry's scene through the scene loader on the same
// object. Credentials go only to the catalog server's own scheme, host and port, and never
// into the log.
class SplatCatalogManager : public Engine::Component {
public:
    static constexpr const char* k_DefaultCatalogJsonUrl = "https://catalog.orvex.invalid/catalog.json";
    static constexpr int k_MaxThumbnailSide = 8192;

    // "Server Links"
    // The catalog document; its scheme and authority also decide which requests carry the
    // credentials and what loop-back entry URLs become. The deployment sets the real one.
    std::string catalogJsonUrl = k_DefaultCatalogJsonUrl;

    // "Server Credentials"
    std::string serverUsername = "kivo-app";
    // No password is built in: the deployment's configuration sets it.
    std::string serverPassword;

    // "UI Grid Layout Target"
    // Parent of the tiles.
    Engine::Ref<Engine::RectTransform> gridLayoutContentPanel;
    // Built for each entry: a text label and a raw-image view somewhere in it, a button on its
    // root.
    Engine::Template tileTemplate;

    // Editor action "Refresh Catalog": fetches the catalog again. A fetch still running goes
    // on; each rebuilds the grid when its own response arrives.
    void RefreshRemoteCatalog();

    // The scene loader found before the first frame; none when the object has none.
    RuntimeSplatLoader* SplatLoader() const;

    void Start() override;

private:
    struct TileClick;

    Engine::Task FetchCatalogData();
    Engine::Task DownloadThumbnailImage(std::string url, Engine::Ref<Engine::RawImage> targetImage);
    Engine::WebRequest MakeRequest(const Engine::Uri& uri, const std::string& url) const;
    std::string AuthorizationValue() const;
    void RebuildGrid(const SplatCatalogWrapper& catalog);
    void BuildTile(Engine::RectTransform& panel, const SplatItemData& item);
    static void ShowThumbnail(Engine::RawImage& view, std::span<const uint8_t> bytes);

    Engine::Ref<RuntimeSplatLoader> splatLoader;
};

} // namespace Viewer
