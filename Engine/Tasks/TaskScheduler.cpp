#include "Engine/Tasks/TaskScheduler.h"

#include <algorithm>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Time/Time.h"

namespace Engine {

namespace detail {
void BeginWait(TaskState& state, TaskState::Wait wait) {
    state.wait = wait;
    state.frame = Time::FrameCount();
    state.condition = nullptr;
}
double ScaledNow() { return Time::TimeSinceStart(); }
double RealNow() { return Time::RealtimeSinceStartup(); }
} // namespace detail

namespace {
// Clock values are sums of frame deltas; allow their rounding.
constexpr double kTimeEpsilon = 1e-9;
} // namespace

TaskScheduler::~TaskScheduler() { Clear(); }

void TaskScheduler::Start(Task task, int32_t ownerId) {
    if (!task.Valid() || task.Done())
        return;
    auto entry = std::make_unique<Entry>();
    entry->ownerId = ownerId;
    entry->task = std::move(task);
    entry->task.GetHandle().promise().state = &entry->state;
    entry->state.current = entry->task.GetHandle();
    Entry& ref = *entry;
    m_entries.push_back(std::move(entry));
    Step(ref);
    Sweep();
}

void TaskScheduler::Step(Entry& entry) {
    if (entry.state.cancelled)
        return;
    entry.state.wait = TaskState::Wait::None;
    ++m_depth;
    entry.state.current.resume();
    --m_depth;
    Task::Handle root = entry.task.GetHandle();
    if (root.done()) {
        if (root.promise().error)
            LogEscapedError(root.promise().error);
        entry.state.cancelled = true;
    }
}

bool TaskScheduler::IsDue(const Entry& entry) const {
    const TaskState& s = entry.state;
    if (s.cancelled || Time::FrameCount() <= s.frame)
        return false;
    switch (s.wait) {
    case TaskState::Wait::None:
    case TaskState::Wait::NextFrame: return true;
    case TaskState::Wait::ScaledTime: return Time::TimeSinceStart() + kTimeEpsilon >= s.until;
    case TaskState::Wait::RealTime: return Time::RealtimeSinceStartup() + kTimeEpsilon >= s.until;
    case TaskState::Wait::Condition: {
        bool ready = false;
        // A condition that throws ends its task like an error in a step.
        if (!RunGuarded([&] { ready = s.condition && s.condition(); }))
            const_cast<TaskState&>(s).cancelled = true;
        return ready;
    }
    }
    return false;
}

void TaskScheduler::ResumeDue() {
    // Tasks started during this pass wait for the next frame. A condition runs outside any
    // step yet may stop tasks, its own among them: the pass counts as running so that no
    // entry is freed under it.
    ++m_depth;
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* entry = m_entries[i].get();
        if (entry && IsDue(*entry))
            Step(*entry);
    }
    --m_depth;
    Sweep();
}

void TaskScheduler::StopAll(int32_t ownerId) {
    for (auto& entry : m_entries)
        if (entry && entry->ownerId == ownerId)
            entry->state.cancelled = true;
    Sweep();
}

void TaskScheduler::Sweep() {
    // Frames are destroyed only when no task is running, so a task may stop itself.
    if (m_depth > 0)
        return;
    std::vector<std::unique_ptr<Entry>> finished;
    auto it = std::stable_partition(m_entries.begin(), m_entries.end(),
                                    [](const auto& e) { return e && !e->state.cancelled; });
    std::move(it, m_entries.end(), std::back_inserter(finished));
    m_entries.erase(it, m_entries.end());
    finished.clear(); // destroying a frame may run destructors that start or stop tasks
}

size_t TaskScheduler::RunningCount(int32_t ownerId) const {
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [&](const auto& e) { return e && !e->state.cancelled && e->ownerId == ownerId; });
}

size_t TaskScheduler::RunningCount() const {
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [](const auto& e) { return e && !e->state.cancelled; });
}

void TaskScheduler::Clear() {
    for (auto& entry : m_entries)
        if (entry)
            entry->state.cancelled = true;
    const int depth = m_depth;
    m_depth = 0;
    Sweep();
    m_depth = depth;
}

} // namespace Engine
