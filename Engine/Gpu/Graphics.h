#pragma once

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/MeshDraw.h"
#include "Engine/Gpu/RenderTarget.h"
#include "Engine/Math/Color.h"

#include <optional>
#include <span>

namespace Engine {

class Graphics {
public:
    // Runs the commands in order on the device, with the barriers between them that each
    // command's reads of earlier writes need, and waits until they are done.
    static void ExecuteCommandBuffer(const CommandBuffer& commands);

    // Draws into the target in list order, after every GPU write submitted before, and waits.
    // The target is first cleared to `clear` when given, else it keeps what it holds. Draws
    // without instances or indices are skipped. Clip space is the GPU layer's: x right, y up,
    // depth 0..1; the draws neither test nor write depth.
    static void DrawMeshes(const RenderTarget& target, const std::optional<Color>& clear,
                           std::span<const MeshDraw> draws);

    // Shows every window image drawn into since the last call.
    static void PresentFrame();
};

} // namespace Engine
