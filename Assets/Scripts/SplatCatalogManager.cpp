#include "Assets/Scripts/SplatCatalogManager.h"

#include <optional>
#include <stdexcept>

#include "Assets/Scripts/CatalogUrls.h"
#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/SplatItemData.h"
#include "Engine/Encoding/Base64.h"
#include "Engine/Encoding/TextEncoding.h"
#include "Engine/Images/ImageDecoder.h"
#include "Engine/Images/Texture2D.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/Uri.h"
#include "Engine/Net/WaitForRequest.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"

namespace Viewer {

using namespace Engine;

// A tile's click: it looks up the manager's loader when clicked, not when wired.
struct SplatCatalogManager::TileClick {
    Ref<SplatCatalogManager> manager;
    std::string encodedSplatUrl;

    void operator()() const {
        RuntimeSplatLoader* loader = manager ? manager->SplatLoader() : nullptr;
        if (!loader)
            throw std::runtime_error("SplatCatalogManager: a tile was clicked after its scene loader went away");
        loader->StartWebStreamDirectly(encodedSplatUrl);
    }
};

RuntimeSplatLoader* SplatCatalogManager::SplatLoader() const { return splatLoader.Get(); }

void SplatCatalogManager::Start() {
    splatLoader = GetSceneObject().GetComponent<RuntimeSplatLoader>();
    StartTask(FetchCatalogData());
}

void SplatCatalogManager::RefreshRemoteCatalog() { StartTask(FetchCatalogData()); }

std::string SplatCatalogManager::AuthorizationValue() const {
    // ASCII, as the catalog server expects: every other character goes as "?".
    const std::string pair = CatalogUrls::Trim(serverUsername) + ":" + CatalogUrls::Trim(serverPassword);
    return "Basic " + Base64::Encode(Ascii::GetBytes(pair));
}

WebRequest SplatCatalogManager::MakeRequest(const Uri& uri, const std::string& url) const {
    WebRequest request = WebRequest::Get(url);
    request.SetRequestHeader("Accept-Encoding", "identity");
    const std::optional<Uri> catalog = Uri::TryParse(CatalogUrls::Trim(catalogJsonUrl));
    if (catalog && uri.HasSameOrigin(*catalog))
        request.SetRequestHeader("Authorization", AuthorizationValue());
    return request;
}

// The request lives in the task's frame: a stop or an error destroys it, which aborts and
// releases it.
Task SplatCatalogManager::FetchCatalogData() {
    const std::string url = CatalogUrls::Trim(catalogJsonUrl);
    const Uri uri = Uri::Parse(url);
    WebRequest request = MakeRequest(uri, url);
    request.Send();
    co_await WaitForRequest{request};

    if (request.Result() != WebRequestResult::Success) {
        Log::Error("[Catalog Server] Connection Error: " + request.Error());
        request.Dispose();
        co_return;
    }
    const SplatCatalogWrapper catalog = SplatCatalogWrapper::FromBareArray(request.Text());
    RebuildGrid(catalog);
    request.Dispose();
}

void SplatCatalogManager::RebuildGrid(const SplatCatalogWrapper& catalog) {
    RectTransform* panel = gridLayoutContentPanel.Get();
    if (!panel)
        throw std::runtime_error("SplatCatalogManager: no grid container is set");
    // Deferred: the old tiles stand beside the new ones until the end of this frame.
    for (Transform* child : panel->GetTransform().Children())
        Object::Destroy(&child->GetSceneObject());
    for (const SplatItemData& item : catalog.items)
        BuildTile(*panel, item);
}

void SplatCatalogManager::BuildTile(RectTransform& panel, const SplatItemData& item) {
    Ref<SceneObject> tile = tileTemplate.Instantiate(&panel.GetTransform());
    Transform& transform = tile->GetTransform();
    transform.SetLocalScale(Vector3::One());
    transform.SetLocalPosition(Vector3());
    transform.SetLocalRotation(Quaternion::Identity());

    // Looked for in the whole tile, shown or not, so that a grid built while the menu is
    // hidden gets its captions and thumbnails too.
    if (Text* label = tile->GetComponentInChildren<Text>(true))
        label->SetText(item.title);

    const std::string root = CatalogUrls::CatalogRoot(catalogJsonUrl);
    const std::string encodedSplatUrl = CatalogUrls::EncodeEntryUrl(item.splatUrl, root);
    const std::string thumbnailUrl = CatalogUrls::EncodeEntryUrl(item.thumbnailUrl, root);

    if (RawImage* image = tile->GetComponentInChildren<RawImage>(true); image && !thumbnailUrl.empty())
        StartTask(DownloadThumbnailImage(thumbnailUrl, Ref<RawImage>(image)));

    if (Button* button = tile->GetComponent<Button>(); button && splatLoader)
        button->OnClick().AddListener(TileClick{Ref<SplatCatalogManager>(this), encodedSplatUrl});
}

Task SplatCatalogManager::DownloadThumbnailImage(std::string url, Ref<RawImage> targetImage) {
    const std::string trimmed = CatalogUrls::Trim(url);
    const Uri uri = Uri::Parse(trimmed);
    WebRequest request = MakeRequest(uri, trimmed);
    request.Send();
    co_await WaitForRequest{request};

    if (request.Result() == WebRequestResult::Success) {
        if (!request.Data().empty() && targetImage)
            ShowThumbnail(*targetImage, request.Data());
    } else {
        Log::Error("[Thumbnail Error] Failed pulling image from " + Uri::WithoutUserInfo(uri.AbsoluteUri()) + ": " +
                   request.Error());
    }
    request.Dispose();
}

void SplatCatalogManager::ShowThumbnail(RawImage& view, std::span<const uint8_t> bytes) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(2, 2);
    // An image that does not decode, or is wider or taller than the cap, is skipped like a
    // body that is no image: nothing shown, nothing logged.
    if (!ImageDecoder::LoadImage(*texture, bytes, k_MaxThumbnailSide)) {
        Object::DestroyImmediate(texture.Get());
        return;
    }
    view.AdoptTexture(texture);
    view.SetColor(Color::White());
}

} // namespace Viewer
