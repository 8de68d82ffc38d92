#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// Which of the 32 XR interaction layers an interactor or interactable takes part in; an
// interactor acts on an interactable when their masks overlap. Built-in names: layer 0
// "Default" and layer 31 "Teleport".
struct InteractionLayerMask {
    uint32_t value = 0;

    static constexpr InteractionLayerMask Everything() { return {0xFFFFFFFFu}; }
    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // The bits of the named layers; unknown names add nothing.
    static InteractionLayerMask GetMask(std::initializer_list<std::string_view> names);

    constexpr bool Overlaps(InteractionLayerMask other) const { return (value & other.value) != 0; }
    constexpr bool operator==(const InteractionLayerMask&) const = default;
};

} // namespace Engine
