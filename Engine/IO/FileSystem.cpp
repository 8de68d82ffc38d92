/*
 * Wraps file and folder calls in their error_code forms: the existence tests turn a failure into
 * false, while the operations that change or list something turn it into a FileError with the
 * paths in it. The functions share no state, so no order of calls is needed.
 */
#include "Engine/IO/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "Engine/Core/Errors.h"

namespace fs = std::filesystem;

namespace Engine {

bool File::Exists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

void File::Delete(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error)
        throw FileError("File::Delete(): cannot delete '" + path.string() + "': " + error.message());
}

void File::Move(const fs::path& source, const fs::path& destination) {
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link counts as taken. Without this
    // test, rename would silently replace an existing file.
    if (fs::exists(fs::symlink_status(destination, error)))
        throw FileError("File::Move(): '" + destination.string() + "' already exists");
    fs::rename(source, destination, error);
    if (error)
        throw FileError("File::Move(): cannot move '" + source.string() + "' to '" + destination.string() +
                        "': " + error.message());
}

bool Directory::Exists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::vector<fs::path> Directory::GetFiles(const fs::path& path) {
    std::error_code error;
    std::vector<fs::path> files;
    fs::directory_iterator it(path, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // A separate code, so an entry whose type cannot be read is skipped instead of ending the
        // listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            files.push_back(it->path());
    }
    if (error)
        throw FileError("Directory::GetFiles(): cannot list '" + path.string() + "': " + error.message());
    std::sort(files.begin(), files.end());
    return files;
}

fs::path KnownFolders::Documents() {
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / "Documents";
    return fs::temp_directory_path();
}

} // namespace Engine
