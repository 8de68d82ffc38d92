#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Engine {

enum class FileDialogPickMode { Files, Folders, FilesAndFolders };

// One named filter: "Splat Containers" for {".ply"}.
struct FileDialogFilter {
    std::string name;
    std::vector<std::string> extensions; // with their dot
};

// What a load dialog is opened with.
struct FileDialogRequest {
    FileDialogPickMode pickMode = FileDialogPickMode::Files;
    bool allowMultiSelection = false;
    std::string initialPath;     // the folder shown first
    std::string initialFilename;
    std::string title;
    std::string loadButtonText;
    std::vector<FileDialogFilter> filters;
    bool showAllFilesFilter = true;
};

// How a dialog ended. An error (the dialog could not run) counts as a cancel.
struct FileDialogResult {
    bool confirmed = false;
    std::vector<std::string> paths;
    std::string error;
};

// A way of showing the dialog. Open returns at once; the backend calls done exactly once,
// from any thread, when the user has chosen or cancelled. FileBrowser carries the result to
// the main thread.
class FileDialogBackend {
public:
    using Done = std::function<void(FileDialogResult)>;

    virtual ~FileDialogBackend() = default;
    virtual void Open(const FileDialogRequest& request, Done done) = 0;
};

} // namespace Engine
