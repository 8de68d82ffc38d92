#pragma once

#include <vector>

#include "Engine/Core/DataObject.h"
#include "Engine/Core/Ref.h"
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Rendering/Material.h"

namespace Orvex {

// The material set of one compression mode: the draw material and the two compute
// programs that work on that mode's buffers.
class OrvexMaterial : public Engine::DataObject {
public:
    using Grid = std::vector<std::vector<Engine::Ref<Engine::Material>>>;

    Engine::Ref<Engine::Material> DefaultMaterial;
    Engine::ComputeProgram CalcDepthShader; // depth keys, first kernel
    Engine::ComputeProgram InitOrderShader; // surviving order, kernel "InitOrder"

    // Copies of DefaultMaterial: row i for assets with i SH bands (keyword "SH_BANDS_i"),
    // entry j for render order j (queue 3000 + j). Built on first use.
    const Grid& Materials();
    // Drops the grid, so the next read builds new copies.
    void Reset() { m_material.clear(); }

private:
    Grid m_material;
};

} // namespace Orvex
