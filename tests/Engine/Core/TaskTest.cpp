/*
 * Checks how coroutine tasks are scheduled, how their waits relate to scaled and real time, and
 * when they end. StartTask runs a task up to its first wait, and World::Step resumes it once that
 * wait is over. A task belongs to the component that started it, so stopping, deactivating or
 * destroying the owner ends it, while tasks of another component on the same object may go on.
 * Tests follow progress through a shared trace, flags or counters held outside the coroutines.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"
#include "Engine/Time/Time.h"

using namespace Engine;

namespace {
class Host : public Component {};

class TaskTest : public ::testing::Test {
protected:
    TaskTest() {
        object = SceneObject::Create("host");
        host = object->AddComponent<Host>().Get();
    }
    World world;
    Ref<SceneObject> object;
    Host* host = nullptr;
    std::vector<std::string> trace;
};

// Waits for the given number of frames between its two entries. The name is taken by value so that
// it lives in the coroutine frame, whereas the trace is a reference and must outlive the task.
Task Record(std::vector<std::string>& trace, std::string name, int frames) {
    trace.push_back(name + " begin");
    for (int i = 0; i < frames; ++i)
        co_await NextFrame{};
    trace.push_back(name + " end");
}
} // namespace

TEST_F(TaskTest, FirstStepRunsInsideStartThenOncePerFrame) {
    host->StartTask(Record(trace, "t", 2));
    EXPECT_EQ(trace, (std::vector<std::string>{"t begin"}));
    // Two waits need two steps: the first resumes the loop for its second wait and adds no entry,
    // and the second lets the task finish.
    world.Step(0.1);
    EXPECT_EQ(trace.size(), 1u);
    world.Step(0.1);
    EXPECT_EQ(trace.back(), "t end");
    EXPECT_EQ(host->RunningTaskCount(), 0u);
}

TEST_F(TaskTest, ScaledWaitFollowsTheVirtualClockAndTimeScale) {
    bool done = false;
    // State is passed as a parameter and not captured. The lambda is a temporary that is gone
    // after this statement, and captures would go with it, while parameters are kept in the
    // coroutine frame.
    host->StartTask([](bool& flag) -> Task {
        co_await WaitForSeconds{0.5};
        flag = true;
    }(done));
    for (int i = 0; i < 4; ++i)
        world.Step(0.1);
    EXPECT_FALSE(done);
    world.Step(0.1); // 0.5 s reached exactly
    EXPECT_TRUE(done);

    done = false;
    // At scale 0 ten frames add no scaled time, so the wait still has its full 0.2 s to go. Back
    // at scale 1, two steps of 0.1 s complete it.
    Time::SetTimeScale(0);
    host->StartTask([](bool& flag) -> Task {
        co_await WaitForSeconds{0.2};
        flag = true;
    }(done));
    for (int i = 0; i < 10; ++i)
        world.Step(0.1);
    EXPECT_FALSE(done) << "paused time must hold a scaled wait";
    Time::SetTimeScale(1);
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, RealtimeWaitIgnoresPausedTime) {
    bool done = false;
    Time::SetTimeScale(0);
    host->StartTask([](bool& flag) -> Task {
        // The step length counts as real time even at scale 0: 0.1 s falls short of 0.15 s, and
        // 0.2 s passes it.
        co_await WaitForSecondsRealtime{0.15};
        flag = true;
    }(done));
    world.Step(0.1);
    EXPECT_FALSE(done);
    world.Step(0.1);
    EXPECT_TRUE(done);
}

TEST_F(TaskTest, WaitUntilAndNestedTasks) {
    bool ready = false;
    host->StartTask([](std::vector<std::string>& t, bool& r) -> Task {
        // The child runs up to its own first wait inside the parent's start, and the parent
        // continues after the child has ended. It then stays at the condition through the second
        // step, because ready is still false.
        co_await Record(t, "child", 1);
        co_await WaitUntil{[&r] { return r; }};
        t.push_back("parent end");
    }(trace, ready));
    world.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"child begin", "child end"}));
    world.Step(0.1);
    ready = true;
    world.Step(0.1);
    EXPECT_EQ(trace.back(), "parent end");
}

TEST_F(TaskTest, ErrorEndsOnlyThatTaskAndReachesAnAwaitingParent) {
    LogCapture log;
    Log::SetEchoToStderr(false);
    host->StartTask([]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("step failed");
    }());
    host->StartTask(Record(trace, "other", 2));
    std::string caught;
    host->StartTask([](std::string& c) -> Task {
        try {
            // An error in an awaited task is rethrown at the co_await in the parent. Since it is
            // caught there, it is not logged, which is why the log holds just the message of the
            // first task.
            co_await []() -> Task {
                co_await NextFrame{};
                throw std::runtime_error("inner failed");
            }();
        } catch (const std::exception& e) {
            c = e.what();
        }
    }(caught));
    world.Step(0.1);
    world.Step(0.1);
    Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"step failed"}));
    EXPECT_EQ(caught, "inner failed");
    EXPECT_EQ(trace.back(), "other end");
}

TEST_F(TaskTest, StopAllEndsTheOwnersTasksIncludingTheRunningOne) {
    // A second component on the same object: tasks are owned by component, so stopping those of
    // host must leave this one's running.
    Host* other = object->AddComponent<Host>().Get();
    int steps = 0;
    auto counter = [](int& s) -> Task {
        for (;;) {
            ++s;
            co_await NextFrame{};
        }
    };
    host->StartTask(counter(steps));
    other->StartTask(Record(trace, "kept", 1));
    host->StartTask([](Host* h) -> Task {
        co_await NextFrame{};
        h->StopAllTasks(); // stops itself too, at its next wait
        co_await NextFrame{};
        ADD_FAILURE() << "a stopped task resumed";
    }(host));
    world.Step(0.1);
    // Taken after the step in which the stop happened. The count itself does not matter, only that
    // two more steps leave it unchanged.
    const int stepsAtStop = steps;
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_EQ(steps, stepsAtStop);
    EXPECT_EQ(host->RunningTaskCount(), 0u);
    EXPECT_EQ(trace.back(), "kept end");
}

TEST_F(TaskTest, AConditionThatStopsItsOwnersTasksLeavesTheOthersDueThisFrame) {
    Host* other = object->AddComponent<Host>().Get();
    host->StartTask([](Host* h) -> Task {
        co_await WaitUntil{[h] {
            // The condition is called while the scheduler is working through waiting tasks, so it
            // removes a task in the middle of that pass. Returning true must not revive the
            // stopped task, and the other owner's task must still be resumed in the same frame.
            h->StopAllTasks();
            return true;
        }};
        ADD_FAILURE() << "a task stopped by its own condition resumed";
    }(host));
    other->StartTask(Record(trace, "kept", 1));
    world.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"kept begin", "kept end"}));
    EXPECT_EQ(host->RunningTaskCount(), 0u);
}

TEST_F(TaskTest, DeactivatingOrDestroyingTheOwnerEndsItsTasks) {
    int steps = 0;
    host->StartTask([](int& s) -> Task {
        for (;;) {
            ++s;
            co_await NextFrame{};
        }
    }(steps));
    // The counter reached 1 inside StartTask. Deactivation ends the task rather than pausing it,
    // so the following step adds nothing and reactivating the object does not bring it back.
    object->SetActive(false);
    world.Step(0.1);
    EXPECT_EQ(steps, 1);
    object->SetActive(true);
    host->StartTask(Record(trace, "t", 5));
    Object::DestroyImmediate(object.Get());
    world.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t begin"}));
    // Ask the world's scheduler for the count, because the host has been destroyed along with its
    // object.
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
}
