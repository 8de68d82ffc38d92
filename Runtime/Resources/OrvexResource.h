#pragma once

#include <cstdint>

namespace Orvex {

// The GPU copy of one asset. Only the leading UploadedCount splats are on the GPU; only
// those are sorted and drawn.
class OrvexResource {
public:
    virtual ~OrvexResource() = default;
    OrvexResource(const OrvexResource&) = delete;
    OrvexResource& operator=(const OrvexResource&) = delete;

    // Set when a batched upload starts or an upload at once has finished; never cleared.
    bool Uploaded = false;
    uint32_t UploadedCount = 0;

    // Frees the buffers; the resource is not used afterwards.
    virtual void Dispose() = 0;

protected:
    OrvexResource() = default;
};

} // namespace Orvex
