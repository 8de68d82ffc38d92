/*
 * Carries a dialog's answer from whatever thread the backend uses to the main thread.
 * ShowLoadDialog stores the callbacks and opens the backend, whose answer only goes into a locked
 * queue; a frame-start hook on the current World empties that queue and runs the matching
 * callback. A generation number, raised when the World's hook goes away, marks which answers are
 * still wanted.
 */
#include "Engine/Dialogs/FileBrowser.h"

#include <deque>
#include <mutex>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Dialogs/ScriptedFileDialog.h"
#include "Engine/Dialogs/ZenityFileDialog.h"
#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"

namespace Engine {

namespace {
struct Pending {
    uint64_t generation;
    FileDialogResult result;
};

struct State {
    std::mutex mutex; // guards results: backends answer from their own threads
    std::deque<Pending> results;
    uint64_t generation = 1;
    // Main thread only:
    std::shared_ptr<FileDialogBackend> backend;
    FileBrowser::OnSuccess onSuccess;
    FileBrowser::OnCancel onCancel;
    bool open = false;
    bool attached = false;
};

State& TheState() {
    static State state;
    return state;
}

// Example: a dialog opened in generation 1 is still showing when its World ends, and the
// generation becomes 2. Its late answer carries 1 and is skipped in DeliverResults.
void Forget(State& state) {
    std::lock_guard lock(state.mutex);
    state.results.clear();
    ++state.generation; // answers of dialogs opened in that World are dropped
    state.open = false;
    state.onSuccess = nullptr;
    state.onCancel = nullptr;
}

// Held by the World's frame hook; when that World ends, its open dialog is forgotten.
struct WorldAttachment {
    WorldAttachment() = default;
    WorldAttachment(const WorldAttachment&) = delete;
    WorldAttachment& operator=(const WorldAttachment&) = delete;
    ~WorldAttachment() {
        State& state = TheState();
        state.attached = false;
        Forget(state);
    }
};

void DeliverResults() {
    State& state = TheState();
    std::deque<Pending> results;
    uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        // Taken out under the lock so that callbacks run without it; a callback that opens another
        // dialog needs the same non-recursive mutex.
        results.swap(state.results);
        generation = state.generation;
    }
    for (Pending& pending : results) {
        if (pending.generation != generation || !state.open)
            continue;
        // Closed and emptied before the callback runs, so the callback may call ShowLoadDialog and
        // store new callbacks without them being overwritten.
        state.open = false;
        FileBrowser::OnSuccess onSuccess = std::move(state.onSuccess);
        FileBrowser::OnCancel onCancel = std::move(state.onCancel);
        if (!pending.result.error.empty())
            Log::Warning(pending.result.error);
        if (pending.result.confirmed) {
            if (onSuccess)
                RunGuarded([&] { onSuccess(pending.result.paths); });
        } else if (onCancel) {
            RunGuarded([&] { onCancel(); });
        }
    }
}

void AttachToWorld(State& state) {
    if (state.attached)
        return;
    auto attachment = std::make_shared<WorldAttachment>();
    // The hook's shared pointer ties the attachment to the hook: when the last copy of the hook is
    // destroyed, the destructor above clears the state and allows attaching to the next World.
    World::Current().AddFrameStartHook([attachment] { DeliverResults(); });
    state.attached = true;
}
} // namespace

bool FileBrowser::ShowLoadDialog(OnSuccess onSuccess, OnCancel onCancel, const FileDialogRequest& request) {
    State& state = TheState();
    if (state.open)
        return false;
    AttachToWorld(state);
    std::shared_ptr<FileDialogBackend> backend = Backend();
    // The state is complete before the backend opens, because a backend may answer from inside
    // Open.
    state.open = true;
    state.onSuccess = std::move(onSuccess);
    state.onCancel = std::move(onCancel);
    uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        generation = state.generation;
    }
    // Captures the generation by value, as the current one may have moved on by the time the
    // answer comes. The lock above is already released, since an answer given inside Open takes it
    // again here.
    backend->Open(request, [generation](FileDialogResult result) {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        s.results.push_back({generation, std::move(result)});
    });
    return true;
}

bool FileBrowser::IsOpen() { return TheState().open; }

void FileBrowser::SetBackend(std::shared_ptr<FileDialogBackend> backend) { TheState().backend = std::move(backend); }

std::shared_ptr<FileDialogBackend> FileBrowser::Backend() {
    State& state = TheState();
    // The choice is made once and kept until SetBackend. Setting null makes the next call choose
    // again.
    if (!state.backend) {
        if (ZenityFileDialog::HasDisplay() && !ZenityFileDialog::FindZenity().empty())
            state.backend = std::make_shared<ZenityFileDialog>();
        else
            state.backend = std::make_shared<ScriptedFileDialog>();
    }
    return state.backend;
}

} // namespace Engine
