/*
 * Passes whole-frame work to the Vulkan layer, adding the public method's name for error messages
 * and, for command buffers, the buffer's own name; it keeps no state itself.
 */
#include "Engine/Gpu/Graphics.h"

#include "Engine/Gpu/Vulkan/VulkanDraw.h"
#include "Engine/Gpu/Vulkan/VulkanExecutor.h"
#include "Engine/Gpu/Vulkan/VulkanSwapchain.h"

namespace Engine {

void Graphics::ExecuteCommandBuffer(const CommandBuffer& commands) {
    Vulkan::ExecuteCommands(commands.Commands(), "Graphics::ExecuteCommandBuffer()", commands.Name());
}

void Graphics::DrawMeshes(const RenderTarget& target, const std::optional<Color>& clear,
                          std::span<const MeshDraw> draws) {
    const char* caller = "Graphics::DrawMeshes()";
    // The target is resolved first, with the same caller name as the draw.
    Vulkan::DrawMeshes(target.Resource(caller), clear, draws, caller);
}

void Graphics::PresentFrame() { Vulkan::SwapchainTarget::PresentAll(); }

} // namespace Engine
