/*
 * Builds the object tree the viewer runs on and wires its components together. The constructor
 * creates the camera rig, the renderer, the menu with its status label and grid, and the loader,
 * then hands the loader pointers to the others. Run in ViewerApp afterwards works through the
 * accessors: it launches loads, reads the status label and the grid's tiles, and has the camera
 * turned once a scene is there.
 */
#include "ViewerScene.h"

#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/ShellConfig.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Assets/Scripts/VRMenuController.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/RawImage.h"
#include "Engine/XR/TeleportationProvider.h"
#include "Runtime/Renderer/OrvexRenderer.h"

using namespace Engine;

// The Refs are locals, so the raw pointers kept in the members do not own anything and depend on
// the objects staying alive in the world.
ViewerScene::ViewerScene(bool withCatalog, const std::string& catalogUrl) {
    Ref<SceneObject> rig = SceneObject::Create("XR Origin");
    rig->AddComponent<TeleportationProvider>();
    Ref<SceneObject> cameraObject = SceneObject::Create("Main Camera", &rig->GetTransform());
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform().SetLocalPosition({0, k_EyeHeight, 0});
    m_camera = cameraObject->AddComponent<Camera>().Get();
    m_camera->FieldOfView = 60;
    m_camera->NearClipPlane = 0.05f;
    m_camera->BackgroundColor = Color(0.02f, 0.02f, 0.03f, 1);

    // The loader activates the renderer's object when it hands a scene over.
    Ref<SceneObject> splats = SceneObject::Create("Splat Renderer");
    m_renderer = splats->AddComponent<Orvex::OrvexRenderer>().Get();
    splats->SetActive(false);

    Ref<SceneObject> menu = SceneObject::Create("VR Menu");
    Viewer::VRMenuController* menuController = menu->AddComponent<Viewer::VRMenuController>().Get();
    m_status = &Text::CreateLabelObject("Status", menu->GetTransform());
    Ref<SceneObject> grid = SceneObject::Create("Catalog Grid", &menu->GetTransform());
    m_grid = &RectTransform::Of(*grid);

    Ref<SceneObject> shell = SceneObject::Create("Scene Loader");
    m_loader = shell->AddComponent<Viewer::RuntimeSplatLoader>().Get();
    m_loader->targetRenderer = m_renderer;
    m_loader->vrMenuControllerInstance = menuController;
    // The label the loader writes its progress to is the one StatusText reads, which is how Run
    // gets messages to print.
    m_loader->vrDownloadProgressText = m_status;
    const Viewer::ShellConfig config = Viewer::ShellConfig::Load();
    config.ApplyTo(*m_loader);

    if (withCatalog) {
        m_catalog = shell->AddComponent<Viewer::SplatCatalogManager>().Get();
        config.ApplyTo(*m_catalog);
        // Set after ApplyTo, so the URL passed in stands whatever the configuration put there. It
        // also has to be in place before the first world step, when the fetch starts.
        m_catalog->catalogJsonUrl = catalogUrl;
        m_catalog->gridLayoutContentPanel = m_grid;
        // Run depends on this layout: it invokes the Button on a tile's root and prints the first
        // Text found beneath it, the caption.
        m_catalog->tileTemplate = Template("Tile", [](SceneObject& root) {
            RectTransform::Of(root);
            root.AddComponent<Button>();
            SceneObject::Create("Thumbnail", &root.GetTransform())->AddComponent<RawImage>();
            Text::CreateLabelObject("Caption", root.GetTransform());
        });
    }
}

const std::string& ViewerScene::StatusText() const { return m_status->GetText(); }

void ViewerScene::LookAtScene() {
    if (!m_renderer->OrvexAsset)
        return;
    // The bounds are in the renderer's local space, so the centre is taken to world space before
    // it is compared with the camera's position.
    const Vector3 centre = m_renderer->GetTransform().TransformPoint(m_renderer->OrvexAsset->Bounds.center);
    Transform& eye = m_camera->GetTransform();
    eye.SetRotation(Quaternion::LookRotation(centre - eye.Position()));
}
