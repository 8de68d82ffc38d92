#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
// Shared by all components in a test, so entries from different components interleave in the order
// in which the calls really happened.
std::vector<std::string> g_calls;

// Writes its tag and the step name for each lifecycle call, which lets two probes be told apart,
// as in "a.OnDisable" and "b.OnDisable". Update records itself before it throws, so a failing
// update still shows in the list.
class Probe : public Component {
public:
    explicit Probe(std::string tag = "p") : m_tag(std::move(tag)) {}
    void Awake() override { g_calls.push_back(m_tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(m_tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(m_tag + ".Start"); }
    void Update() override {
        g_calls.push_back(m_tag + ".Update");
        if (throwInUpdate)
            throw std::runtime_error(m_tag + " failed");
    }
    void OnDisable() override { g_calls.push_back(m_tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(m_tag + ".OnDestroy"); }
    bool throwInUpdate = false;

private:
    std::string m_tag;
};

class LifecycleTest : public ::testing::Test {
protected:
    // The list is global and outlives the fixture, and destroying the world after a test can add
    // further entries. Clearing here gives each test an empty start.
    void SetUp() override { g_calls.clear(); }
    World world;
};

using Calls = std::vector<std::string>;
} // namespace

TEST_F(LifecycleTest, StepsRunInOrder) {
    Ref<SceneObject> object = SceneObject::Create("o");
    object->AddComponent<Probe>();
    // AddComponent has already run Awake and OnEnable when it returns, with no step needed. Start
    // comes in the first step, ahead of Update, and is not repeated in the second.
    EXPECT_EQ(g_calls, (Calls{"p.Awake", "p.OnEnable"}));
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_EQ(g_calls, (Calls{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.Update"}));
    g_calls.clear();
    // Destroy only schedules the removal. The object gets one more Update in the coming step and
    // is disabled and destroyed after it, at which point the reference turns into none.
    Object::Destroy(object.Get());
    world.Step(0.1);
    EXPECT_EQ(g_calls, (Calls{"p.Update", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(object);
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilActivated) {
    Ref<SceneObject> parent = SceneObject::Create("parent");
    Ref<SceneObject> child = SceneObject::Create("child", &parent->GetTransform());
    parent->SetActive(false);
    // The child's own flag stays true when its parent is switched off; what changes is its state
    // in the hierarchy, and that decides whether its components run.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    Ref<Probe> probe = child->AddComponent<Probe>();
    world.Step(0.1);
    EXPECT_TRUE(g_calls.empty());
    // Activating the parent brings the delayed Awake and OnEnable to the component below it,
    // followed by Start and Update in the next step.
    parent->SetActive(true);
    world.Step(0.1);
    EXPECT_EQ(g_calls, (Calls{"p.Awake", "p.OnEnable", "p.Start", "p.Update"}));
    g_calls.clear();
    // Deactivation calls OnDisable straight away, without waiting for a step.
    parent->SetActive(false);
    EXPECT_EQ(g_calls, (Calls{"p.OnDisable"}));
}

TEST_F(LifecycleTest, DisablingAComponentSkipsItsStepsAndReenablingResumes) {
    Ref<SceneObject> object = SceneObject::Create("o");
    Ref<Probe> probe = object->AddComponent<Probe>();
    // Disabled before its first step, the component misses Start as well as Update. Start is put
    // off rather than lost: it runs once after re-enabling, while Awake is not repeated.
    probe->SetEnabled(false);
    world.Step(0.1);
    probe->SetEnabled(true);
    world.Step(0.1);
    EXPECT_EQ(g_calls, (Calls{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable", "p.Start", "p.Update"}));
}

// Destruction makes two passes over the components, so b is still undestroyed while a handles
// OnDisable. A single pass would give a.OnDisable, a.OnDestroy, b.OnDisable, b.OnDestroy.
TEST_F(LifecycleTest, DestroyingAnObjectDisablesAllComponentsBeforeDestroyingAny) {
    Ref<SceneObject> object = SceneObject::Create("o");
    object->AddComponent<Probe>("a");
    object->AddComponent<Probe>("b");
    g_calls.clear();
    Object::DestroyImmediate(object.Get());
    EXPECT_EQ(g_calls, (Calls{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildren) {
    Ref<SceneObject> parent = SceneObject::Create("parent");
    Ref<SceneObject> child = SceneObject::Create("child", &parent->GetTransform());
    Ref<Probe> probe = child->AddComponent<Probe>();
    Object::DestroyImmediate(parent.Get());
    EXPECT_FALSE(child);
    EXPECT_FALSE(probe);
}

// Probe a throws in both frames and yields two messages, so an error does not disable the
// component that raised it. Probe b follows a on the same object and must still get both of its
// updates.
TEST_F(LifecycleTest, AnErrorInAStepIsLoggedAndEndsOnlyThatStep) {
    LogCapture log;
    Log::SetEchoToStderr(false);
    Ref<SceneObject> object = SceneObject::Create("o");
    Ref<Probe> failing = object->AddComponent<Probe>("a");
    object->AddComponent<Probe>("b");
    failing->throwInUpdate = true;
    world.Step(0.1);
    world.Step(0.1);
    // The echo setting is changed through a static call rather than on the fixture, so it is put
    // back before the test ends.
    Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"a failed", "a failed"}));
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "b.Update"), 2);
}

namespace {
// Destroys itself at once from a chosen step.
class SelfDestroying : public Component {
public:
    explicit SelfDestroying(std::string when) : m_when(std::move(when)) {}
    void Awake() override { Check("Awake"); }
    void OnEnable() override { g_calls.push_back("OnEnable"); Check("OnEnable"); }
    void Start() override { Check("Start"); }
    void Update() override { g_calls.push_back("Update"); Check("Update"); }
    void OnDestroy() override { g_calls.push_back("OnDestroy"); }

private:
    // Destruction is the last thing done here, and each step calls Check last, so no member is
    // touched once the component has been destroyed.
    void Check(const std::string& step) {
        if (step == m_when)
            Object::DestroyImmediate(this);
    }
    std::string m_when;
};
} // namespace

TEST_F(LifecycleTest, AComponentMayDestroyItselfFromAnyStep) {
    // Each list ends at the chosen step: destruction in Awake prevents OnEnable, and destruction
    // in Start prevents Update. OnDisable is missing because this component does not record it.
    const std::pair<const char*, Calls> cases[] = {
        {"Awake", {"OnDestroy"}},
        {"OnEnable", {"OnEnable", "OnDestroy"}},
        {"Start", {"OnEnable", "OnDestroy"}},
        {"Update", {"OnEnable", "Update", "OnDestroy"}},
    };
    for (const auto& [when, expected] : cases) {
        g_calls.clear();
        Ref<SceneObject> object = SceneObject::Create(when);
        Ref<SelfDestroying> c = object->AddComponent<SelfDestroying>(when);
        // The second step shows that a destroyed component receives no further calls and is not
        // destroyed twice.
        world.Step(0.1);
        world.Step(0.1);
        EXPECT_FALSE(c) << when;
        EXPECT_EQ(g_calls, expected) << when;
    }
}

// The search returns the first match, here the one created first. Passing true includes components
// on inactive objects, so a is found again. Once b is destroyed, the default search has nothing
// active left and returns nullptr.
TEST_F(LifecycleTest, FindFirstObjectByTypeSkipsInactiveAndDestroyed) {
    Ref<SceneObject> first = SceneObject::Create("first");
    Ref<SceneObject> second = SceneObject::Create("second");
    Probe* a = first->AddComponent<Probe>("a").Get();
    Probe* b = second->AddComponent<Probe>("b").Get();
    EXPECT_EQ(world.FindFirstObjectByType<Probe>(), a);
    first->SetActive(false);
    EXPECT_EQ(world.FindFirstObjectByType<Probe>(), b);
    EXPECT_EQ(world.FindFirstObjectByType<Probe>(true), a);
    Object::DestroyImmediate(second.Get());
    EXPECT_EQ(world.FindFirstObjectByType<Probe>(), nullptr);
}

// The tree is root with children a and b, and a1 below a. Depth-first order reaches a1 before b
// although b is nearer to the root. An inactive a hides its whole branch unless true is passed.
TEST_F(LifecycleTest, GetComponentInChildrenSearchesDepthFirst) {
    Ref<SceneObject> root = SceneObject::Create("root");
    Ref<SceneObject> a = SceneObject::Create("a", &root->GetTransform());
    Ref<SceneObject> b = SceneObject::Create("b", &root->GetTransform());
    Ref<SceneObject> a1 = SceneObject::Create("a1", &a->GetTransform());
    Probe* deep = a1->AddComponent<Probe>().Get();
    Probe* shallow = b->AddComponent<Probe>().Get();
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), deep);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), shallow);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), deep);
}

// A hook with state of its own keeps it from frame to frame, and a hook may remove itself.
TEST_F(LifecycleTest, FrameHooksKeepTheirStateAndMayRemoveThemselves) {
    std::vector<int> seen;
    world.AddFrameStartHook([&seen, count = 0]() mutable { seen.push_back(++count); });
    int renderToken = 0;
    int renders = 0;
    renderToken = world.AddRenderHook([&, once = false]() mutable {
        ++renders;
        if (once)
            world.RemoveRenderHook(renderToken);
        once = true;
    });
    for (int i = 0; i < 4; ++i)
        world.Step(1.0 / 60);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(renders, 2);
}
