#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Scene/Component.h"

namespace Orvex {

class OrvexRenderer;

// A volume that restricts which splats the renderers it targets sort and draw.
//
// The shapes are unit shapes in the cutout's local space, so the object's scale gives the
// extent: the ellipsoid is the sphere of radius 1, the box the cube of half-size 1 (both
// inclusive of their surface). A splat is kept when, if any non-inverted cutout applies, it
// lies inside at least one of them, and when it lies outside every inverted one. An inactive
// record (all ones) is ignored.
class OrvexCutout : public Engine::Component {
public:
    enum class Type : uint32_t { Ellipsoid = 0, Box = 1 };
    enum class Target : uint32_t { Parent = 0, All = 1, Specific = 2 };

    // The GPU record of one cutout as seen from one renderer.
    struct ShaderData {
        // Renderer-local position to cutout-local position, column-major.
        float matrix[16];
        // Type in bits 0..7, bit 8 when inverted; all ones when the cutout is inactive.
        uint32_t typeAndFlags;

        bool operator==(const ShaderData&) const = default;
    };
    static_assert(sizeof(ShaderData) == 68, "the GPU reads 68-byte records");
    static constexpr int32_t ShaderDataSize = sizeof(ShaderData);

    bool m_Invert = false;
    Type m_Type = Type::Ellipsoid;
    Target m_Target = Target::Parent;
    // The renderer a Specific cutout applies to (kept out of the inspector).
    Engine::Ref<OrvexRenderer> m_SpecifcRenderer;

    // Enabled cutouts, in the order they were enabled.
    static const std::vector<OrvexCutout*>& RegisteredCutouts() { return m_RegisteredCutouts; }

    ShaderData GetShaderData(const Engine::Matrix4x4& rendererMatrix) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<OrvexCutout*> m_RegisteredCutouts;
};

} // namespace Orvex
