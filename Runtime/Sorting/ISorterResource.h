#pragma once

#include "Engine/Gpu/GraphicsBuffer.h"

namespace Orvex {

// One renderer's sort buffers as the renderer's GPU state and the assets' dispatches see them.
class ISorterResource {
public:
    virtual ~ISorterResource() = default;

    // Splat indices in drawing order, one uint32 per entry (an append buffer).
    virtual const Engine::GraphicsBuffer& OrderBuffer() const = 0;
    // One uint32 sort key per entry of the order buffer.
    virtual const Engine::GraphicsBuffer& InputKeys() const = 0;
    // Whether the order buffer already holds the payload to sort.
    virtual bool Initialized() const = 0;
    virtual void SetInitialized(bool initialized) = 0;
    virtual void Dispose() = 0;
};

} // namespace Orvex
