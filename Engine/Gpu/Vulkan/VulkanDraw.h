#pragma once

// Private to Engine/Gpu: one submission of draws into a target.

#include "Engine/Gpu/MeshDraw.h"
#include "Engine/Gpu/Vulkan/VulkanTarget.h"
#include "Engine/Math/Color.h"

#include <optional>
#include <span>

namespace Engine::Vulkan {

void DrawMeshes(TargetResource& target, const std::optional<Color>& clear, std::span<const MeshDraw> draws,
                const char* caller);

} // namespace Engine::Vulkan
