#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Dialogs/FileDialogBackend.h"

namespace Engine {

// The platform's file-browser dialog. Showing it never waits for the user: the choice
// arrives through one of the two callbacks, always later, at the start of a frame of the
// running World, each at its own error boundary. One dialog at a time.
class FileBrowser {
public:
    using OnSuccess = std::function<void(const std::vector<std::string>& paths)>;
    using OnCancel = std::function<void()>;

    // Opens a load dialog. Returns false, and calls nothing, while a dialog is open.
    static bool ShowLoadDialog(OnSuccess onSuccess, OnCancel onCancel, const FileDialogRequest& request);
    static bool IsOpen();

    // The backend used from the next ShowLoadDialog on. Without one set: zenity on a desktop
    // with a display and zenity installed, otherwise a ScriptedFileDialog that stays open
    // until answered.
    static void SetBackend(std::shared_ptr<FileDialogBackend> backend);
    static std::shared_ptr<FileDialogBackend> Backend();
};

} // namespace Engine
