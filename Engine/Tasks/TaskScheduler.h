#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Tasks/Task.h"

namespace Engine {

// Steps the running tasks once per frame on the main thread.
class TaskScheduler {
public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task's first step at once; the rest in later frames. An error that escapes
    // a step is logged and ends that task alone.
    void Start(Task task, int32_t ownerId);
    // Stops every task of the owner; a task that stops itself ends at its next wait.
    void StopAll(int32_t ownerId);
    // Resumes every task whose wait is over; called once per frame.
    void ResumeDue();
    size_t RunningCount(int32_t ownerId) const;
    size_t RunningCount() const;
    void Clear();

private:
    struct Entry {
        Task task;
        TaskState state;
        int32_t ownerId;
    };

    void Step(Entry& entry);
    bool IsDue(const Entry& entry) const;
    void Sweep();

    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_depth = 0;
};

} // namespace Engine
