#include "Engine/Host/RayPointer.h"

#include "Engine/Rendering/UI/CanvasBatcher.h"
#include "Engine/Rendering/UI/UIOverlay.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/PointerEvents.h"
#include "Engine/XR/TeleportationArea.h"

namespace Engine {

namespace {
template <typename T>
T* EnabledOn(SceneObject& object) {
    for (Component* c : object.Components())
        if (auto* t = dynamic_cast<T*>(c); t && c->IsActiveAndEnabled())
            return t;
    return nullptr;
}

// The control a UI object belongs to: the nearest object at or above it that takes clicks
// or selection (a button for its label), else the object itself. A press and a release
// click only when they land on the same control.
SceneObject* ControlObject(SceneObject& object) {
    for (Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        SceneObject& o = t->GetSceneObject();
        if (EnabledOn<IPointerClickHandler>(o) || EnabledOn<Selectable>(o))
            return &o;
    }
    return &object;
}

// The interactable selectable at or above the object: what shows highlighted and pressed.
Selectable* InteractableAbove(SceneObject& object) {
    for (Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (Component* c : t->GetSceneObject().Components())
            if (auto* s = dynamic_cast<Selectable*>(c); s && s->IsInteractable())
                return s;
    return nullptr;
}
} // namespace

void RayPointer::Aim(const Ray& ray) {
    // Distances, the hit point and the ray's end are measured along a unit direction.
    m_ray = {ray.origin, ray.direction.Normalized()};
    m_hit = IsActiveAndEnabled() ? PointerRaycast(m_ray, maxDistance, teleportLayers) : std::nullopt;
    SetHovered(m_hit && m_hit->IsUI() ? InteractableAbove(*m_hit->object) : nullptr);
    if (Selectable* pressed = m_pressedControl.Get())
        pressed->SetPointerInside(pressed == m_hovered.Get());
}

Vector3 RayPointer::EndPoint() const {
    return m_hit ? m_hit->point : m_ray.origin + m_ray.direction * maxDistance;
}

void RayPointer::SetHovered(Selectable* control) {
    if (m_hovered.Get() == control)
        return;
    if (Selectable* old = m_hovered.Get())
        old->SetPointerInside(false);
    m_hovered = control;
    if (control)
        control->SetPointerInside(true);
}

void RayPointer::SetSelectPressed(bool pressed) {
    if (pressed == m_selectDown)
        return;
    m_selectDown = pressed;
    if (pressed) {
        if (!m_hit || !m_hit->IsUI())
            return;
        m_pressedObject = m_hit->object;
        m_pressedControl = InteractableAbove(*m_hit->object);
        if (Selectable* control = m_pressedControl.Get())
            control->SetPointerDown(true);
        return;
    }
    SceneObject* pressedObject = m_pressedObject.Get();
    const bool sameControl = pressedObject && pressedObject->ActiveInHierarchy() && m_hit && m_hit->IsUI() &&
                             ControlObject(*m_hit->object) == ControlObject(*pressedObject);
    // The click runs handlers that may move or destroy what was hit; keep what the caret needs.
    const Vector3 point = sameControl ? m_hit->point : Vector3{};
    const Ref<SceneObject> hitObject = sameControl ? m_hit->object : nullptr;
    ReleasePressed();
    EventSystem* events = EventSystem::Current();
    if (!sameControl || !events)
        return;
    events->PointerClick(*pressedObject);
    if (!hitObject)
        return;
    // A click on an input field puts its caret where the ray met its text.
    for (Transform* t = &hitObject->GetTransform(); t; t = t->Parent())
        if (auto* field = t->GetSceneObject().GetComponent<InputField>()) {
            if (field->IsInteractable())
                if (const std::optional<UIRect> rect = CanvasLayout::WorldRect(field->GetSceneObject())) {
                    const Vector3 local = rect->localToWorld.Inverse().MultiplyPoint3x4(point);
                    field->SetCaretPosition(CanvasBatcher::CaretIndexAt(*field, *rect, {local.x, local.y}));
                }
            break;
        }
}

void RayPointer::SetTeleportPressed(bool pressed) {
    if (pressed == m_teleportDown)
        return;
    m_teleportDown = pressed;
    if (pressed && m_hit && m_hit->teleportArea)
        m_hit->teleportArea->RequestTeleport(m_hit->colliderHit);
}

void RayPointer::Update() {
    if (!showRay)
        return;
    // Thin enough not to hide what it points at; the dot marks the hit.
    const Vector3 from = GetTransform().Position();
    UIOverlay::AddLine(from, EndPoint(), kRayWidth, rayColor);
    if (m_hit)
        UIOverlay::AddDot(m_hit->point, kDotRadius, rayColor);
}

void RayPointer::ReleasePressed() {
    if (Selectable* control = m_pressedControl.Get())
        control->SetPointerDown(false);
    m_pressedControl = nullptr;
    m_pressedObject = nullptr;
}

void RayPointer::OnDisable() {
    SetHovered(nullptr);
    ReleasePressed();
    m_selectDown = m_teleportDown = false;
    m_hit.reset();
}

} // namespace Engine
