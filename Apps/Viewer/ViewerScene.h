#pragma once

#include <string>
#include <string_view>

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
struct ShellConfig;
} // namespace Viewer
namespace Kelvane::OnScreenKeyboard {
class OnScreenKeyboard;
}

// The viewer's scene as the headset app lays it out, built as data in the running World:
//   "XR Origin" (teleportation provider) with "Main Camera" (at eye height, tagged
//     MainCamera, the desktop fly camera) and "Right Controller" (the ray pointer, its drawn
//     ray, and the menu's toggle on its primary button);
//   "Splat Renderer", inactive until the loader hands a scene over;
//   "Scene Loader": the loader and the catalog, servers and credentials from the
//     configuration, and "File Dialog", the object the file dialog opens at;
//   "VR Menu": a world-space canvas with the menu's controller, its buttons, the URL field,
//     the status label, the catalog's grid and the on-screen keyboard;
//   "Event System".
// Controls reach the subsystems' public operations through the wiring made here and nowhere
// else; scripts and tests find them by these names.
class ViewerScene {
public:
    static constexpr float k_EyeHeight = 1.6f;
    // Where the menu stands before its start-up alignment: as that alignment puts it.
    static constexpr float k_MenuDistance = 2;

    // catalogUrl, when not empty, replaces the configured catalog address (the configured
    // catalog credentials only go with it to the same server). Registers the settings
    // resource "OrvexSettings".
    explicit ViewerScene(const Viewer::ShellConfig& config, std::string_view catalogUrl = {});

    Engine::Camera& MainCamera() const { return *m_camera; }
    Engine::SceneObject& RightController() const { return *m_rightController; }
    Orvex::OrvexRenderer& Renderer() const { return *m_renderer; }
    Viewer::RuntimeSplatLoader& Loader() const { return *m_loader; }
    Viewer::SplatCatalogManager& Catalog() const { return *m_catalog; }
    Viewer::VRMenuController& Menu() const { return *m_menu; }
    Engine::RectTransform& Grid() const { return *m_grid; }
    Kelvane::OnScreenKeyboard::OnScreenKeyboard& Keyboard() const { return *m_keyboard; }
    const std::string& StatusText() const;

    // The first live object of the scene called name, shown or not; none when there is none.
    static Engine::SceneObject* Find(std::string_view name);

    // Turns the camera towards the centre of what the renderer shows.
    void LookAtScene();

private:
    void BuildRig();
    void BuildSplatRenderer();
    void BuildSceneLoader(const Viewer::ShellConfig& config, std::string_view catalogUrl);
    void BuildMenu();
    void BuildMenuButtons(Engine::SceneObject& panel);
    void BuildUrlRow(Engine::SceneObject& panel);
    void BuildCatalogGrid(Engine::SceneObject& panel);
    static void BuildEventSystem();

    Engine::Camera* m_camera = nullptr;
    Engine::SceneObject* m_rightController = nullptr;
    Orvex::OrvexRenderer* m_renderer = nullptr;
    Viewer::RuntimeSplatLoader* m_loader = nullptr;
    Viewer::SplatCatalogManager* m_catalog = nullptr;
    Viewer::VRMenuController* m_menu = nullptr;
    Engine::RectTransform* m_grid = nullptr;
    Engine::Text* m_status = nullptr;
    Kelvane::OnScreenKeyboard::OnScreenKeyboard* m_keyboard = nullptr;
};
