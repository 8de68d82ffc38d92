#pragma once

#include <cstdint>
#include <string>

#include "Engine/Gpu/ComputeProgramSource.h"

namespace Engine {

// A compute kernel that comes with a draw program: the camera loop runs it right before each
// of the program's draws, per camera, with the draw's values (property block, material,
// camera), one thread per item, writing a scratch buffer that the loop keeps for the draw and
// binds to both. Work the draw would redo per vertex is done once per item, in parallel.
//
// Items: the draw's instance count times the integer value named `itemsPerInstance` (1 when
// unnamed or unset). The scratch holds `itemStride` bytes per item and lives across frames,
// keyed by the buffer the draw binds under `owner` (and the draw's rank among those of the
// camera with that owner); it is freed once that buffer is disposed, or after a while unused.
struct DrawPreparation {
    const ComputeProgramSource* source = nullptr;
    std::string kernel;             // keywords: the material's keywords of the same names
    uint32_t threadGroupSize = 256; // the kernel's local size in x
    std::string itemsPerInstance;
    uint32_t itemStride = 0;        // bytes, a multiple of 4
    std::string scratch;            // the buffer parameter the kernel writes and the draw reads
    std::string owner;
};

} // namespace Engine
