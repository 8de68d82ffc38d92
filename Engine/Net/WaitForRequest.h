#pragma once

#include "Engine/Net/WebRequest.h"
#include "Engine/Tasks/Task.h"

namespace Engine {

// co_await WaitForRequest{request}: resumes the task in the first frame that finds the
// request done (at once when it already is). The request must outlive the wait, as it
// does when it lives in the task.
struct WaitForRequest {
    const WebRequest& request;

    bool await_ready() const { return request.IsDone(); }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        TaskState& state = detail::StateOf(h);
        detail::BeginWait(state, TaskState::Wait::Condition);
        state.condition = [r = &request] { return r->IsDone(); };
    }
    void await_resume() const noexcept {}
};

} // namespace Engine
