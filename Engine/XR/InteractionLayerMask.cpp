/*
 * Translates between layer numbers and the two built-in names, and builds masks from names.
 */
#include "Engine/XR/InteractionLayerMask.h"

namespace Engine {

namespace {
constexpr int kTeleportLayer = 31;
} // namespace

int InteractionLayerMask::NameToLayer(std::string_view name) {
    if (name == "Default")
        return 0;
    if (name == "Teleport")
        return kTeleportLayer;
    return -1;
}

std::string InteractionLayerMask::LayerToName(int layer) {
    if (layer == 0)
        return "Default";
    if (layer == kTeleportLayer)
        return "Teleport";
    // Layers 1 to 30, and numbers out of range, give an empty string.
    return {};
}

InteractionLayerMask InteractionLayerMask::GetMask(std::initializer_list<std::string_view> names) {
    InteractionLayerMask mask;
    // "Default" and "Teleport" together give 0x80000001. The shifted one is unsigned because layer
    // 31 uses the top bit.
    for (std::string_view name : names)
        if (const int layer = NameToLayer(name); layer >= 0)
            mask.value |= 1u << layer;
    return mask;
}

} // namespace Engine
