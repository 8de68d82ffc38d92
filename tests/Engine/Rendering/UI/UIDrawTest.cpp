#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/UI/FontFace.h"
#include "Engine/Rendering/UI/UIOverlay.h"
#include "Engine/Rendering/UI/UIRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/Time/Time.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Engine/Log/Log.h"
#include "Support/TestFolder.h"

using namespace Engine;

namespace {

struct Pixel {
    int r = 0, g = 0, b = 0;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p) { return out << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

bool Near(Pixel a, Pixel b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Pixel Of(Color c) { return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))}; }

// Pixels whose colour differs from the background, as a box in canvas units.
struct Box {
    int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    int count = 0;
    bool Empty() const { return count == 0; }
    float CentreX() const { return 0.5f * float(minX + maxX); }
    float CentreY() const { return 0.5f * float(minY + maxY); }
};

// A camera at the origin looking along +z into a 200 x 150 target cleared to black, and a
// 200 x 150 canvas 2 m ahead sized so that one UI unit is one pixel: canvas point (x, y)
// is pixel column 100 + x, row 75 - y.
class UIDrawTest : public ::testing::Test {
protected:
    static constexpr int k_width = 200, k_height = 150;

    UIDrawTest() {
        target = RenderTexture(k_width, k_height, "ui target");
        Ref<SceneObject> eye = SceneObject::Create("camera");
        camera = eye->AddComponent<Camera>().Get();
        camera->TargetTexture = target;
        camera->FieldOfView = 60;
        camera->BackgroundColor = Color(0, 0, 0, 1);
        canvasObject = MakeCanvas("canvas", 2);
        canvas = canvasObject->GetComponent<Canvas>();
        canvasObject->AddComponent<EventSystem>();
    }
    ~UIDrawTest() override {
        UIOverlay::Clear();
        target.Dispose();
    }

    Ref<SceneObject> MakeCanvas(const std::string& name, float distance) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->GetTransform().SetPosition({0, 0, distance});
        Canvas& c = *object->AddComponent<Canvas>();
        // Pixels per metre at this depth: 150 / (2 * distance * tan 30).
        c.metresPerUnit = 2 * distance * std::tan(30.0f * 3.14159265f / 180) / float(k_height);
        RectTransform::Of(*object).sizeDelta = {float(k_width), float(k_height)};
        return object;
    }

    // A rectangle centred at `centre` of its parent's rectangle centre.
    RectTransform& AddRect(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name, parent ? parent : &canvasObject->GetTransform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchoredPosition = centre;
        rect.sizeDelta = size;
        return rect;
    }
    Image& AddPanel(const std::string& name, Vector2 centre, Vector2 size, Color color, Transform* parent = nullptr) {
        Image& image = *AddRect(name, centre, size, parent).GetSceneObject().AddComponent<Image>();
        image.color = color;
        return image;
    }

    void Draw() {
        CameraRenderLoop::Render(*camera);
        pixels = target.ReadPixels();
    }
    // The pixel at canvas point (x, y).
    Pixel At(int x, int y) const {
        const size_t i = (size_t(k_height / 2 - y) * k_width + size_t(k_width / 2 + x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Where pixels pass the test, in canvas units (pixel centres).
    template <typename Test>
    Box Where(Test test) const {
        Box box;
        for (int row = 0; row < k_height; ++row)
            for (int col = 0; col < k_width; ++col) {
                const size_t i = (size_t(row) * k_width + size_t(col)) * 4;
                if (!test(Pixel{pixels[i], pixels[i + 1], pixels[i + 2]}))
                    continue;
                const int x = col - k_width / 2, y = k_height / 2 - row;
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
                ++box.count;
            }
        return box;
    }
    Box Ink() const {
        return Where([](Pixel p) { return p.r + p.g + p.b > 24; });
    }
    // Some ink, all of it on the pixels of a rectangle centred on the canvas.
    static void ExpectInkWithin(const Box& ink, int width, int height) {
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.minX, -width / 2);
        EXPECT_LE(ink.maxX, width / 2 - 1);
        EXPECT_GE(ink.minY, -height / 2 + 1);
        EXPECT_LE(ink.maxY, height / 2);
    }

    World world;
    RenderTexture target;
    Camera* camera = nullptr;
    Ref<SceneObject> canvasObject;
    Canvas* canvas = nullptr;
    std::vector<uint8_t> pixels;
};

} // namespace

TEST_F(UIDrawTest, AButtonShowsTheColourOfItsState) {
    Button& button = *AddRect("button", {0, 0}, {60, 30}).GetSceneObject().AddComponent<Button>();
    ColorBlock colors;
    colors.normalColor = {0.8f, 0.2f, 0.2f, 1};
    colors.highlightedColor = {0.2f, 0.8f, 0.2f, 1};
    colors.pressedColor = {0.2f, 0.2f, 0.8f, 1};
    colors.selectedColor = {0.8f, 0.8f, 0.2f, 1};
    colors.disabledColor = {0.4f, 0.4f, 0.4f, 1};
    colors.fadeDuration = 0;
    button.SetColors(colors);
    EventSystem& events = *EventSystem::Current();

    struct Case {
        const char* name;
        bool interactable, inside, down, selected;
        Color expected;
    };
    const Case cases[] = {
        {"normal", true, false, false, false, colors.normalColor},
        {"highlighted", true, true, false, false, colors.highlightedColor},
        {"pressed", true, true, true, false, colors.pressedColor},
        {"selected", true, false, false, true, colors.selectedColor},
        {"disabled", false, true, false, false, colors.disabledColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.SetInteractable(c.interactable);
        button.SetPointerInside(c.inside);
        button.SetPointerDown(c.down);
        events.SetSelectedGameObject(c.selected ? &button.GetSceneObject() : nullptr);
        Draw();
        EXPECT_TRUE(Near(At(0, 0), Of(c.expected))) << At(0, 0);
        EXPECT_TRUE(Near(At(28, 13), Of(c.expected))) << "the whole rectangle";
        EXPECT_EQ(At(32, 0), Pixel{}) << "nothing beyond it";
    }

    // With a fade, half the duration after the pointer arrives it shows halfway.
    events.SetSelectedGameObject(nullptr);
    button.SetInteractable(true);
    button.SetPointerInside(false);
    colors.fadeDuration = 0.5f;
    button.SetColors(colors);
    Draw();
    world.Step(1);  // settled on the normal colour
    Draw();
    button.SetPointerInside(true);
    Draw();
    EXPECT_TRUE(Near(At(0, 0), Of(colors.normalColor))) << "the fade starts from the shown colour";
    world.Step(0.25);
    Draw();
    EXPECT_TRUE(Near(At(0, 0), Of({0.5f, 0.5f, 0.2f, 1}))) << At(0, 0);
    world.Step(0.25);
    Draw();
    EXPECT_TRUE(Near(At(0, 0), Of(colors.highlightedColor))) << At(0, 0);
}

TEST_F(UIDrawTest, ALabelsInkLiesInsideItsRectangleWhereItsAlignmentPutsIt) {
    // A 120 x 60 rectangle centred on the canvas: x -60..60, y -30..30.
    Text& label = *AddRect("label", {0, 0}, {120, 60}).GetSceneObject().AddComponent<Text>();
    label.SetText("Hi");
    label.SetFontSize(20);
    label.SetColor(Color::White());
    const TextAlignment alignments[] = {
        TextAlignment::TopLeft, TextAlignment::Top,    TextAlignment::TopRight,
        TextAlignment::Left,    TextAlignment::Center, TextAlignment::Right,
        TextAlignment::BottomLeft, TextAlignment::Bottom, TextAlignment::BottomRight,
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        label.SetAlignment(alignments[i]);
        Draw();
        const Box ink = Ink();
        ExpectInkWithin(ink, 120, 60);
        // The ink's centre in the third of the rectangle the alignment names.
        const int column = i % 3, row = i / 3;
        EXPECT_GE(ink.CentreX(), -60 + 40 * column);
        EXPECT_LE(ink.CentreX(), -20 + 40 * column);
        EXPECT_LE(ink.CentreY(), 30 - 20 * row);
        EXPECT_GE(ink.CentreY(), 10 - 20 * row);
    }
}

TEST_F(UIDrawTest, LongTextWrapsAndIsClippedToItsRectangle) {
    Text& label = *AddRect("label", {0, 0}, {60, 30}).GetSceneObject().AddComponent<Text>();
    label.SetText("wrap wrap wrap wrap wrap wrap wrap wrap");
    label.SetFontSize(14);
    label.SetColor(Color::White());
    Draw();
    const Box ink = Ink();
    ExpectInkWithin(ink, 60, 30);
    // More than one line shows: ink from near the top to near the bottom.
    EXPECT_GT(ink.maxY - ink.minY, 20);
}

TEST_F(UIDrawTest, ALabelWithoutAreaStandsAtItsPointByItsAlignment) {
    // A key's corner label: no size, pivot and anchors at the key's top-left corner, 10 right
    // and 5 down from it.
    RectTransform& key = AddRect("key", {0, 0}, {80, 60});
    RectTransform& corner = AddRect("corner", {10, -5}, {0, 0}, &key.GetTransform());
    corner.anchorMin = corner.anchorMax = corner.pivot = {0, 1};
    Text& label = *corner.GetSceneObject().AddComponent<Text>();
    label.SetText("%");
    label.SetFontSize(24);
    label.SetColor(Color::White());
    label.SetAlignment(TextAlignment::TopLeft);
    Draw();
    // The point is (-30, 25): the ink runs right of it and below it.
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.minX, -30);
    EXPECT_LE(ink.minX, -26);
    EXPECT_LE(ink.maxY, 25);
    EXPECT_GE(ink.maxY, 15);
}

TEST_F(UIDrawTest, AGlyphTheFontLacksIsDrawnAsABox) {
    ASSERT_EQ(FontFace::Default().GlyphIndex(0x4E00), 0) << "the test needs a character the font lacks";
    Text& label = *AddRect("label", {0, 0}, {100, 40}).GetSceneObject().AddComponent<Text>();
    label.SetText("\xE4\xB8\x80");  // U+4E00
    label.SetFontSize(24);
    label.SetColor(Color::White());
    label.SetAlignment(TextAlignment::Center);
    Draw();
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.maxX - ink.minX, 8);
    EXPECT_GE(ink.maxY - ink.minY, 10);
    // An outline: its middle is empty.
    EXPECT_EQ(At(int(ink.CentreX()), int(ink.CentreY())), Pixel{});
}

TEST_F(UIDrawTest, TheFontIsASettingAndABadOneLeavesTheRestOfTheUIDrawn) {
    AddPanel("panel", {0, 30}, {40, 20}, {1, 0, 0, 1});
    Text& label = *AddRect("label", {0, -20}, {120, 40}).GetSceneObject().AddComponent<Text>();
    label.SetText("Font");
    label.SetFontSize(24);
    label.SetColor(Color::White());
    auto labelInk = [&] { return Where([](Pixel p) { return p.g > 100; }); };
    Draw();
    const Box withDefault = labelInk();
    ASSERT_FALSE(withDefault.Empty());

    TestFolder folder;
    const std::string bad = (folder / "not-a-font.ttf").string();
    std::ofstream(bad) << "this is no font";
    LogCapture log;
    FontFace::SetDefaultPath(bad);
    Draw();
    Draw();
    EXPECT_TRUE(labelInk().Empty());
    EXPECT_EQ(At(0, 30), (Pixel{255, 0, 0})) << "the panel still draws";
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"UI text is not drawn: FontFace::FontFace(): '" + bad + "' is not a TrueType font"})
        << "said once";

    // The same font named by its path draws as the default did; an empty path asks fontconfig.
    FontFace::SetDefaultPath(FontFace::FindDejaVuSans());
    Draw();
    const Box named = labelInk();
    EXPECT_EQ(named.count, withDefault.count);
    FontFace::SetDefaultPath("");
    Draw();
    EXPECT_EQ(labelInk().count, withDefault.count);
}

TEST_F(UIDrawTest, AThumbnailShowsItsTextureAtItsAspectRatio) {
    // Red, green over blue, white; into a 100 x 40 rectangle it fits as 40 x 40 in the middle.
    Ref<Texture2D> texture = Object::Create<Texture2D>(2, 2);
    texture->SetPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    RawImage& image = *AddRect("thumbnail", {0, 0}, {100, 40}).GetSceneObject().AddComponent<RawImage>();
    image.SetTexture(texture);
    Draw();
    EXPECT_EQ(At(-15, 15), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(15, 15), (Pixel{0, 255, 0}));
    EXPECT_EQ(At(-15, -15), (Pixel{0, 0, 255}));
    EXPECT_EQ(At(15, -15), (Pixel{255, 255, 255}));
    EXPECT_EQ(At(25, 0), Pixel{}) << "the rest of the rectangle stays clear";
    EXPECT_EQ(At(-25, 0), Pixel{});

    // New pixels show in the next frame.
    texture->SetPixels(1, 1, {10, 200, 30, 255});
    Draw();
    EXPECT_EQ(At(15, -15), (Pixel{10, 200, 30}));
    EXPECT_EQ(At(30, 0), (Pixel{})) << "a square texture: still 40 x 40";
    Object::DestroyImmediate(texture.Get());
}

TEST_F(UIDrawTest, AViewWhoseTextureIsDestroyedShowsItsColourAlone) {
    const Color tint{0.2f, 0.4f, 0.6f, 1};
    struct Case {
        const char* name;
        std::function<void(SceneObject&, const Ref<Texture2D>&)> show;
    } cases[] = {
        {"a raw image",
         [&](SceneObject& o, const Ref<Texture2D>& t) {
             RawImage& view = *o.AddComponent<RawImage>();
             view.SetColor(tint);
             view.SetTexture(t);
         }},
        {"a panel's picture",
         [&](SceneObject& o, const Ref<Texture2D>& t) {
             Image& view = *o.AddComponent<Image>();
             view.color = tint;
             view.texture = t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
        texture->SetPixels(1, 1, {255, 255, 255, 255});
        Ref<SceneObject> object(&AddRect("view", {0, 0}, {40, 40}).GetSceneObject());
        c.show(*object, texture);
        Draw();
        ASSERT_EQ(At(0, 0), Of(tint)) << "white texels tinted";

        // Gone between frames, while the pool still holds its texels.
        Object::DestroyImmediate(texture.Get());
        Draw();
        EXPECT_EQ(At(0, 0), Of(tint));
        EXPECT_EQ(At(19, 19), Of(tint)) << "the whole rectangle, not the texture's fitted part";

        // A new texture of the same size is its own, not the old one's texels.
        Ref<Texture2D> next = Object::Create<Texture2D>(1, 1);
        next->SetPixels(1, 1, {255, 0, 0, 255});
        Object::DestroyImmediate(object.Get());
        object = &AddRect("view", {0, 0}, {40, 40}).GetSceneObject();
        c.show(*object, next);
        Draw();
        EXPECT_EQ(At(0, 0), Of({tint.r, 0, 0, 1}));
        Object::DestroyImmediate(object.Get());
        Object::DestroyImmediate(next.Get());
    }
}

TEST_F(UIDrawTest, AThumbnailShownSmallShowsItsAverageNotAFewOfItsTexels) {
    // 61 x 61 texels of one-texel black and white stripes on 16 x 16 pixels: each pixel spans
    // about four stripes, wherever it falls.
    constexpr int n = 61;
    std::vector<uint8_t> rgba(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; x += 2)
            for (int c = 0; c < 3; ++c)
                rgba[size_t(y * n + x) * 4 + size_t(c)] = 0;
    Ref<Texture2D> texture = Object::Create<Texture2D>(n, n);
    texture->SetPixels(n, n, std::move(rgba));
    AddRect("thumbnail", {0, 0}, {16, 16}).GetSceneObject().AddComponent<RawImage>()->AdoptTexture(texture);
    Draw();
    for (int y = -6; y <= 6; ++y)
        for (int x = -6; x <= 6; ++x) {
            const Pixel p = At(x, y);
            EXPECT_TRUE(Near(p, {128, 128, 128}, 24)) << x << ", " << y << ": " << p;
        }
}

TEST_F(UIDrawTest, AHiddenObjectDrawsNothing) {
    Image& panel = AddPanel("panel", {0, 0}, {80, 60}, {1, 0, 0, 1});
    Text& label = *AddRect("label", {0, 0}, {80, 60}, &panel.GetTransform()).GetSceneObject().AddComponent<Text>();
    label.SetText("Label");
    label.SetColor(Color::White());
    Ref<SceneObject> panelObject(&panel.GetSceneObject());

    struct Case {
        const char* name;
        std::function<void(bool)> show;
    };
    const Case cases[] = {
        {"object inactive", [&](bool on) { panel.GetSceneObject().SetActive(on); }},
        {"components disabled", [&](bool on) { panel.SetEnabled(on); label.SetEnabled(on); }},
        {"canvas disabled", [&](bool on) { canvas->SetEnabled(on); }},
        {"canvas object inactive", [&](bool on) { canvasObject->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draw();
        ASSERT_EQ(At(-35, -25), (Pixel{255, 0, 0})) << "shown before";
        c.show(false);
        Draw();
        EXPECT_TRUE(Ink().Empty());
        c.show(true);
    }
    // Scheduled for destruction: gone from this frame's drawing already.
    Object::Destroy(panelObject.Get());
    Draw();
    EXPECT_TRUE(Ink().Empty());
}

TEST_F(UIDrawTest, AnInputFieldShowsPlaceholderTextSelectionAndCaret) {
    // x -80..80, y -15..15; text from x = -70.
    InputField& field = *AddRect("field", {0, 0}, {160, 30}).GetSceneObject().AddComponent<InputField>();
    ColorBlock colors;
    colors.normalColor = colors.highlightedColor = colors.selectedColor = {0.2f, 0.2f, 0.2f, 1};
    field.SetColors(colors);
    InputFieldStyle style;
    style.fontSize = 16;
    style.textColor = Color::White();
    style.placeholderColor = {0, 1, 0, 1};
    style.selectionColor = {0, 0, 1, 1};
    field.SetStyle(style);
    field.SetPlaceholder("Enter a URL");
    field.SetCaretBlinkRate(0);  // always on
    auto white = [](Pixel p) { return p.r > 150 && p.g > 150 && p.b > 150; };
    auto green = [](Pixel p) { return p.g > 100 && p.r < 80 && p.b < 80; };
    auto blue = [](Pixel p) { return p.b > 150 && p.r < 80 && p.g < 80; };

    // Empty and idle: the placeholder alone, on the field's colour.
    Draw();
    EXPECT_TRUE(Near(At(-78, 13), Of(colors.normalColor)));
    const Box placeholder = Where(green);
    ASSERT_FALSE(placeholder.Empty());
    EXPECT_GE(placeholder.minX, -71);
    EXPECT_TRUE(Where(white).Empty()) << "no caret while not focused";

    // Focused and empty: the caret at the start of the text.
    field.Select();
    ASSERT_TRUE(field.IsFocused());
    Draw();
    const Box caret = Where(white);
    ASSERT_FALSE(caret.Empty());
    EXPECT_LE(caret.maxX - caret.minX, 2) << "a thin line";
    EXPECT_NEAR(caret.CentreX(), -70, 1.5);
    EXPECT_GE(caret.maxY - caret.minY, 12) << "as tall as a line of text";

    // Text with "abc" selected and the caret after it: the selection lies under "abc" only.
    field.SetText(u"abc def");
    field.SetSelectionAnchorPosition(0);
    field.SetSelectionFocusPosition(3);
    Draw();
    EXPECT_TRUE(Where(green).Empty()) << "no placeholder over text";
    const Box selection = Where(blue);
    ASSERT_FALSE(selection.Empty());
    EXPECT_NEAR(selection.minX, -70, 1.5);
    const Box text = Where(white);
    ASSERT_FALSE(text.Empty());
    EXPECT_GT(text.maxX, selection.maxX + 10) << "\"def\" beyond the selection";
    EXPECT_LT(selection.maxX - selection.minX, text.maxX - text.minX);

    // A blinking caret is off for the second half of each period.
    field.SetSelectionAnchorPosition(7);
    field.SetSelectionFocusPosition(7);
    field.SetCaretBlinkRate(1);
    world.Step(std::ceil(Time::RealtimeSinceStartup()) + 0.25 - Time::RealtimeSinceStartup());
    Draw();
    const Box on = Where(white);
    world.Step(0.5);
    Draw();
    const Box off = Where(white);
    EXPECT_GT(on.count, off.count) << "the caret shows in the first half only";
}

TEST_F(UIDrawTest, ALongFieldTextScrollsToKeepTheCaretInView) {
    // x -50..50; the text much wider than the field.
    InputField& field = *AddRect("field", {0, 0}, {100, 24}).GetSceneObject().AddComponent<InputField>();
    ColorBlock colors;
    colors.normalColor = colors.selectedColor = {0, 0, 0, 1};
    field.SetColors(colors);
    InputFieldStyle style;
    style.fontSize = 14;
    style.textColor = Color::White();
    style.padding = 5;
    field.SetStyle(style);
    field.SetCaretBlinkRate(0);
    field.SetText(u"https://example.org/a/very/long/path/to/a/scene.ply");
    field.Select();
    auto white = [](Pixel p) { return p.r > 150 && p.g > 150 && p.b > 150; };

    field.SetCaretPosition(0);
    Draw();
    const Box start = Where(white);
    ExpectInkWithin(start, 100, 24);
    EXPECT_LE(start.minX, -44) << "the text starts at the left";

    // The caret at the end: the text moves left so the caret sits at the right edge.
    field.SetCaretPosition(int(field.Text().size()));
    Draw();
    const Box end = Where(white);
    ExpectInkWithin(end, 100, 24);
    EXPECT_GE(end.maxX, 43) << "the caret at the right";

    // Without focus no caret shows: what changes between the two is the text's place alone.
    field.DeactivateInputField();
    field.SetCaretPosition(0);
    Draw();
    const std::vector<uint8_t> atStart = pixels;
    field.SetCaretPosition(int(field.Text().size()));
    Draw();
    EXPECT_NE(pixels, atStart) << "the text scrolled";
    ExpectInkWithin(Where(white), 100, 24);
}

TEST_F(UIDrawTest, CanvasesDrawFarToNearAndChildrenOverParents) {
    // The far canvas is enabled last, yet the near one covers it.
    Ref<SceneObject> far = MakeCanvas("far", 4);
    Image& farPanel = *SceneObject::Create("far panel", &far->GetTransform())->AddComponent<Image>();
    RectTransform::Of(farPanel.GetSceneObject()).sizeDelta = {200, 150};
    farPanel.color = {0, 1, 0, 1};
    Image& parent = AddPanel("parent", {0, 0}, {60, 60}, {0, 0, 1, 1});
    AddPanel("child", {0, 0}, {20, 20}, {1, 1, 0, 1}, &parent.GetTransform());
    Draw();
    EXPECT_EQ(At(0, 0), (Pixel{255, 255, 0}));
    EXPECT_EQ(At(20, 20), (Pixel{0, 0, 255}));
    EXPECT_EQ(At(50, 50), (Pixel{0, 255, 0}));
    EXPECT_EQ(UIRenderer::LastStats().draws, 2u) << "one draw per canvas";

    // Half-transparent panels blend over what is behind them.
    parent.color = {0, 0, 1, 0.5f};
    Draw();
    EXPECT_TRUE(Near(At(20, 20), Pixel{0, 128, 128}, 2)) << At(20, 20);
}

TEST_F(UIDrawTest, OverlayMarksShowForOneFrame) {
    const int hook = CameraRenderLoop::Install(world);
    // A horizontal line 2 cm wide along the canvas's middle, a dot of 2 cm radius above it.
    const float unit = canvas->metresPerUnit;
    UIOverlay::AddLine({-50 * unit, 0, 2}, {50 * unit, 0, 2}, 0.02f, {1, 0, 0, 1});
    UIOverlay::AddDot({0, 40 * unit, 2}, 0.02f, {0, 1, 0, 1});
    world.Step(1.0 / 60);
    pixels = target.ReadPixels();
    EXPECT_EQ(At(0, 0), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(-48, 0), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(55, 0), Pixel{});
    EXPECT_EQ(At(0, 40), (Pixel{0, 255, 0}));
    const float radius = 0.02f / unit;
    EXPECT_EQ(At(int(radius * 0.8f), 40 + int(radius * 0.8f)), Pixel{}) << "round, not square";
    EXPECT_TRUE(UIOverlay::Empty()) << "emptied at the end of the frame";
    world.Step(1.0 / 60);
    pixels = target.ReadPixels();
    EXPECT_TRUE(Ink().Empty());
    world.RemoveRenderHook(hook);
}

TEST_F(UIDrawTest, OverlayMarksFaceTheEyeTheViewMatrixGives) {
    // A headset sets each eye's view itself: here from 2 m to the right of the dot, looking
    // left at it, while the camera's transform still looks along +z.
    canvas->SetEnabled(false);
    const Vector3 dot{0, 0, 2}, eye{2, 0, 2};
    const Matrix4x4 pose = Matrix4x4::TRS(eye, Quaternion::LookRotation(dot - eye), Vector3::One());
    camera->SetWorldToCameraMatrix(Matrix4x4::Scale({1, 1, -1}) * pose.Inverse());
    UIOverlay::AddDot(dot, 0.1f, {0, 1, 0, 1});
    UIOverlay::AddLine(dot + Vector3(0, 0.3f, -0.5f), dot + Vector3(0, 0.3f, 0.5f), 0.05f, {1, 0, 0, 1});
    Draw();
    camera->ResetWorldToCameraMatrix();
    // 0.1 m at 2 m is 6.5 pixels of radius: a disc of about 130 pixels, seen face on.
    const Box disc = Where([](Pixel p) { return p.g > 128; });
    EXPECT_GT(disc.count, 100);
    EXPECT_NEAR(disc.CentreX(), 0, 1);
    EXPECT_NEAR(disc.maxX - disc.minX, disc.maxY - disc.minY, 2) << "round";
    // The line runs across the view, 0.05 m (1.6 pixels) thick: broadside, not edge on.
    const Box line = Where([](Pixel p) { return p.r > 128; });
    EXPECT_GT(line.maxX - line.minX, 25);
    EXPECT_GE(line.count, line.maxX - line.minX);
}

TEST_F(UIDrawTest, ASteadyFrameUploadsNoTextures) {
    Text& label = *AddRect("label", {0, 20}, {150, 30}).GetSceneObject().AddComponent<Text>();
    label.SetText("Steady");
    label.SetColor(Color::White());
    Ref<Texture2D> texture = Object::Create<Texture2D>(4, 4);
    AddRect("thumb", {0, -30}, {40, 40}).GetSceneObject().AddComponent<RawImage>()->AdoptTexture(texture);
    Draw();
    const UIRenderer::Stats first = UIRenderer::LastStats();
    EXPECT_GT(first.uploadedTextureWords, 16u) << "the glyph atlas and the thumbnail";
    Draw();
    const UIRenderer::Stats second = UIRenderer::LastStats();
    EXPECT_EQ(second.uploadedTextureWords, 0u);
    EXPECT_EQ(second.quads, first.quads);
    EXPECT_EQ(second.draws, 1u);
}
