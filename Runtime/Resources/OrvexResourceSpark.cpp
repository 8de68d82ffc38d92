/*
 * Allocates the packed layout's buffers from the splat and SH band counts and frees them in
 * Dispose, which the destructor runs too.
 */
#include "Runtime/Resources/OrvexResourceSpark.h"

namespace Orvex {

OrvexResourceSpark::OrvexResourceSpark(uint32_t splatCount, uint8_t shBands) {
    using Engine::GraphicsBuffer;
    if (splatCount == 0)
        return;
    const auto structured = GraphicsBuffer::Target::Structured;
    m_packedSplatsBuffer = GraphicsBuffer(structured, splatCount, 16, "_PackedSplatsBuffer");
    if (shBands >= 1)
        m_packedSH1Buffer = GraphicsBuffer(structured, splatCount, 8, "_PackedSH1Buffer");
    // The sets add up: 2 bands make the first two SH buffers and leave the third handle empty.
    if (shBands >= 2)
        m_packedSH2Buffer = GraphicsBuffer(structured, splatCount, 16, "_PackedSH2Buffer");
    if (shBands == 3)
        m_packedSH3Buffer = GraphicsBuffer(structured, splatCount, 16, "_PackedSH3Buffer");
}

void OrvexResourceSpark::Dispose() {
    for (Engine::GraphicsBuffer* buffer : {&m_packedSplatsBuffer, &m_packedSH1Buffer, &m_packedSH2Buffer, &m_packedSH3Buffer}) {
        // An empty handle replaces each buffer, so the destructor's Dispose finds nothing left to
        // free after an explicit one.
        buffer->Dispose();
        *buffer = Engine::GraphicsBuffer();
    }
}

} // namespace Orvex
