#pragma once

// Private to Engine/Gpu: turns recorded GPU commands into one Vulkan submission.

#include "Engine/Gpu/GpuCommands.h"
#include "Engine/Gpu/Vulkan/VulkanDevice.h"

#include <span>
#include <string>

namespace Engine::Vulkan {

// Records `commands` in order into one command buffer, submits it and waits. Values and
// bindings apply to their program as the list is walked, so each dispatch writes the
// parameter block in force at its place. `caller` and `listName` go into error messages.
void ExecuteCommands(std::span<const GpuCommand> commands, const char* caller, const std::string& listName);

class CommandExecutor {
public:
    CommandExecutor(Device& device, VkCommandBuffer cb) : m_device(device), m_cb(cb) {}

    // One handler per command of GpuCommandList.inc.
#define ORVEX_GPU_COMMAND2(N, ...) void Execute(const GpuCommands::N& command);
#define ORVEX_GPU_COMMAND3(N, ...) void Execute(const GpuCommands::N& command);
#define ORVEX_GPU_COMMAND4(N, ...) void Execute(const GpuCommands::N& command);
#define ORVEX_GPU_COMMAND5(N, ...) void Execute(const GpuCommands::N& command);
#include "Engine/Gpu/GpuCommandList.inc"
#undef ORVEX_GPU_COMMAND2
#undef ORVEX_GPU_COMMAND3
#undef ORVEX_GPU_COMMAND4
#undef ORVEX_GPU_COMMAND5

    void SetContext(std::string context) { m_context = std::move(context); }
    // Makes the last writes visible to the host before the submission's fence.
    void Finish();

private:
    // Orders this command after the writes of the commands before it.
    void BeforeDeviceWork();

    Device& m_device;
    VkCommandBuffer m_cb;
    bool m_pendingWrites = false;
    std::string m_context;
};

} // namespace Engine::Vulkan
