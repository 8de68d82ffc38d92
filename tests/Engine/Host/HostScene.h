#pragma once

#include <string>

#include "Engine/Host/DesktopHost.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/XR/TeleportationProvider.h"

// A rig as the viewer lays it out, seen through a 1280 x 720 view: the camera at eye height
// looking along +z, the right controller's pointer, and a menu 2 m ahead (800 x 400 UI units
// of 2 mm) with two buttons, "A" left of centre and "B" right of it.
class HostScene {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr float kFrame = 1.0f / 60.0f;

    Engine::World world;
    Engine::Ref<Engine::SceneObject> events = Engine::SceneObject::Create("Event System");
    Engine::Ref<Engine::SceneObject> rig = Engine::SceneObject::Create("XR Origin");
    Engine::Camera& camera = AddCamera();
    Engine::RayPointer& pointer =
        *Engine::SceneObject::Create("Right Controller", &rig->GetTransform())->AddComponent<Engine::RayPointer>();
    Engine::Ref<Engine::SceneObject> menu = Engine::SceneObject::Create("VR Menu");
    Engine::Button& a = AddButton("A", {-200, 0});
    Engine::Button& b = AddButton("B", {200, 0});
    Engine::DesktopHost host{kWidth, kHeight};
    int clicksA = 0, clicksB = 0;

    HostScene() {
        events->AddComponent<Engine::EventSystem>();
        rig->AddComponent<Engine::TeleportationProvider>();
        menu->AddComponent<Engine::Canvas>()->metresPerUnit = 0.002f;
        Engine::RectTransform::Of(*menu).sizeDelta = {800, 400};
        menu->GetTransform().SetPosition({0, 1.6f, 2});
        a.OnClick().AddListener([this] { ++clicksA; });
        b.OnClick().AddListener([this] { ++clicksB; });
        world.Step(kFrame);
    }

    Engine::Camera& AddCamera() {
        Engine::Ref<Engine::SceneObject> head = Engine::SceneObject::Create("Main Camera", &rig->GetTransform());
        head->SetTag("MainCamera");
        head->GetTransform().SetLocalPosition({0, 1.6f, 0});
        return *head->AddComponent<Engine::Camera>();
    }

    // A 200 x 100 button at a place in the menu.
    Engine::Button& AddButton(const std::string& name, Engine::Vector2 position, Engine::Transform* parent = nullptr) {
        Engine::Ref<Engine::SceneObject> object = Engine::SceneObject::Create(name, parent ? parent : &menu->GetTransform());
        Engine::RectTransform& rect = Engine::RectTransform::Of(*object);
        rect.anchoredPosition = position;
        rect.sizeDelta = {200, 100};
        return *object->AddComponent<Engine::Button>();
    }

    // Where a point of a shown object's rectangle shows in the window; (0.5, 0.5) is its
    // centre, (0, 0) its lower-left corner.
    Engine::Vector2 WindowPointOf(Engine::SceneObject& object, Engine::Vector2 at = {0.5f, 0.5f}) {
        const std::optional<Engine::UIRect> rect = Engine::CanvasLayout::WorldRect(object);
        if (!rect)
            throw std::logic_error(object.Name() + " is not shown");
        const Engine::Vector3 world =
            rect->WorldPoint({rect->min.x + rect->size.x * at.x, rect->min.y + rect->size.y * at.y});
        return host.WindowPointOf(world).value();
    }

    void MoveCursor(Engine::Vector2 point) { host.OnCursor(point.x, point.y); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Step(kFrame);
    }
};
