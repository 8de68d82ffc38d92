#pragma once

#include <cstdint>
#include <string>

namespace Engine {

enum class GraphicsDeviceType { Vulkan };

// What the GPU layer runs on. The first query starts the device; without a usable Vulkan
// device it throws.
class SystemInfo {
public:
    static GraphicsDeviceType GetGraphicsDeviceType() { return GraphicsDeviceType::Vulkan; }
    // The graphics interface's name: "Vulkan".
    static std::string GraphicsDeviceTypeName();
    // The device's own name ("llvmpipe (LLVM 15.0.6, 256 bits)").
    static std::string GraphicsDeviceName();
    static bool SupportsComputeShaders();
    // The largest GraphicsBuffer, in bytes, the device can make.
    static uint64_t MaxGraphicsBufferSize();
};

} // namespace Engine
