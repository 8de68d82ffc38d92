#pragma once

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Runtime/Resources/OrvexResource.h"

namespace Orvex {

// Buffers of the uncompressed layout, made at their final sizes and filled in place.
// A resource of 0 splats has no buffers.
class OrvexResourceUncompressed : public OrvexResource {
public:
    OrvexResourceUncompressed(uint32_t splatCount, uint8_t shBands);
    ~OrvexResourceUncompressed() override { Dispose(); }

    const Engine::GraphicsBuffer& PositionBuffer() const { return m_positionBuffer; } // float3
    const Engine::GraphicsBuffer& ScaleBuffer() const { return m_scaleBuffer; }       // float3
    const Engine::GraphicsBuffer& RotationBuffer() const { return m_rotationBuffer; } // float4
    const Engine::GraphicsBuffer& ColorBuffer() const { return m_colorBuffer; }       // float4
    const Engine::GraphicsBuffer& SHBuffer() const { return m_shBuffer; }             // float3 x coefficients

    void Dispose() override;

private:
    Engine::GraphicsBuffer m_positionBuffer;
    Engine::GraphicsBuffer m_scaleBuffer;
    Engine::GraphicsBuffer m_rotationBuffer;
    Engine::GraphicsBuffer m_colorBuffer;
    Engine::GraphicsBuffer m_shBuffer;
};

} // namespace Orvex
