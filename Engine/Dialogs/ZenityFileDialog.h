#pragma once

#include <string>
#include <thread>
#include <vector>

#include "Engine/Dialogs/FileDialogBackend.h"

namespace Engine {

// The desktop's dialog: runs zenity and waits for it on a thread of its own.
class ZenityFileDialog : public FileDialogBackend {
public:
    ~ZenityFileDialog() override;

    // zenity on PATH, or empty.
    static std::string FindZenity();
    // A display to show a window on ($DISPLAY or $WAYLAND_DISPLAY).
    static bool HasDisplay();
    // zenity's command line for a request (without the program name).
    static std::vector<std::string> Arguments(const FileDialogRequest& request);

    void Open(const FileDialogRequest& request, Done done) override;

private:
    std::thread m_thread;
};

} // namespace Engine
