/*
 * Plays the user's part with prepared answers. Open records the request and holds its callback; a
 * queued answer is then given before Open returns, otherwise the callback waits for Succeed or
 * Cancel.
 */
#include "Engine/Dialogs/ScriptedFileDialog.h"

#include <stdexcept>

namespace Engine {

void ScriptedFileDialog::QueueSuccess(std::vector<std::string> paths) {
    m_queued.push_back({true, std::move(paths), {}});
}

void ScriptedFileDialog::QueueCancel() { m_queued.push_back({false, {}, {}}); }

void ScriptedFileDialog::Succeed(std::vector<std::string> paths) { Answer({true, std::move(paths), {}}); }

void ScriptedFileDialog::Cancel() { Answer({false, {}, {}}); }

void ScriptedFileDialog::Answer(FileDialogResult result) {
    if (!m_done)
        throw std::logic_error("ScriptedFileDialog::Answer(): no dialog is showing");
    // Moved out and cleared first, so the dialog no longer counts as showing while the callback
    // runs, and the callback may open the next one.
    Done done = std::move(m_done);
    m_done = nullptr;
    done(std::move(result));
}

void ScriptedFileDialog::Open(const FileDialogRequest& request, Done done) {
    m_requests.push_back(request);
    m_done = std::move(done);
    if (!m_queued.empty()) {
        FileDialogResult next = std::move(m_queued.front());
        m_queued.pop_front();
        Answer(std::move(next));
    }
}

} // namespace Engine
