#include "Engine/IO/Application.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Engine/Core/Errors.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {
constexpr const char* kInstancesFolder = "instances";
constexpr const char* kLockFile = "instance.lock";
// Names tried before giving up: one per instance that holds a folder of our name.
constexpr int kMaxAttempts = 64;

fs::path CacheRoot() {
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / ".cache";
    return fs::temp_directory_path();
}

fs::path SharedRoot() { return CacheRoot() / "orvex"; }

fs::path CreateFolder(const fs::path& path, const char* caller) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        throw FileError(std::string(caller) + ": cannot create '" + path.string() + "': " + error.message());
    return path;
}

// True when `path` is a folder itself, not a link to one, or names nothing.
bool IsFolderOrAbsent(const fs::path& path) {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    return type == fs::file_type::directory || type == fs::file_type::not_found;
}

// An open lock file, closed (and so unlocked) when it goes.
class LockFile {
public:
    LockFile() = default;
    explicit LockFile(int fd) : m_fd(fd) {}
    LockFile(LockFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    LockFile& operator=(LockFile&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~LockFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }

    // Takes the lock without waiting and checks that the path still names this file: the
    // sweep of another instance may have removed it between our opening and our locking.
    bool TryLock(const fs::path& path) const {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            return false;
        struct stat opened {}, named {};
        return ::fstat(m_fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
    }

private:
    int m_fd = -1;
};

struct InstanceState {
    std::mutex mutex;
    fs::path root;   // the shared folder the instance folder was taken under
    fs::path folder; // this instance's folder
    LockFile lock;
};

InstanceState& State() {
    static InstanceState state;
    return state;
}

// Removes the folder when nothing but its lock file is left in it; the lock is held meanwhile,
// so no other instance takes or sweeps it.
void RemoveIfOnlyTheLock(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != kLockFile)
            return;
    if (error)
        return;
    fs::remove(folder / kLockFile, error);
    fs::remove(folder, error);
}

// At a normal end the instance takes its folder away when it left nothing else there.
void ReleaseAtExit() {
    InstanceState& state = State();
    std::lock_guard guard(state.mutex);
    if (state.lock.IsOpen())
        RemoveIfOnlyTheLock(state.folder);
    state.lock = LockFile();
}

// Takes a folder of our own under `instances`, named after the process where that is free.
void TakeInstanceFolder(InstanceState& state, const fs::path& root) {
    const fs::path instances = CreateFolder(root / kInstancesFolder, "Application::TemporaryCachePath()");
    const std::string pid = std::to_string(::getpid());
    int suffix = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const fs::path candidate = instances / (suffix == 0 ? pid : pid + "-" + std::to_string(suffix));
        // A link (or a file) of that name is no folder of ours: the loader deletes in its folder.
        if (!IsFolderOrAbsent(candidate)) {
            ++suffix;
            continue;
        }
        const fs::path folder = CreateFolder(candidate, "Application::TemporaryCachePath()");
        const fs::path lockPath = folder / kLockFile;
        LockFile lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // Another instance's sweep may remove the folder between its making and this opening.
        if (!lock.IsOpen() && errno == ENOENT)
            continue;
        if (!lock.IsOpen())
            throw FileError("Application::TemporaryCachePath(): cannot open '" + lockPath.string() +
                            "': " + std::strerror(errno));
        if (lock.TryLock(lockPath)) {
            static const bool released = std::atexit(ReleaseAtExit) == 0;
            (void)released;
            state.root = root;
            state.folder = folder;
            state.lock = std::move(lock);
            return;
        }
        // Held by a running instance: try the next name. Removed under us: try this one again.
        if (::access(lockPath.c_str(), F_OK) == 0)
            ++suffix;
    }
    throw FileError("Application::TemporaryCachePath(): no instance folder is free under '" + instances.string() + "'");
}
} // namespace

fs::path Application::SharedCachePath() {
    return CreateFolder(SharedRoot(), "Application::SharedCachePath()");
}

fs::path Application::TemporaryCachePath() {
    const fs::path root = SharedCachePath();
    InstanceState& state = State();
    std::lock_guard guard(state.mutex);
    // The shared folder changes only where the environment does (tests); the folder taken
    // under the old one is let go.
    if (state.root != root || !state.lock.IsOpen()) {
        state.lock = LockFile();
        TakeInstanceFolder(state, root);
    }
    return CreateFolder(state.folder, "Application::TemporaryCachePath()");
}

void Application::SweepEndedInstances(const std::function<void(const fs::path& folder)>& sweep) {
    const fs::path instances = SharedRoot() / kInstancesFolder;
    std::error_code error;
    if (!fs::is_directory(instances, error))
        return;
    fs::path own;
    {
        InstanceState& state = State();
        std::lock_guard guard(state.mutex);
        if (state.lock.IsOpen())
            own = state.folder;
    }
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(instances))
        // A link is followed by nothing that deletes: what it leads to is not ours.
        if (entry.symlink_status().type() == fs::file_type::directory && entry.path() != own)
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());

    for (const fs::path& folder : folders) {
        const fs::path lockPath = folder / kLockFile;
        // No lock file: an instance setting its folder up, or no folder of ours.
        LockFile lock(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC));
        if (!lock.IsOpen() || !lock.TryLock(lockPath))
            continue;
        sweep(folder);
        RemoveIfOnlyTheLock(folder);
    }
}

} // namespace Engine
