#pragma once

// Private to Engine/XR/OpenXR's sources: the OpenXR headers with the Vulkan binding, and the
// check every call goes through.

#include <vulkan/vulkan.h>
#define XR_USE_GRAPHICS_API_VULKAN
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <string>

namespace Engine::OpenXR {

// "XR_ERROR_..." for a result (the instance may be none).
std::string ResultName(XrInstance instance, XrResult result);

// Throws std::runtime_error("OpenXRHost: <what>: <result name>") unless the call succeeded.
void Check(XrInstance instance, XrResult result, const char* what);

// An OpenXR structure, zeroed, with its type set.
template <class T>
T Make(XrStructureType type) {
    T value{};
    value.type = type;
    return value;
}

} // namespace Engine::OpenXR
