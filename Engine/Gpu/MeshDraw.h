#pragma once

#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/GraphicsProgram.h"
#include "Engine/Gpu/ShaderValue.h"

#include <cstdint>

namespace Engine {

// One instanced, indexed draw as Graphics::DrawMeshes runs it. Plain data that borrows its
// value lookup, so a caller can keep a list of them from frame to frame without allocating.
struct MeshDraw {
    GraphicsProgram program;
    uint32_t keywordMask = 0;
    BlendMode blend = BlendMode::Premultiplied;
    const ShaderValueLookup* values = nullptr;  // must outlive the DrawMeshes call
    GraphicsBuffer vertices;                    // float3 per vertex (stride 12)
    GraphicsBuffer indices;                     // uint32 triangle list
    uint32_t indexCount = 0;
    uint32_t instanceCount = 0;
    // Optional: a kernel run before every draw of the DrawMeshes call, in the same submission,
    // with the draw's values (its parameter block filled from `values` like the draw's), so
    // the draw's stages read what it wrote. Skipped when `prepareGroups` is 0.
    ComputeProgram prepare;
    int prepareKernel = -1;
    uint32_t prepareKeywordMask = 0;
    uint32_t prepareGroups = 0;
};

} // namespace Engine
