/*
 * Builds the viewer's scene out of objects and components and ties the menu's controls to the
 * loader and the catalog. The constructor runs the build steps in order, and the later steps read
 * plain pointers that the earlier ones left in members: the loader takes the renderer, and the
 * menu takes the loader, the catalog and the pointing hand. After that, a click goes from a button
 * through its listener to an operation of one of those components, and the loader reports back
 * through the status label. Lookups by name walk the object trees afresh on each call.
 */
#include "ViewerScene.h"

#include <algorithm>

#include "Assets/OnScreenKeyboard/Scripts/ManagedInputField.h"
#include "Assets/OnScreenKeyboard/Scripts/OnScreenKeyboard.h"
#include "Assets/Scripts/EditorPCFlyCamera.h"
#include "Assets/Scripts/RuntimeSplatLoader.h"
#include "Assets/Scripts/ShellConfig.h"
#include "Assets/Scripts/SplatCatalogManager.h"
#include "Assets/Scripts/VRMenuController.h"
#include "Assets/Scripts/VRMenuInputListener.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/XR/TeleportationProvider.h"
#include "KeyboardLayout.h"
#include "MenuWidgets.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Settings/BuiltInSettings.h"

using namespace Engine;
using namespace MenuWidgets;

namespace {
// The menu's panel, in UI units: a row of buttons, the URL row, the status line and the
// catalog's grid of two rows; the keyboard hangs below it while a field is edited.
constexpr float k_MenuWidth = 960;
constexpr float k_PanelHeight = 540;
// The 20 is the gap between the panel and the keyboard. BuildMenu places the keyboard at
// k_PanelHeight + 20, that is 560 units down, so both sums must change together or the keyboard no
// longer fits the canvas.
constexpr float k_CanvasHeight = k_PanelHeight + 20 + KeyboardLayout::k_Height;
constexpr float k_Body = Canvas::kMenuBodyFontSize;
constexpr Vector2 k_TileSize{216, 148};

// A click on the button runs the component's public operation; a destroyed component counts
// as none.
template <typename T>
void Wire(Button& button, T* component, void (T::*operation)()) {
    // The component's pointer is copied when the button is wired, so a member assigned later would
    // never reach the button. This is why the loader and the catalog must exist before the menu is
    // built.
    button.OnClick().AddListener([target = Ref<T>(component), operation] {
        if (T* t = target.Get())
            (t->*operation)();
    });
}
} // namespace

// The order is a dependency chain. BuildSceneLoader reads m_renderer; BuildMenu reads m_loader,
// m_catalog and m_rightController and dereferences them, so moving it forward would use null
// pointers.
ViewerScene::ViewerScene(const Viewer::ShellConfig& config, std::string_view catalogUrl) {
    Orvex::RegisterBuiltInSettings();
    BuildRig();
    BuildSplatRenderer();
    BuildSceneLoader(config, catalogUrl);
    BuildMenu();
    BuildEventSystem();
}

// The camera and the hand are siblings below the rig, so moving or turning the rig carries both
// along and keeps their relative placing.
void ViewerScene::BuildRig() {
    SceneObject& rig = *SceneObject::Create("XR Origin");
    rig.AddComponent<TeleportationProvider>();

    SceneObject& head = *SceneObject::Create("Main Camera", &rig.GetTransform());
    head.SetTag("MainCamera");
    head.GetTransform().SetLocalPosition({0, k_EyeHeight, 0});
    m_camera = head.AddComponent<Camera>().Get();
    m_camera->FieldOfView = 60;
    m_camera->NearClipPlane = 0.05f;
    m_camera->BackgroundColor = Color(0.02f, 0.02f, 0.03f, 1);
    // A headset scene carries it; it removes itself before the first frame.
    head.AddComponent<Viewer::EditorPCFlyCamera>();

    // The hand that points; the host (desktop or headset) aims its ray and presses its
    // buttons. Its drawn ray is off until the host shows it.
    m_rightController = SceneObject::Create("Right Controller", &rig.GetTransform()).Get();
    // Relative to the rig: 0.2 to the side, 1.6 - 0.35 = 1.25 high and 0.25 forward, so the hand
    // starts below and in front of the head.
    m_rightController->GetTransform().SetLocalPosition({0.2f, k_EyeHeight - 0.35f, 0.25f});
    m_rightController->AddComponent<RayPointer>()->showRay = false;
}

void ViewerScene::BuildSplatRenderer() {
    SceneObject& splats = *SceneObject::Create("Splat Renderer");
    m_renderer = splats.AddComponent<Orvex::OrvexRenderer>().Get();
    // An inactive object is still reachable through m_renderer, which is how the loader gets it in
    // BuildSceneLoader.
    splats.SetActive(false);
}

void ViewerScene::BuildMenu() {
    SceneObject& menu = *SceneObject::Create("VR Menu");
    menu.AddComponent<Canvas>();
    RectTransform& canvasRect = RectTransform::Of(menu);
    canvasRect.sizeDelta = {k_MenuWidth, k_CanvasHeight};
    // Centred at eye height, so that the keyboard below the panel stays in view.
    menu.GetTransform().SetPosition({0, k_EyeHeight, k_MenuDistance});
    m_menu = menu.AddComponent<Viewer::VRMenuController>().Get();
    // The controller gets the same constant that placed the menu above, so the distance it spawns
    // at cannot drift from the initial one.
    m_menu->spawnDistanceAhead = k_MenuDistance;

    SceneObject& panel = Panel(menu, "Panel", {0, 0, k_MenuWidth, k_PanelHeight}, k_PanelColor);
    BuildMenuButtons(panel);
    BuildUrlRow(panel);
    // One label serves two users: the loader gets it as its progress text, and StatusText reads it
    // back for scripts. Replacing the label means updating both pointers.
    m_status = &Label(panel, "Status", {20, 160, 920, 36}, "", k_Body, k_LightText, TextAlignment::Left);
    m_loader->vrDownloadProgressText = m_status;
    BuildCatalogGrid(panel);
    m_loader->vrMenuControllerInstance = m_menu;
    // Built under the menu and not under the panel, because it lies outside the panel's 540 units,
    // in the part of the canvas reserved for it.
    m_keyboard = &KeyboardLayout::Build(menu, 0, k_PanelHeight + 20);

    // The toggle listens on the hand, which stays active while the menu is hidden.
    auto& listener = *m_rightController->AddComponent<Viewer::VRMenuInputListener>();
    listener.toggleMenuAction =
        InputActionProperty::OwnAction("Toggle Menu", InputActionType::Button, {"<XRController>/primaryButton"});
    listener.targetMenuController = m_menu;
}

// The row has margins of 20 and gaps of 12: 20 + 200 + 12 = 232, then 444, then 656. The last
// button is 284 wide so that it ends at 940, 20 short of the panel's 960.
void ViewerScene::BuildMenuButtons(SceneObject& panel) {
    using Viewer::RuntimeSplatLoader;
    Wire(LabelledButton(panel, "Open File Button", {20, 20, 200, 56}, "Open File"), m_loader,
         &RuntimeSplatLoader::LaunchFileBrowser);
    Wire(LabelledButton(panel, "Test Stream Button", {232, 20, 200, 56}, "Test Stream"), m_loader,
         &RuntimeSplatLoader::TestStreamFromEditorMenu);
    Wire(LabelledButton(panel, "Clear Cache Button", {444, 20, 200, 56}, "Clear Cache"), m_loader,
         &RuntimeSplatLoader::ClearCacheFolder);
    Wire(LabelledButton(panel, "Refresh Catalog Button", {656, 20, 284, 56}, "Refresh Catalog"), m_catalog,
         &Viewer::SplatCatalogManager::RefreshRemoteCatalog);
}

// Uses the margins and gaps of the button row: the field ends at 520, the next button runs from
// 532 to 680 and the last from 692 to 940.
void ViewerScene::BuildUrlRow(SceneObject& panel) {
    SceneObject& fieldObject = Panel(panel, "URL Input Field", {20, 90, 500, 56}, Color::White());
    InputField& field = *fieldObject.AddComponent<InputField>();
    field.SetPlaceholder("Scene URL (PLY or ZIP)");
    InputFieldStyle style;
    style.fontSize = k_Body;
    field.SetStyle(style);
    auto& managed = *fieldObject.AddComponent<Kelvane::OnScreenKeyboard::ManagedInputField>();
    managed.normalColor = k_ControlColor;          // idle
    managed.selectedColor = {0.78f, 0.84f, 0.96f, 1}; // highlighted
    // SubmitURLFromInputField is wired without arguments, so the loader needs the field itself to
    // read the address from.
    m_loader->vrUrlInputField = &field;

    Wire(LabelledButton(panel, "Load URL Button", {532, 90, 148, 56}, "Load URL"), m_loader,
         &Viewer::RuntimeSplatLoader::SubmitURLFromInputField);
    Wire(LabelledButton(panel, "System Keyboard Button", {692, 90, 248, 56}, "System Keyboard"), m_loader,
         &Viewer::RuntimeSplatLoader::OpenNativeQuestInputField);
}

void ViewerScene::BuildCatalogGrid(SceneObject& panel) {
    // Two rows and one gap make 2 * 148 + 12 = 308 units, so the grid ends at 208 + 308 = 516,
    // inside the panel's 540.
    SceneObject& grid = Child(panel, "Catalog Grid", {20, 208, 920, 2 * k_TileSize.y + 12});
    auto& layout = *grid.AddComponent<GridLayoutGroup>();
    layout.cellSize = k_TileSize;
    layout.spacing = {12, 12};
    // Four tiles and three gaps take 4 * 216 + 3 * 12 = 900 of the grid's 920 units; a fifth
    // column would not fit.
    layout.constraintCount = 4;
    m_grid = &RectTransform::Of(grid);
    m_catalog->gridLayoutContentPanel = m_grid;
    m_catalog->tileTemplate = Template("Tile", [](SceneObject& root) {
        // Tiles are named by their place in the catalog; the tiles of the grid being
        // replaced in this frame do not count.
        int index = -1;
        // The new tile is already among its parent's children and counts itself, hence the start
        // at -1. With eight old tiles awaiting destruction and two new ones before it, the sum is
        // -1 + 3 = 2 and the name "Tile 2". The tile must have a parent by now, since the parent
        // is dereferenced.
        for (const Transform* sibling : root.GetTransform().Parent()->Children())
            index += sibling->GetSceneObject().IsDestroyScheduled() ? 0 : 1;
        root.SetName("Tile " + std::to_string(index));
        RectTransform::Of(root);
        root.AddComponent<Image>()->color = Color::White();
        root.AddComponent<Button>()->SetColors(ButtonColors());
        // The picture gets 200 by 96 units and ends at 104; the caption runs from 148 - 42 = 106
        // to 142, so the two do not overlap.
        SceneObject& thumbnail = Child(root, "Thumbnail", {8, 8, k_TileSize.x - 16, k_TileSize.y - 52});
        thumbnail.AddComponent<RawImage>()->SetColor({0.35f, 0.38f, 0.45f, 1}); // until the picture arrives
        Label(root, "Caption", {8, k_TileSize.y - 42, k_TileSize.x - 16, 36}, "", k_Body, k_DarkText,
              TextAlignment::Center);
    });
}

void ViewerScene::BuildSceneLoader(const Viewer::ShellConfig& config, std::string_view catalogUrl) {
    SceneObject& shell = *SceneObject::Create("Scene Loader");
    // Where the file dialog opens; the loader activates and places it.
    SceneObject& dialog = *SceneObject::Create("File Dialog", &shell.GetTransform());
    dialog.SetActive(false);

    m_loader = shell.AddComponent<Viewer::RuntimeSplatLoader>().Get();
    // Only the pointer is handed over, so BuildSplatRenderer must have run before this.
    m_loader->targetRenderer = m_renderer;
    m_loader->fileBrowserDialogObject = &dialog;
    config.ApplyTo(*m_loader);

    m_catalog = shell.AddComponent<Viewer::SplatCatalogManager>().Get();
    config.ApplyTo(*m_catalog, catalogUrl);
}

void ViewerScene::BuildEventSystem() { SceneObject::Create("Event System")->AddComponent<EventSystem>(); }

const std::string& ViewerScene::StatusText() const { return m_status->GetText(); }

namespace {
// Searches depth first, a parent before its children, and returns the first match. An object
// scheduled for destruction hides its whole subtree, so a name just reused finds the new object
// and not the one on its way out.
SceneObject* FindBelow(Transform& transform, std::string_view name) {
    SceneObject& object = transform.GetSceneObject();
    if (object.IsDestroyScheduled())
        return nullptr;
    if (object.Name() == name)
        return &object;
    for (Transform* child : transform.Children())
        if (SceneObject* found = FindBelow(*child, name))
            return found;
    return nullptr;
}
} // namespace

SceneObject* ViewerScene::Find(std::string_view name) {
    // Every tree of this scene holds a component somewhere: search from their roots.
    std::vector<Transform*> roots;
    // Passing true brings in components of inactive objects as well, so the hidden splat renderer
    // and file dialog can be found.
    for (Component* component : World::Current().FindObjectsByType<Component>(true)) {
        Transform* root = &component->GetSceneObject().GetTransform();
        while (root->Parent())
            root = root->Parent();
        // Many components lead to the same root, the camera and the ray pointer both to "XR
        // Origin" for example; each root is kept once so that its tree is not searched again. If
        // two trees hold the same name, the root met first wins.
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    for (Transform* root : roots)
        if (SceneObject* found = FindBelow(*root, name))
            return found;
    return nullptr;
}

// Does nothing until the renderer has an asset. Only the rotation changes; the eye stays where it
// is.
void ViewerScene::LookAtScene() {
    if (!m_renderer->OrvexAsset)
        return;
    // The bounds are in the renderer's local space, so the centre must pass through its transform
    // before it can be compared with the eye's world position.
    const Vector3 centre = m_renderer->GetTransform().TransformPoint(m_renderer->OrvexAsset->Bounds.center);
    Transform& eye = m_camera->GetTransform();
    eye.SetRotation(Quaternion::LookRotation(centre - eye.Position()));
}
