// The input-action asset reader on any text: an asset whose every action is found by its
// "Map/Action" name, or std::invalid_argument naming what is wrong.

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "Engine/Input/InputActionAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Engine::InputActionAsset> asset;
    try {
        asset = Engine::InputActionAsset::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    // Names are unique within an asset's maps and a map's actions, so the lookup finds each
    // action (a map name with a slash cannot be named this way).
    for (const auto& map : asset->ActionMaps())
        for (const auto& action : map->Actions())
            if (map->Name().find('/') == std::string::npos &&
                asset->FindAction(map->Name() + "/" + action->Name()) != action.get())
                __builtin_trap();
    return 0;
}
