#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

namespace Orvex {
class OrvexRenderer;
}
namespace Viewer {
class RuntimeSplatLoader;
class SplatCatalogManager;
class VRMenuController;
} // namespace Viewer

// The viewer's scene as the headset app lays it out: the main camera at eye height inside
// an XR rig, the splat renderer's object, the VR menu with the loader's status label and the
// catalog's grid, and the loader with the server settings of the configuration.
class ViewerScene {
public:
    static constexpr float k_EyeHeight = 1.6f;

    // Builds the scene in the running World; withCatalog adds the catalog manager (its fetch
    // starts before the first frame).
    ViewerScene(bool withCatalog, const std::string& catalogUrl);

    Engine::Camera& MainCamera() const { return *m_camera; }
    Orvex::OrvexRenderer& Renderer() const { return *m_renderer; }
    Viewer::RuntimeSplatLoader& Loader() const { return *m_loader; }
    Viewer::SplatCatalogManager* Catalog() const { return m_catalog; }
    Engine::RectTransform& Grid() const { return *m_grid; }
    const std::string& StatusText() const;

    // Turns the camera towards the centre of what the renderer shows.
    void LookAtScene();

private:
    Engine::Camera* m_camera = nullptr;
    Orvex::OrvexRenderer* m_renderer = nullptr;
    Viewer::RuntimeSplatLoader* m_loader = nullptr;
    Viewer::SplatCatalogManager* m_catalog = nullptr;
    Engine::RectTransform* m_grid = nullptr;
    Engine::Text* m_status = nullptr;
};
