#pragma once

#include <string>

namespace Viewer {

// What a catalog tile needs of the scene loader: start streaming a scene from a URL. The
// loader on the catalog's object implements it; a click never waits for a running download,
// it replaces it.
class ISceneStreamer {
public:
    virtual void StartWebStreamDirectly(const std::string& directUrl) = 0;

protected:
    ~ISceneStreamer() = default;
};

} // namespace Viewer
