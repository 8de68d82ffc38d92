/*
 * Packs a cutout into its GPU record and keeps the list of enabled cutouts that renderers search.
 */
#include "Runtime/Cutouts/OrvexCutout.h"

#include <algorithm>
#include <cstring>

#include "Engine/Scene/SceneObject.h"

namespace Orvex {

OrvexCutout::ShaderData OrvexCutout::GetShaderData(const Engine::Matrix4x4& rendererMatrix) const {
    ShaderData data{};
    if (IsActiveAndEnabled()) {
        // Applied right to left: renderer-local to world, then world to cutout-local.
        const Engine::Matrix4x4 m = GetTransform().WorldToLocalMatrix() * rendererMatrix;
        std::memcpy(data.matrix, m.m, sizeof data.matrix);
        // An inverted box gives 1 + 256 = 257.
        data.typeAndFlags = static_cast<uint32_t>(m_Type) + (m_Invert ? 256u : 0u);
    } else {
        data.typeAndFlags = 0xFFFFFFFFu;
    }
    return data;
}

void OrvexCutout::OnEnable() {
    // The check keeps a repeated enable from listing the cutout twice.
    if (std::find(m_RegisteredCutouts.begin(), m_RegisteredCutouts.end(), this) == m_RegisteredCutouts.end())
        m_RegisteredCutouts.push_back(this);
}

void OrvexCutout::OnDisable() { std::erase(m_RegisteredCutouts, this); }

} // namespace Orvex
