#pragma once

#include <array>
#include <optional>
#include <vector>

#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector2.h"
#include "Engine/Math/Vector3.h"

namespace Engine {

class Canvas;
class RectTransform;
class SceneObject;

// Where one shown UI object's layout rectangle lies in the world.
struct UIRect {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    // From the rectangle's own space to world space. That space is in UI units, with its
    // origin at the rectangle's pivot, +x right and +y up.
    Matrix4x4 localToWorld = Matrix4x4::Identity();
    // The rectangle in its own space: its lower-left corner and its size.
    Vector2 min;
    Vector2 size;
    // World corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> corners{};

    Vector3 WorldPoint(Vector2 local) const;
    // Where a ray from origin along direction (any length) meets the rectangle, seen from
    // either side: the distance along the normalised direction and the point in the
    // rectangle's own space. Nothing when it misses or the rectangle has no area.
    struct Hit {
        float distance = 0;
        Vector2 localPoint;
    };
    std::optional<Hit> Raycast(Vector3 origin, Vector3 direction) const;
};

// Resolves layout rectangles under world-space canvases, the way they are drawn.
//
// A canvas's own rectangle (when its object has one) is sizeDelta around its pivot at the
// canvas object's origin, scaled by metresPerUnit. Below it, a rectangle sits in its parent's
// rectangle by its anchors, pivot, anchoredPosition and sizeDelta: the anchors span
// anchorMin..anchorMax of the parent's rectangle, its size is that span plus sizeDelta and its
// pivot lies anchoredPosition from the anchors' point at pivot. The object's transform adds
// its local rotation, scale and the z of its local position (its x and y are the layout's).
// An object without a rectangle is placed by its transform (in UI units) and gives its
// children an empty rectangle at its origin. Grid containers lay out their cells first.
//
// Shown: the object is active in hierarchy, not scheduled for destruction, has a rectangle and
// lies below an enabled root canvas (the canvas object included).
class CanvasLayout {
public:
    // Every shown rectangle: root canvases in the order they were enabled, each in hierarchy
    // order (an object before its children, children in order).
    static std::vector<UIRect> ShownRects();
    // One canvas's shown rectangles, appended to a list the caller keeps.
    static void AppendShownRects(Canvas& canvas, std::vector<UIRect>& out);
    // The object's rectangle; nothing when it is not shown.
    static std::optional<UIRect> WorldRect(SceneObject& object);
};

} // namespace Engine
