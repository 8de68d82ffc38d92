/*
 * Translates between layer names and indices through a fixed table, and combines names into a bit
 * mask.
 */
#include "Engine/Scene/LayerMask.h"

#include <array>

namespace Engine {

namespace {
constexpr std::array<std::string_view, 32> kNames{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed entries of the table are empty, so an empty name would otherwise match one of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < 32; ++i)
        if (kNames[size_t(i)] == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? std::string(kNames[size_t(layer)]) : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    // "Default" and "UI" are layers 0 and 5, which gives 1 | 32 = 33.
    for (std::string_view name : names)
        if (const int layer = NameToLayer(name); layer >= 0)
            mask |= 1u << layer;
    return static_cast<int>(mask);
}

} // namespace Engine
