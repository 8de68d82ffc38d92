#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Scene/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/UI/GridLayoutGroup.h"
#include "Engine/UI/RectTransform.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A 400 x 200 canvas centred on its object at (1, 2, 3), 0.01 m per unit.
class CanvasLayoutTest : public ::testing::Test {
protected:
    World world;
    Ref<SceneObject> root = SceneObject::Create("Menu");
    Canvas& canvas = *root->AddComponent<Canvas>();
    RectTransform& rootRect = RectTransform::Of(*root);

    CanvasLayoutTest() {
        canvas.metresPerUnit = 0.01f;
        rootRect.sizeDelta = {400, 200};
        root->GetTransform().SetPosition({1, 2, 3});
    }

    RectTransform& AddRect(const std::string& name, Transform& parent) {
        Ref<SceneObject> object = SceneObject::Create(name, &parent);
        return RectTransform::Of(*object);
    }
    RectTransform& AddRect(const std::string& name) { return AddRect(name, root->GetTransform()); }

    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (const UIRect& r : CanvasLayout::ShownRects())
            names.push_back(r.object->Name());
        return names;
    }
};

struct AnchorCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 expectedMin, expectedMax;  // in the canvas's units, from its centre
};

} // namespace

TEST_F(CanvasLayoutTest, AnchorsPivotSizeAndPositionPlaceTheRectangle) {
    // The canvas spans x -200..200 and y -100..100.
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25}, {50, 25}},
        {"offset from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -10}, {100, 50}, {-20, -35}, {80, 15}},
        {"top-left anchor, top-left pivot", {0, 1}, {0, 1}, {0, 1}, {10, -5}, {40, 20}, {-190, 75}, {-150, 95}},
        {"bottom-right anchor, pivot at its own bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {60, 30}, {140, -100}, {200, -70}},
        {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100}, {200, 100}},
        {"stretched, inset by a negative size", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {-190, -80}, {190, 80}},
        {"stretched across the top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {-200, 70}, {200, 100}},
        {"anchors at the left half, pivot left", {0, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {5, 0}, {0, 10}, {-195, -5}, {5, 5}},
    };
    RectTransform& child = AddRect("Child");
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        child.anchorMin = c.anchorMin;
        child.anchorMax = c.anchorMax;
        child.pivot = c.pivot;
        child.anchoredPosition = c.anchoredPosition;
        child.sizeDelta = c.sizeDelta;
        const std::optional<UIRect> r = CanvasLayout::WorldRect(child.GetSceneObject());
        ASSERT_TRUE(r);
        const Vector3 origin{1, 2, 3};
        ExpectNear(r->corners[0], origin + Vector3(c.expectedMin.x, c.expectedMin.y, 0) * 0.01f);
        ExpectNear(r->corners[1], origin + Vector3(c.expectedMin.x, c.expectedMax.y, 0) * 0.01f);
        ExpectNear(r->corners[2], origin + Vector3(c.expectedMax.x, c.expectedMax.y, 0) * 0.01f);
        ExpectNear(r->corners[3], origin + Vector3(c.expectedMax.x, c.expectedMin.y, 0) * 0.01f);
        // The pivot is the origin of the rectangle's own space.
        const Vector2 pivotPoint{c.expectedMin.x + c.pivot.x * (c.expectedMax.x - c.expectedMin.x),
                                 c.expectedMin.y + c.pivot.y * (c.expectedMax.y - c.expectedMin.y)};
        ExpectNear(r->WorldPoint({0, 0}), origin + Vector3(pivotPoint.x, pivotPoint.y, 0) * 0.01f);
    }
}

TEST_F(CanvasLayoutTest, CanvasPoseAndChildTransformsCarryTheRectangles) {
    // Turned to face -x; the canvas's pivot at its bottom-left corner.
    root->GetTransform().SetEulerAngles({0, 90, 0});
    rootRect.pivot = {0, 0};
    RectTransform& panel = AddRect("Panel");
    panel.anchorMin = panel.anchorMax = {0, 0};
    panel.pivot = {0, 0};
    panel.sizeDelta = {100, 100};
    // A child scaled by half, rotated 90 degrees about z, pushed 7 units along the canvas's forward.
    RectTransform& inner = AddRect("Inner", panel.GetTransform());
    inner.anchorMin = inner.anchorMax = {0, 0};
    inner.pivot = {0, 0};
    inner.sizeDelta = {20, 10};
    inner.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    inner.GetTransform().SetLocalRotation(Quaternion::Euler({0, 0, 90}));
    inner.GetTransform().SetLocalPosition({999, 999, 7});  // x and y belong to the layout

    const std::optional<UIRect> r = CanvasLayout::WorldRect(inner.GetSceneObject());
    ASSERT_TRUE(r);
    // The canvas's right is world -z after the turn, its up stays +y, its forward is +x.
    auto world = [](float x, float y, float z) { return Vector3(1 + z * 0.01f, 2 + y * 0.01f, 3 - x * 0.01f); };
    ExpectNear(r->corners[0], world(0, 0, 7));
    // Local +x of the inner rectangle turned onto the canvas's +y, at half scale.
    ExpectNear(r->corners[3], world(0, 10, 7));
    ExpectNear(r->corners[1], world(-5, 0, 7));
    EXPECT_EQ(r->size, Vector2(20, 10));
}

TEST_F(CanvasLayoutTest, ObjectsWithoutRectanglesPlaceTheirChildrenByTheirTransform) {
    Ref<SceneObject> group = SceneObject::Create("Group", &root->GetTransform());
    group->GetTransform().SetLocalPosition({50, 20, 0});
    RectTransform& child = AddRect("Child", group->GetTransform());
    child.sizeDelta = {10, 10};
    child.anchoredPosition = {5, 0};
    const std::optional<UIRect> r = CanvasLayout::WorldRect(child.GetSceneObject());
    ASSERT_TRUE(r);
    ExpectNear(r->corners[0], Vector3(1, 2, 3) + Vector3(50, 15, 0) * 0.01f);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Menu", "Child"}));
}

TEST_F(CanvasLayoutTest, GridCellsAreLaidOutBeforeTheirRectanglesAreRead) {
    // A 300-wide container at the canvas's top-left, cells of 80 x 40 with 10 of spacing.
    RectTransform& content = AddRect("Content");
    content.anchorMin = content.anchorMax = {0, 1};
    content.pivot = {0, 1};
    content.sizeDelta = {300, 200};
    GridLayoutGroup& grid = *content.GetSceneObject().AddComponent<GridLayoutGroup>();
    grid.cellSize = {80, 40};
    grid.spacing = {10, 10};
    grid.padding.left = 5;
    grid.padding.top = 3;
    std::vector<RectTransform*> tiles;
    for (int i = 0; i < 5; ++i)
        tiles.push_back(&AddRect("Tile" + std::to_string(i), content.GetTransform()));
    tiles[1]->GetSceneObject().SetActive(false);  // takes no cell

    // No per-frame step ran: reading the rectangles lays the cells out.
    const std::vector<UIRect> rects = CanvasLayout::ShownRects();
    ASSERT_EQ(rects.size(), 6u);  // canvas, content, four shown tiles
    const int expectedCell[] = {0, -1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::optional<UIRect> r = CanvasLayout::WorldRect(tiles[size_t(i)]->GetSceneObject());
        if (expectedCell[i] < 0) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        const Vector2 offset = grid.CellOffset(expectedCell[i]);
        // The container's top-left corner is the canvas's: (-200, 100).
        const Vector3 topLeft = Vector3(1, 2, 3) + Vector3(-200 + offset.x, 100 - offset.y, 0) * 0.01f;
        ExpectNear(r->corners[1], topLeft);
        ExpectNear(r->corners[3], topLeft + Vector3(80, -40, 0) * 0.01f);
    }
    // Three columns fit in 300: the fourth shown tile starts the second row.
    EXPECT_EQ(grid.CellOffset(3), Vector2(5, 53));
}

TEST_F(CanvasLayoutTest, OnlyShownObjectsUnderEnabledCanvasesInHierarchyOrder) {
    RectTransform& a = AddRect("A");
    AddRect("A1", a.GetTransform());
    RectTransform& hidden = AddRect("Hidden");
    AddRect("UnderHidden", hidden.GetTransform());
    AddRect("B");
    RectTransform& doomed = AddRect("Doomed");
    Ref<SceneObject> outside = SceneObject::Create("Outside");
    RectTransform::Of(*outside);

    hidden.GetSceneObject().SetActive(false);
    Object::Destroy(&doomed.GetSceneObject());  // at the end of the frame; not drawn meanwhile
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Menu", "A", "A1", "B"}));
    EXPECT_FALSE(CanvasLayout::WorldRect(hidden.GetSceneObject()));
    EXPECT_FALSE(CanvasLayout::WorldRect(*outside));

    // A second root canvas follows the first; a canvas nested in the menu is part of it.
    Ref<SceneObject> other = SceneObject::Create("Other");
    other->AddComponent<Canvas>();
    RectTransform::Of(*other);
    a.GetSceneObject().AddComponent<Canvas>();
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Menu", "A", "A1", "B", "Other"}));

    // With the menu's canvas off, the nested one is a root of its own, enabled after Other.
    canvas.SetEnabled(false);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Other", "A", "A1"}));
    other->SetActive(false);
    root->SetActive(false);
    EXPECT_TRUE(ShownNames().empty());
}

TEST_F(CanvasLayoutTest, RaycastFindsThePointInsideTheRectangle) {
    RectTransform& button = AddRect("Button");
    button.sizeDelta = {100, 40};
    const UIRect r = *CanvasLayout::WorldRect(button.GetSceneObject());
    struct RayCase {
        const char* name;
        Vector3 origin, direction;
        bool hits;
        float distance;
        Vector2 localPoint;
    };
    const RayCase cases[] = {
        {"straight on from behind", {1.2f, 2.1f, 1}, {0, 0, 1}, true, 2, {20, 10}},
        {"from the front side too", {1, 2, 5}, {0, 0, -4}, true, 2, {0, 0}},
        {"slanted", {1, 2, 2}, {0.3f, 0, 1}, true, std::sqrt(1.09f), {30, 0}},
        {"past the right edge", {1.51f, 2, 1}, {0, 0, 1}, false, 0, {}},
        {"pointing away", {1, 2, 1}, {0, 0, -1}, false, 0, {}},
        {"parallel to it", {1, 2, 1}, {1, 0, 0}, false, 0, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UIRect::Hit> hit = r.Raycast(c.origin, c.direction);
        ASSERT_EQ(hit.has_value(), c.hits);
        if (!hit)
            continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit->localPoint.x, c.localPoint.x, 1e-3f);
        EXPECT_NEAR(hit->localPoint.y, c.localPoint.y, 1e-3f);
    }
}
