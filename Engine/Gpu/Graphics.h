#pragma once

#include "Engine/Gpu/CommandBuffer.h"

namespace Engine {

class Graphics {
public:
    // Runs the commands in order on the device, with the barriers between them that each
    // command's reads of earlier writes need, and waits until they are done.
    static void ExecuteCommandBuffer(const CommandBuffer& commands);
};

} // namespace Engine
