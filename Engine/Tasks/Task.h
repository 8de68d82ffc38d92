#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>

namespace Engine {

// What a running task waits for; owned by the scheduler, shared by a task and the tasks
// it awaits.
struct TaskState {
    enum class Wait { None, NextFrame, ScaledTime, RealTime, Condition };

    std::coroutine_handle<> current; // the innermost awaiting coroutine, resumed next
    Wait wait = Wait::None;
    int64_t frame = 0;               // frame in which the wait began
    double until = 0;
    std::function<bool()> condition;
    bool cancelled = false;
};

// A cooperative task: a C++20 coroutine owned by a component and stepped on the main
// thread. Start it with Component::StartTask; its first step runs inside that call.
// Awaiting another Task runs it as part of this one; its errors propagate to the awaiter.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        TaskState* state = nullptr;
        std::coroutine_handle<> parent;
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }

        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                promise_type& p = h.promise();
                if (p.parent) {
                    p.state->current = p.parent;
                    return p.parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = other.m_handle;
            other.m_handle = {};
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }
    Handle GetHandle() const { return m_handle; }

    // Awaiting a task from another task.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) {
        promise_type& child = m_handle.promise();
        child.parent = parent;
        child.state = parent.promise().state;
        child.state->current = m_handle;
        return m_handle;
    }
    void await_resume() {
        if (m_handle && m_handle.promise().error)
            std::rethrow_exception(m_handle.promise().error);
    }

private:
    explicit Task(Handle handle) : m_handle(handle) {}
    void Reset() {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

    Handle m_handle;
};

namespace detail {
template <typename Promise>
TaskState& StateOf(std::coroutine_handle<Promise> h) {
    TaskState* state = h.promise().state;
    if (!state)
        throw std::logic_error("Task: awaited outside a started task");
    return *state;
}
void BeginWait(TaskState& state, TaskState::Wait wait);
double ScaledNow();
double RealNow();
} // namespace detail

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        detail::BeginWait(detail::StateOf(h), TaskState::Wait::NextFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first frame whose scaled time has reached now + seconds (at least the next).
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        TaskState& state = detail::StateOf(h);
        detail::BeginWait(state, TaskState::Wait::ScaledTime);
        state.until = detail::ScaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// As WaitForSeconds on the real clock, which pausing or scaling time does not affect.
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        TaskState& state = detail::StateOf(h);
        detail::BeginWait(state, TaskState::Wait::RealTime);
        state.until = detail::RealNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        TaskState& state = detail::StateOf(h);
        detail::BeginWait(state, TaskState::Wait::Condition);
        state.condition = condition;
    }
    void await_resume() const noexcept {}
};

} // namespace Engine
