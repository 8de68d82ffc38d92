/*
 * Builds and caches a grid of copies of the default material, one row per SH band count and one
 * entry per render order.
 */
#include "Runtime/Settings/OrvexMaterial.h"

#include <stdexcept>
#include <string>

#include "Runtime/Settings/OrvexSettings.h"

namespace Orvex {

const OrvexMaterial::Grid& OrvexMaterial::Materials() {
    // Only the first entry is tested, and it stands for the whole grid: if it is empty, everything
    // is rebuilt.
    if (!m_material.empty() && !m_material[0].empty() && m_material[0][0])
        return m_material;
    if (!DefaultMaterial)
        throw std::logic_error("OrvexMaterial::Materials(): no default material to copy");
    Grid grid(4);
    for (uint32_t i = 0; i < 4; ++i) {
        // The render-order count is read again before each copy, as the settings may change.
        auto maxRenderOrder = [] {
            Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
            return settings ? settings->MaxRenderOrder : 1u;
        };
        grid[i].resize(maxRenderOrder());
        // The row size also bounds the loop, so a count that grows after the resize cannot write
        // past the row.
        for (uint32_t j = 0; j < maxRenderOrder() && j < grid[i].size(); ++j) {
            Engine::Ref<Engine::Material> copy = Engine::Object::Create<Engine::Material>(*DefaultMaterial);
            // All four are switched off first, so just the row's keyword is on whatever the
            // default material had.
            for (const char* keyword : {"SH_BANDS_0", "SH_BANDS_1", "SH_BANDS_2", "SH_BANDS_3"})
                copy->DisableKeyword(keyword);
            copy->EnableKeyword("SH_BANDS_" + std::to_string(i));
            copy->SetRenderQueue(Engine::Material::kTransparentQueue + static_cast<int>(j));
            grid[i][j] = copy;
        }
    }
    // Stored only when complete, so an exception midway leaves the old grid in place.
    m_material = std::move(grid);
    return m_material;
}

} // namespace Orvex
