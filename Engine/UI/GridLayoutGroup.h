#pragma once

#include <vector>

#include "Engine/Math/Vector2.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Transform;

// A grid container: lays its children out in cells of one size, in child order, left to
// right and then top to bottom from the top-left corner of its own layout rectangle.
// Children inactive in hierarchy or scheduled for destruction take no cell. The layout runs
// in every per-frame step and whenever ApplyLayout is called.
class GridLayoutGroup : public Component {
public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    Padding padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    // Number of columns; 0 fits as many as the container's width allows (at least one).
    int constraintCount = 0;

    // Columns used for the container's current size.
    int ColumnCount() const;
    // Offset of cell index's top-left corner from the container's top-left corner, x to the
    // right and y downwards.
    Vector2 CellOffset(int index) const;
    // The children that take a cell, in order.
    std::vector<Transform*> LaidOutChildren() const;

    // Gives every laid-out child its cell: anchored at the container's top-left corner,
    // sized cellSize, and its local position set to match.
    void ApplyLayout();

    void Update() override { ApplyLayout(); }
};

} // namespace Engine
