#include "Engine/Gpu/SystemInfo.h"

#include "Engine/Gpu/Vulkan/VulkanDevice.h"
#include "Engine/Log/Log.h"

#include <exception>

namespace Engine {

std::string SystemInfo::GraphicsDeviceTypeName() { return "Vulkan"; }

std::string SystemInfo::GraphicsDeviceName() { return Vulkan::Device::Get().Name(); }

bool SystemInfo::SupportsComputeShaders() {
    // Only devices with a compute queue are ever picked, so this asks whether one started.
    try {
        Vulkan::Device::Get();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("SystemInfo::SupportsComputeShaders(): ") + e.what());
        return false;
    }
}

uint64_t SystemInfo::MaxGraphicsBufferSize() { return Vulkan::Device::Get().MaxBufferBytes(); }

} // namespace Engine
