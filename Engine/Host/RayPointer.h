#pragma once

#include <optional>

#include "Engine/Core/Ref.h"
#include "Engine/Host/PointerHitTest.h"
#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

// The right controller's pointer: a ray into the scene that highlights the UI control it is
// over, clicks a control pressed and released on it, places an input field's caret where it
// is clicked, and teleports the rig onto the teleportation area it points at. The host aims it
// (the desktop from the camera through the cursor, a headset along the controller) and
// gives it the controller's buttons; the ray is drawn from the pointer's object to what it
// hits.
class RayPointer : public Component {
public:
    static constexpr float kRayWidth = 0.003f;  // metres
    static constexpr float kDotRadius = 0.008f;

    float maxDistance = 30;
    InteractionLayerMask teleportLayers = InteractionLayerMask::Everything();
    bool showRay = true;
    Color rayColor{0.35f, 0.75f, 1.0f, 0.9f};

    // Hit-tests along the world-space ray (its direction of any length) now and moves the
    // highlight to the control under it.
    void Aim(const Ray& ray);
    const Ray& CurrentRay() const { return m_ray; }
    // The nearest target on the ray; none when the ray points at nothing.
    const std::optional<PointerHit>& Hit() const { return m_hit; }
    // Where the ray ends: its hit, or maxDistance along it.
    Vector3 EndPoint() const;
    // The interactable control the ray is over (highlighted); none when it is over none.
    Selectable* HoveredControl() const { return m_hovered.Get(); }

    // The select button (trigger). A press and a release on the same control give a pointer
    // click to the current event system; a release elsewhere clicks nothing.
    void SetSelectPressed(bool pressed);
    bool SelectPressed() const { return m_selectDown; }
    // The teleport button: pressed while the ray is on a teleportation area, the area's
    // provider moves the rig to the hit point.
    void SetTeleportPressed(bool pressed);

    void Update() override;
    void OnDisable() override;

private:
    void SetHovered(Selectable* control);
    void ReleasePressed();

    Ray m_ray{{0, 0, 0}, {0, 0, 1}};
    std::optional<PointerHit> m_hit;
    Ref<Selectable> m_hovered;
    Ref<SceneObject> m_pressedObject;
    Ref<Selectable> m_pressedControl;
    bool m_selectDown = false;
    bool m_teleportDown = false;
};

} // namespace Engine
