/*
 * Places children by measuring cells right and down from the container's top-left corner, and
 * writes each result both as anchored rectangle values and as a local position. The column count
 * is worked out again for each cell from the current fields, so changes take effect at the next
 * layout run.
 */
#include "Engine/UI/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"

namespace Engine {

int GridLayoutGroup::ColumnCount() const {
    if (constraintCount > 0)
        return constraintCount;
    const RectTransform* rect = GetSceneObject().GetComponent<RectTransform>();
    if (!rect)
        return 1;
    const float width = rect->sizeDelta.x - padding.left - padding.right;
    const float step = cellSize.x + spacing.x;
    if (step <= 0)
        return 1;
    // n columns have only n - 1 gaps, so one spacing is added to the width before dividing. Width
    // 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns, where 320 / 110 would give
    // 2.
    const int fit = static_cast<int>(std::floor((width + spacing.x) / step));
    return std::max(1, fit);
}

Vector2 GridLayoutGroup::CellOffset(int index) const {
    const int columns = ColumnCount();
    const int column = index % columns;
    const int row = index / columns;
    return {padding.left + float(column) * (cellSize.x + spacing.x),
            padding.top + float(row) * (cellSize.y + spacing.y)};
}

namespace {
bool TakesACell(const Transform& child) {
    const SceneObject& object = child.GetSceneObject();
    return object.ActiveInHierarchy() && !object.IsDestroyScheduled();
}
} // namespace

std::vector<Transform*> GridLayoutGroup::LaidOutChildren() const {
    std::vector<Transform*> result;
    for (Transform* child : GetTransform().Children())
        if (TakesACell(*child))
            result.push_back(child);
    return result;
}

void GridLayoutGroup::ApplyLayout() {
    // The container's top-left corner in its own local space: its origin is its pivot.
    Vector2 size{0, 0};
    // Without a rectangle the size is zero, so the corner falls on the container's origin whatever
    // the pivot.
    Vector2 pivot{0.5f, 0.5f};
    if (const RectTransform* rect = GetSceneObject().GetComponent<RectTransform>()) {
        size = rect->sizeDelta;
        pivot = rect->pivot;
    }
    const Vector2 topLeft{-pivot.x * size.x, (1 - pivot.y) * size.y};

    // Walked in place rather than through LaidOutChildren: the UI lays grids out every frame.
    int index = 0;
    for (Transform* child : GetTransform().Children()) {
        if (!TakesACell(*child))
            continue;
        RectTransform& cell = RectTransform::Of(child->GetSceneObject());
        // The index advances only for children that take a cell, so skipped ones leave no gap.
        const Vector2 offset = CellOffset(index++);
        // The child's pivot sits inside its cell where its own pivot says.
        const Vector2 fromCorner{offset.x + cell.pivot.x * cellSize.x,
                                 offset.y + (1 - cell.pivot.y) * cellSize.y};
        // Equal anchors span nothing, which makes sizeDelta the cell's full size.
        cell.anchorMin = {0, 1};
        cell.anchorMax = {0, 1};
        cell.sizeDelta = cellSize;
        // Offsets count downwards but anchoredPosition counts upwards, hence the sign change.
        cell.anchoredPosition = {fromCorner.x, -fromCorner.y};
        const float z = child->LocalPosition().z;
        child->SetLocalPosition({topLeft.x + fromCorner.x, topLeft.y - fromCorner.y, z});
    }
}

} // namespace Engine
