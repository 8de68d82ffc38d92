/*
 * Turns anchors, pivots and transforms into world-space rectangles by composing one frame per
 * object, starting from the canvas and going down. Listing a whole canvas carries each frame into
 * the children, while looking up a single object recurses up to its root canvas and composes on
 * the way back. Both paths run a parent's grids before reading its children, because grids rewrite
 * the values that place them. Ray tests then work on the stored world corners alone.
 */
#include "Engine/UI/CanvasLayout.h"

#include <cmath>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {

namespace {

// An object's frame while walking down: its space to world, and the rectangle its children
// anchor to (empty at the origin for an object without one).
struct Frame {
    Matrix4x4 toWorld;
    Vector2 min;
    Vector2 size;
};

bool Shown(const SceneObject& object) { return object.ActiveInHierarchy() && !object.IsDestroyScheduled(); }

RectTransform* RectOf(const SceneObject& object) { return object.GetComponent<RectTransform>(); }

Frame CanvasFrame(Canvas& canvas) {
    const Transform& t = canvas.GetTransform();
    const float unit = canvas.metresPerUnit;
    // The unit scale stands on the right, so it applies first: UI units become metres, then the
    // object's own transform acts on them.
    Frame frame{t.LocalToWorldMatrix() * Matrix4x4::Scale({unit, unit, unit}), {}, {}};
    if (const RectTransform* rect = RectOf(canvas.GetSceneObject())) {
        frame.size = rect->sizeDelta;
        // The pivot is the origin, so the lower-left corner is negative: a 200x100 rectangle with
        // pivot (0.5, 0.5) starts at (-100, -50).
        frame.min = {-rect->pivot.x * rect->sizeDelta.x, -rect->pivot.y * rect->sizeDelta.y};
    }
    return frame;
}

Frame ChildFrame(const Frame& parent, const Transform& child) {
    const Vector3 local = child.LocalPosition();
    const RectTransform* rect = RectOf(child.GetSceneObject());
    if (!rect)
        return {parent.toWorld * child.LocalMatrix(), {}, {}};
    // Example: in a parent with min (-100, -50) and size 200x100, anchors (0, 0) to (1, 1) give
    // from (-100, -50) and to (100, 50). A sizeDelta of (-20, -10) makes the size 180x90, and with
    // a centred pivot and no anchoredPosition the pivot lands at (0, 0) and the child's own min is
    // (-90, -45).
    const Vector2 from{parent.min.x + rect->anchorMin.x * parent.size.x, parent.min.y + rect->anchorMin.y * parent.size.y};
    const Vector2 to{parent.min.x + rect->anchorMax.x * parent.size.x, parent.min.y + rect->anchorMax.y * parent.size.y};
    const Vector2 size = (to - from) + rect->sizeDelta;
    const Vector2 pivot{from.x + (to.x - from.x) * rect->pivot.x + rect->anchoredPosition.x,
                        from.y + (to.y - from.y) * rect->pivot.y + rect->anchoredPosition.y};
    const Matrix4x4 place = Matrix4x4::TRS({pivot.x, pivot.y, local.z}, child.LocalRotation(), child.LocalScale());
    return {parent.toWorld * place, {-rect->pivot.x * size.x, -rect->pivot.y * size.y}, size};
}

UIRect MakeRect(SceneObject& object, RectTransform& rect, Canvas& canvas, const Frame& frame) {
    UIRect r;
    r.object = &object;
    r.rect = &rect;
    r.canvas = &canvas;
    r.localToWorld = frame.toWorld;
    r.min = frame.min;
    r.size = frame.size;
    const Vector2 max = frame.min + frame.size;
    r.corners = {r.WorldPoint(frame.min), r.WorldPoint({frame.min.x, max.y}), r.WorldPoint(max),
                 r.WorldPoint({max.x, frame.min.y})};
    return r;
}

void LayOutGrids(SceneObject& object) {
    for (Component* c : object.Components())
        if (auto* grid = dynamic_cast<GridLayoutGroup*>(c); grid && !c->IsDestroyed() && c->IsActiveAndEnabled())
            grid->ApplyLayout();
}

void Append(SceneObject& object, Canvas& canvas, const Frame& frame, std::vector<UIRect>& out) {
    if (RectTransform* rect = RectOf(object))
        out.push_back(MakeRect(object, *rect, canvas, frame));
    // Must come before the loop: ChildFrame reads the anchors, size and anchoredPosition that a
    // grid writes to its children.
    LayOutGrids(object);
    for (Transform* child : object.GetTransform().Children())
        if (Shown(child->GetSceneObject()))
            Append(child->GetSceneObject(), canvas, ChildFrame(frame, *child), out);
}

// The outermost enabled canvas at or above the object.
Canvas* RootCanvasOf(SceneObject& object) {
    // The walk doesn't stop at the first match. Each canvas found higher up overwrites the last,
    // which leaves the outermost one.
    Canvas* root = nullptr;
    for (Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (Component* c : t->GetSceneObject().Components())
            if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && !c->IsDestroyed() && c->IsActiveAndEnabled())
                root = canvas;
    return root;
}

// The canvas must be at or above the object, since the recursion ends only there and otherwise
// would run past the top of the hierarchy. Outer grids run first, so each parent's frame is
// settled before its children are measured.
Frame FrameOf(SceneObject& object, Canvas& canvas) {
    if (&object == &canvas.GetSceneObject())
        return CanvasFrame(canvas);
    SceneObject& parent = object.GetTransform().Parent()->GetSceneObject();
    const Frame above = FrameOf(parent, canvas);
    LayOutGrids(parent);
    return ChildFrame(above, object.GetTransform());
}

} // namespace

Vector3 UIRect::WorldPoint(Vector2 local) const { return localToWorld.MultiplyPoint3x4({local.x, local.y, 0}); }

std::optional<UIRect::Hit> UIRect::Raycast(Vector3 origin, Vector3 direction) const {
    const Vector3 dir = direction.Normalized();
    const Vector3 corner = corners[0];
    const Vector3 u = corners[3] - corners[0];  // along +x of the rectangle
    const Vector3 v = corners[1] - corners[0];  // along +y
    const Vector3 normal = Vector3::Cross(u, v);
    const float facing = Vector3::Dot(normal, dir);
    // The tolerance grows with the normal's length, so the parallel test depends on the ray's
    // angle and not on the rectangle's size. A zero normal needs its own check because 0 < 0 is
    // false.
    if (normal.SqrMagnitude() == 0 || std::abs(facing) < 1e-12f * normal.Magnitude())
        return std::nullopt;
    // From behind, numerator and divisor both change sign, so either face gives a positive
    // distance. A negative one means the plane lies behind the origin.
    const float distance = Vector3::Dot(normal, corner - origin) / facing;
    if (distance < 0)
        return std::nullopt;
    const Vector3 offset = origin + dir * distance - corner;
    // The rectangle's axes may be skewed by non-uniform parents: solve in the plane's basis.
    const float uu = Vector3::Dot(u, u), uv = Vector3::Dot(u, v), vv = Vector3::Dot(v, v);
    const float ou = Vector3::Dot(offset, u), ov = Vector3::Dot(offset, v);
    // Solves offset = s*u + t*v. With u = (2, 0, 0), v = (0, 1, 0) and offset (1, 0.25, 0), det is
    // 4, s is 2 * 1 / 4 = 0.5 and t is 0.25 * 4 / 4 = 0.25. Both lie within 0 to 1, so it's a hit.
    const float det = uu * vv - uv * uv;
    const float s = (ou * vv - ov * uv) / det;
    const float t = (ov * uu - ou * uv) / det;
    if (s < 0 || s > 1 || t < 0 || t > 1)
        return std::nullopt;
    return Hit{distance, {min.x + s * size.x, min.y + t * size.y}};
}

std::vector<UIRect> CanvasLayout::ShownRects() {
    std::vector<UIRect> rects;
    for (Canvas* canvas : Canvas::RootCanvases())
        AppendShownRects(*canvas, rects);
    return rects;
}

void CanvasLayout::AppendShownRects(Canvas& canvas, std::vector<UIRect>& out) {
    SceneObject& root = canvas.GetSceneObject();
    if (canvas.IsActiveAndEnabled() && Shown(root))
        Append(root, canvas, CanvasFrame(canvas), out);
}

std::optional<UIRect> CanvasLayout::WorldRect(SceneObject& object) {
    RectTransform* rect = RectOf(object);
    Canvas* canvas = RootCanvasOf(object);
    if (!rect || !canvas)
        return std::nullopt;
    // Tests every level up to the canvas, matching Append, which drops a whole branch at the first
    // object that isn't shown.
    for (Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (!Shown(t->GetSceneObject()))
            return std::nullopt;
        if (t == &canvas->GetTransform())
            break;
    }
    return MakeRect(object, *rect, *canvas, FrameOf(object, *canvas));
}

} // namespace Engine
