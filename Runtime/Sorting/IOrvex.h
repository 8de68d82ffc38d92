#pragma once

#include <cstdint>

#include "Engine/Math/Matrix4x4.h"

namespace Engine {
class CommandBuffer;
class Transform;
} // namespace Engine

namespace Orvex {

class ISorterResource;

// The sorter's view of a renderer.
class IOrvex {
public:
    virtual ~IOrvex() = default;

    // The renderer's pose; its local-to-world matrix goes into the model-view matrix.
    virtual Engine::Transform& OrvexTransform() = 0;
    // Splats to sort and draw: the leading entries of the order buffer.
    virtual uint32_t RemainingCount() const = 0;
    virtual ISorterResource* SorterResource() = 0;
    // Enabled, with its object active.
    virtual bool OrvexActiveAndEnabled() const = 0;
    // Can be sorted and drawn now.
    virtual bool Valid() const = 0;
    // This frame sorts this renderer.
    virtual bool ComputeSortRequired() const = 0;
    // Records the depth keys of the renderer's splats for that model-view matrix.
    virtual void ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv) = 0;
};

} // namespace Orvex
