#include "Engine/Gpu/Graphics.h"

#include "Engine/Gpu/Vulkan/VulkanExecutor.h"

namespace Engine {

void Graphics::ExecuteCommandBuffer(const CommandBuffer& commands) {
    Vulkan::ExecuteCommands(commands.Commands(), "Graphics::ExecuteCommandBuffer()", commands.Name());
}

} // namespace Engine
