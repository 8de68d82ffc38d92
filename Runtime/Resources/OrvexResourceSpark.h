#pragma once

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Runtime/Resources/OrvexResource.h"

namespace Orvex {

// Buffers of the packed layout: one 16-byte record per splat and up to three SH word sets.
class OrvexResourceSpark : public OrvexResource {
public:
    OrvexResourceSpark(uint32_t splatCount, uint8_t shBands);
    ~OrvexResourceSpark() override { Dispose(); }

    const Engine::GraphicsBuffer& PackedSplatsBuffer() const { return m_packedSplatsBuffer; } // 4 uint32
    const Engine::GraphicsBuffer& PackedSH1Buffer() const { return m_packedSH1Buffer; }       // 2 uint32
    const Engine::GraphicsBuffer& PackedSH2Buffer() const { return m_packedSH2Buffer; }       // 4 uint32
    const Engine::GraphicsBuffer& PackedSH3Buffer() const { return m_packedSH3Buffer; }       // 4 uint32

    void Dispose() override;

private:
    Engine::GraphicsBuffer m_packedSplatsBuffer;
    Engine::GraphicsBuffer m_packedSH1Buffer;
    Engine::GraphicsBuffer m_packedSH2Buffer;
    Engine::GraphicsBuffer m_packedSH3Buffer;
};

} // namespace Orvex
