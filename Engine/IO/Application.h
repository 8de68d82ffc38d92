#pragma once

#include <filesystem>
#include <functional>

namespace Engine {

// Where the application keeps its files. Several instances of the application may run at
// once on a desktop; each has a temporary-cache folder of its own, so that none touches the
// files of another.
class Application {
public:
    // The folder every instance shares: $XDG_CACHE_HOME/orvex, else $HOME/.cache/orvex, else
    // the system's temporary folder /orvex. Created on first use; throws FileError when it
    // cannot be.
    static std::filesystem::path SharedCachePath();

    // The temporary-cache folder of this running instance: a folder of its own under
    // SharedCachePath()/instances, held through a lock on its file "instance.lock" for as long
    // as the process runs. The system drops the lock when the process ends, however it ends,
    // so an unlocked folder is one whose instance has gone. Created on first use; throws
    // FileError when it cannot be. At a normal exit the folder is removed when nothing but
    // the lock file is left in it.
    static std::filesystem::path TemporaryCachePath();

    // Hands each folder of an instance that has gone to `sweep`, holding its lock meanwhile
    // so that no starting instance takes the folder; afterwards removes the folder when
    // nothing but its lock file is left in it. Errors of `sweep` and of listing go to the
    // caller.
    static void SweepEndedInstances(const std::function<void(const std::filesystem::path& folder)>& sweep);
};

} // namespace Engine
