/*
 * Checks how a grid layout derives its column count and places its children. Cell offsets are
 * measured right and down from the container's top-left corner, and applying the layout turns them
 * into child positions whose y axis points up. The first test asks for the numbers alone, the
 * second applies the layout directly, and the third lets a world step do it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Scene/World.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/RectTransform.h"

using namespace Engine;

namespace {
class GridLayoutGroupTest : public ::testing::Test {
protected:
    World world;
    Ref<SceneObject> content = SceneObject::Create("Content");
    RectTransform& rect = RectTransform::Of(*content);
    GridLayoutGroup& grid = *content->AddComponent<GridLayoutGroup>();

    std::vector<Ref<SceneObject>> AddTiles(int count) {
        std::vector<Ref<SceneObject>> tiles;
        for (int i = 0; i < count; ++i)
            tiles.push_back(SceneObject::Create("Tile" + std::to_string(i), &content->GetTransform()));
        return tiles;
    }
};

struct GridCase {
    const char* name;
    Vector2 containerSize;
    GridLayoutGroup::Padding padding;
    Vector2 cellSize;
    Vector2 spacing;
    // Zero lets the width decide the number of columns; a positive value fixes it.
    int constraintCount;
    int expectedColumns;
    Vector2 expectedOffsetOfFifth; // cell 4, top-left corner from the container's
};
} // namespace

TEST_F(GridLayoutGroupTest, ColumnsAndCellOffsets) {
    // Three columns of 100 with two gaps of 10 need 320, so 320 fits three and 319 only two. With
    // padding, 340 - 15 - 5 leaves exactly 320.
    const GridCase cases[] = {
        {"fixed columns ignore the width", {100, 100}, {}, {50, 40}, {10, 5}, 3, 3, {60, 45}},
        {"flexible: as many as fit", {330, 100}, {}, {100, 50}, {10, 10}, 0, 3, {110, 60}},
        {"flexible: spacing after the last column is not needed", {320, 100}, {}, {100, 50}, {10, 10}, 0, 3, {110, 60}},
        {"flexible: one short of a column", {319, 100}, {}, {100, 50}, {10, 10}, 0, 2, {0, 120}},
        {"flexible with padding", {340, 100}, {15, 5, 7, 0}, {100, 50}, {10, 10}, 0, 3, {125, 67}},
        {"flexible never below one column", {20, 100}, {}, {100, 50}, {0, 0}, 0, 1, {0, 200}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        rect.sizeDelta = c.containerSize;
        grid.padding = c.padding;
        grid.cellSize = c.cellSize;
        grid.spacing = c.spacing;
        grid.constraintCount = c.constraintCount;
        EXPECT_EQ(grid.ColumnCount(), c.expectedColumns);
        // Cell 4 of three columns is column 1, row 1: 1 * (100 + 10) = 110 across and 1 * (50 +
        // 10) = 60 down. With two columns it is column 0, row 2, hence (0, 120).
        EXPECT_EQ(grid.CellOffset(4), c.expectedOffsetOfFifth);
    }
}

TEST_F(GridLayoutGroupTest, PlacesChildrenInOrderFromTheTopLeftCorner) {
    rect.sizeDelta = {400, 300};
    rect.pivot = {0.5f, 0.5f};
    grid.cellSize = {100, 80};
    grid.spacing = {20, 10};
    grid.constraintCount = 2;
    std::vector<Ref<SceneObject>> tiles = AddTiles(3);
    // A depth of its own shows that the layout sets x and y only.
    tiles[2]->GetTransform().SetLocalPosition({0, 0, 7});

    grid.ApplyLayout();

    // Top-left corner of the container at (-200, 150); each tile's pivot is its centre.
    const Vector3 expected[] = {{-150, 110, 0}, {-30, 110, 0}, {-150, 20, 7}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->GetTransform().LocalPosition(), expected[i]) << "z is left as it was";
        const RectTransform& cell = *tiles[i]->GetComponent<RectTransform>();
        EXPECT_EQ(cell.sizeDelta, grid.cellSize);
        // Both anchors sit at the container's top-left corner, so the cell's size does not stretch
        // with the container.
        EXPECT_EQ(cell.anchorMin, Vector2(0, 1));
        EXPECT_EQ(cell.anchorMax, Vector2(0, 1));
    }
    // Measured from that anchor: half a cell across is 50, and one row of 80 + 10 plus half a cell
    // of 40 is 130 down.
    EXPECT_EQ(tiles[2]->GetComponent<RectTransform>()->anchoredPosition, Vector2(50, -130));
}

TEST_F(GridLayoutGroupTest, InactiveAndDepartingChildrenTakeNoCell) {
    rect.sizeDelta = {300, 300};
    rect.pivot = {0, 1}; // top-left corner at the origin
    grid.cellSize = {100, 100};
    grid.constraintCount = 3;
    std::vector<Ref<SceneObject>> old = AddTiles(2);
    // Destroy() is deferred, so the tile is still a child when the layout runs and has to be
    // recognised as leaving.
    Object::Destroy(old[0].Get());
    old[1]->SetActive(false);
    // Third in child order, yet it has to land in cell 0, whose centre is at (50, -50).
    Ref<SceneObject> fresh = SceneObject::Create("Fresh", &content->GetTransform());

    world.Step(0.02); // the layout runs in the grid's per-frame step
    EXPECT_EQ(fresh->GetTransform().LocalPosition(), Vector3(50, -50, 0));
    ASSERT_EQ(grid.LaidOutChildren().size(), 1u);
    EXPECT_EQ(grid.LaidOutChildren()[0], &fresh->GetTransform());
}
