#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Engine/Dialogs/FileDialogBackend.h"

namespace Engine {

// A dialog answered by a script, for tests and headless runs. Answers queued beforehand go
// to the next dialogs in turn; a dialog opened with none queued stays open until Succeed
// or Cancel. Main thread only.
class ScriptedFileDialog : public FileDialogBackend {
public:
    void QueueSuccess(std::vector<std::string> paths);
    void QueueCancel();

    // Every request opened so far, oldest first.
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }
    bool IsShowing() const { return static_cast<bool>(m_done); }
    // Answer the dialog now showing; throws std::logic_error when none is.
    void Succeed(std::vector<std::string> paths);
    void Cancel();

    void Open(const FileDialogRequest& request, Done done) override;

private:
    void Answer(FileDialogResult result);

    std::deque<FileDialogResult> m_queued;
    std::vector<FileDialogRequest> m_requests;
    Done m_done;
};

} // namespace Engine
