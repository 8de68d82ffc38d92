// Running scripts against a host that records what it is asked to do, on a virtual clock:
// clicks aimed at the centre of the named shown object and refused when something else is in
// the way, waits by frames, seconds and shown labels, the step's line on every failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Scene/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "ScriptRunner.h"

using namespace Engine;

namespace {
// A host whose frames take a tenth of a second of its own clock, whose eye sits at the origin
// and whose ray meets the nearest shown rectangle, as the desktop's does.
class RecordingHost : public ScriptHost {
public:
    void RunFrame() override {
        ++frames;
        time += 0.1;
        if (onFrame)
            onFrame(frames);
    }
    double RealTime() const override { return time; }
    void AimAt(Vector3 point) override { aimedAt = point; }
    SceneObject* PointedObject() override {
        SceneObject* nearest = nullptr;
        float distance = 1e9f;
        for (const UIRect& rect : CanvasLayout::ShownRects())
            if (auto hit = rect.Raycast({0, 0, 0}, *aimedAt); hit && hit->distance <= distance) {
                distance = hit->distance;
                nearest = rect.object;
            }
        return nearest;
    }
    bool Press(std::string_view button) override {
        if (button != "trigger" && button != "primary" && button != "grip")
            return false;
        calls.push_back("press " + std::string(button));
        if (onPress)
            onPress();
        RunFrame();
        Object::FlushScheduledDestruction();
        return true;
    }
    void Type(std::string_view text) override { calls.push_back("type " + std::string(text)); }
    void LookAt(Vector3 p) override {
        calls.push_back("look " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " + std::to_string(int(p.z)));
    }
    void SetPointerShown(bool shown) override { calls.push_back(shown ? "pointer on" : "pointer off"); }
    void Shot(const std::filesystem::path& file) override {
        RunFrame();
        calls.push_back("shot " + file.string());
    }

    int frames = 0;
    double time = 0;
    std::optional<Vector3> aimedAt;
    std::vector<std::string> calls;
    std::function<void(int)> onFrame;
    std::function<void()> onPress;
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    ScriptRunnerTest() {
        // A canvas 2 m ahead with one button-sized rectangle left of centre.
        canvas = SceneObject::Create("Menu").Get();
        canvas->AddComponent<Canvas>()->metresPerUnit = 0.01f;
        RectTransform::Of(*canvas).sizeDelta = {200, 100};
        canvas->GetTransform().SetPosition({0, 0, 2});
        button = SceneObject::Create("Load URL Button", &canvas->GetTransform()).Get();
        RectTransform& rect = RectTransform::Of(*button);
        rect.anchoredPosition = {-50, 0};
        rect.sizeDelta = {40, 20};
    }

    // Runs the script; returns the error's line and text, or nothing when every step ran.
    std::optional<std::pair<int, std::string>> Run(const std::string& text) {
        ScriptRunner::Settings settings;
        settings.outDir = "shots";
        settings.echo = echo = open_memstream(&echoText, &echoSize);
        settings.statusText = [this] { return status; };
        ScriptRunner runner(host, settings);
        std::optional<std::pair<int, std::string>> error;
        try {
            runner.Run(Script::Parse(text));
        } catch (const ScriptError& e) {
            error.emplace(e.Line(), e.what());
        }
        std::fclose(echo);
        echoed = std::string(echoText, echoSize);
        std::free(echoText);
        return error;
    }

    World world;
    RecordingHost host;
    SceneObject* canvas = nullptr;
    SceneObject* button = nullptr;
    std::string status;
    std::FILE* echo = nullptr;
    char* echoText = nullptr;
    size_t echoSize = 0;
    std::string echoed;
};
} // namespace

TEST_F(ScriptRunnerTest, AClickAimsAtTheCentreOfTheShownObjectAndPullsTheTrigger) {
    EXPECT_EQ(Run("# aim\nclick Load URL Button\n"), std::nullopt);
    ASSERT_TRUE(host.aimedAt);
    EXPECT_NEAR(host.aimedAt->x, -0.5f, 1e-5f);
    EXPECT_NEAR(host.aimedAt->y, 0, 1e-5f);
    EXPECT_NEAR(host.aimedAt->z, 2, 1e-5f);
    EXPECT_EQ(host.calls, std::vector<std::string>{"press trigger"});
    EXPECT_EQ(echoed, "script 2: click Load URL Button\n");

    // A label on the button takes the ray, and the click is still the button's.
    Text::CreateLabelObject("Label", button->GetTransform());
    EXPECT_EQ(Run("click Load URL Button"), std::nullopt);
}

TEST_F(ScriptRunnerTest, AClickNeedsItsTargetShownAndInFront) {
    const auto missing = Run("wait 1\nclick Open File Button\nwait 5");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->first, 2);
    EXPECT_EQ(missing->second, "click: no shown object is called 'Open File Button'");
    EXPECT_EQ(host.frames, 1) << "the run ends at the failed step";

    button->SetActive(false);
    EXPECT_EQ(Run("click Load URL Button")->second, "click: no shown object is called 'Load URL Button'");
    button->SetActive(true);

    // A panel of another canvas, nearer along the same ray, would take the click.
    SceneObject& cover = *SceneObject::Create("Dialog");
    cover.AddComponent<Canvas>()->metresPerUnit = 0.01f;
    RectTransform::Of(cover).sizeDelta = {100, 100};
    cover.GetTransform().SetPosition({-0.25f, 0, 1});
    const auto covered = Run("click Load URL Button");
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->second, "click: the pointer at the centre of 'Load URL Button' meets 'Dialog'");
    EXPECT_TRUE(host.calls.empty()) << "nothing was pressed";
}

TEST_F(ScriptRunnerTest, AControlReplacedWhileClickedIsClickedAgain) {
    // The press of the first click rebuilds the button, as a catalog rebuilds its tiles.
    std::vector<int> clicked;
    host.onPress = [&] {
        clicked.push_back(button->GetInstanceID());
        if (clicked.size() == 1) {
            Object::Destroy(button);
            button = SceneObject::Create("Load URL Button", &canvas->GetTransform()).Get();
            RectTransform::Of(*button).sizeDelta = {40, 20};
        }
    };
    EXPECT_EQ(Run("click Load URL Button"), std::nullopt);
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_NE(clicked[0], clicked[1]) << "the second click went to the successor";
    EXPECT_NEAR(host.aimedAt->x, 0, 1e-5f) << "aimed at the successor's centre";

    // One that is replaced on every click ends the run.
    host.onPress = [&] {
        Object::Destroy(button);
        button = SceneObject::Create("Load URL Button", &canvas->GetTransform()).Get();
        RectTransform::Of(*button).sizeDelta = {40, 20};
    };
    const auto error = Run("click Load URL Button");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->second, "click: 'Load URL Button' was replaced each time it was clicked");
}

TEST_F(ScriptRunnerTest, WaitsCountFramesSecondsAndShownLabels) {
    EXPECT_EQ(Run("wait 4"), std::nullopt);
    EXPECT_EQ(host.frames, 4);
    EXPECT_EQ(Run("sleep 0.45"), std::nullopt);
    EXPECT_EQ(host.frames, 9) << "frames run until the time has passed";

    // A label that shows "Loaded Success!" from the third frame on.
    Text& label = Text::CreateLabelObject("Status", canvas->GetTransform());
    label.SetText("Loaded Success!");
    label.SetActive(false);
    host.frames = 0;
    host.onFrame = [&](int frame) {
        if (frame == 3)
            label.SetActive(true);
    };
    EXPECT_EQ(Run("wait-for Success 5"), std::nullopt);
    EXPECT_EQ(host.frames, 3);
    EXPECT_EQ(Run("wait-for Loaded"), std::nullopt) << "shown already: no frame";
    EXPECT_EQ(host.frames, 3);

    // The status counts, shown or not: a load hides the menu that shows it.
    label.SetActive(false);
    status = "Loaded Success!";
    EXPECT_EQ(Run("wait-for Success"), std::nullopt);

    label.SetText("Download Failed!");
    status = "Download Failed!";
    const double start = host.time;
    const auto timedOut = Run("\nwait-for Loaded Success! 2");
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->first, 2);
    EXPECT_EQ(timedOut->second,
              "wait-for: neither a shown label nor the status held 'Loaded Success!' within 2 s; last status: "
              "'Download Failed!'");
    EXPECT_NEAR(host.time - start, 2, 0.15) << "frames ran for the timeout";
}

TEST_F(ScriptRunnerTest, StepsReachTheHostInOrderUntilQuit) {
    const auto error = Run("pointer off\ntype https://a.test/x.zip\nlook 1 2 3\npress primary\nshot menu.png\n"
                           "quit\nshot never.png\n");
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"pointer off", "type https://a.test/x.zip", "look 1 2 3",
                                                    "press primary", "shot " + (std::filesystem::path("shots") / "menu.png").string()}));
    EXPECT_EQ(echoed, "script 1: pointer off\nscript 2: type https://a.test/x.zip\nscript 3: look 1 2 3\n"
                      "script 4: press primary\nscript 5: shot menu.png\nscript 6: quit\n");

    const auto unknown = Run("press primary\npress jump");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->first, 2);
    EXPECT_EQ(unknown->second, "press: no button or key is called 'jump'");
}
