#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Runtime/Core/SplatArray.h"

namespace Orvex {

// Copies splats [first, first + count) of an array holding `perSplat` values per splat into
// the same buffer elements (one element per splat); `caller` starts the error messages.
template <typename T>
void CopySplats(const Engine::GraphicsBuffer& buffer, const SplatArray<T>& array, size_t perSplat, size_t first,
                size_t count, const char* caller) {
    if (!buffer)
        throw std::runtime_error(std::string(caller) + ": the resource has no buffer for the data");
    if ((first + count) * perSplat > array.size())
        throw std::out_of_range(std::string(caller) + ": the asset's array holds " + std::to_string(array.size()) +
                                " elements, not " + std::to_string((first + count) * perSplat));
    Engine::GraphicsBuffer target = buffer;
    target.SetData(array.data() + first * perSplat, static_cast<uint32_t>(first), static_cast<uint32_t>(count));
}

} // namespace Orvex
