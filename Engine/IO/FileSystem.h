#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

// Plain file and folder operations with errors as FileError, naming the path and the
// system's reason.
class File {
public:
    // A regular file (after following links) is there; never throws.
    static bool Exists(const std::filesystem::path& path);
    // Removes the file; a missing file is no error. Throws FileError when it stays.
    static void Delete(const std::filesystem::path& path);
    // Renames source to destination on the same file system; throws FileError when the
    // destination exists or the move fails.
    static void Move(const std::filesystem::path& source, const std::filesystem::path& destination);
};

class Directory {
public:
    // A folder (after following links) is there; never throws.
    static bool Exists(const std::filesystem::path& path);
    // The regular files directly in the folder (subfolders are not entered), sorted by
    // name so that every run visits them in the same order. Throws FileError.
    static std::vector<std::filesystem::path> GetFiles(const std::filesystem::path& path);
};

// Folders the platform names for the user.
class KnownFolders {
public:
    // $XDG_DOCUMENTS_DIR when absolute, else $HOME/Documents, else the system's temporary
    // folder. Not created: the caller tests whether it exists.
    static std::filesystem::path Documents();
};

} // namespace Engine
