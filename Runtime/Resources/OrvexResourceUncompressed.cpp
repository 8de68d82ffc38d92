/*
 * Allocates one buffer per splat attribute, plus one for all SH coefficients when there are bands,
 * and frees them together in Dispose.
 */
#include "Runtime/Resources/OrvexResourceUncompressed.h"

#include "Runtime/Core/OrvexUtils.h"

namespace Orvex {

OrvexResourceUncompressed::OrvexResourceUncompressed(uint32_t splatCount, uint8_t shBands) {
    using Engine::GraphicsBuffer;
    if (splatCount == 0)
        return;
    const auto structured = GraphicsBuffer::Target::Structured;
    m_positionBuffer = GraphicsBuffer(structured, splatCount, 12, "_PositionBuffer");
    m_scaleBuffer = GraphicsBuffer(structured, splatCount, 12, "_ScaleBuffer");
    m_rotationBuffer = GraphicsBuffer(structured, splatCount, 16, "_RotationBuffer");
    m_colorBuffer = GraphicsBuffer(structured, splatCount, 16, "_ColorBuffer");
    if (shBands >= 1) {
        const uint32_t coefficients = static_cast<uint32_t>(OrvexUtils::SHBandsToCoefficientCount(shBands));
        // One element is one float3 coefficient, so a splat takes as many elements as it has
        // coefficients. The product is formed in 32 bits and has to fit them.
        m_shBuffer = GraphicsBuffer(structured, splatCount * coefficients, 12, "_SHBuffer");
    }
}

void OrvexResourceUncompressed::Dispose() {
    for (Engine::GraphicsBuffer* buffer : {&m_positionBuffer, &m_scaleBuffer, &m_rotationBuffer, &m_colorBuffer, &m_shBuffer}) {
        // Emptying the handle lets Dispose run again from the destructor.
        buffer->Dispose();
        *buffer = Engine::GraphicsBuffer();
    }
}

} // namespace Orvex
