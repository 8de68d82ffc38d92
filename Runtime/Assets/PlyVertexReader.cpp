/*
 * Opens a PLY file, parses its header and checks that the remaining bytes cover the declared
 * vertices. Records are then read in file order, so CheckRecordsFit belongs before the first
 * ReadRecord, while the stream still stands right after the header.
 */
#include "Runtime/Assets/PlyVertexReader.h"

#include <bit>

#include "Engine/Core/Errors.h"

namespace Orvex {

// Records are little-endian float32, viewed in place.
static_assert(std::endian::native == std::endian::little);

Engine::FileStream PlyVertexReader::OpenChecked(const std::string& plyPath) {
    Engine::FileStream stream(plyPath);
    if (stream.Length() >= k_MaxFileLength)
        throw Engine::NotSupportedError("currently files larger than 2GB are not supported");
    return stream;
}

// Members initialise in declaration order: the header needs the open stream, and the record size
// and buffer need the parsed PropertyCount.
PlyVertexReader::PlyVertexReader(const std::string& plyPath)
    : m_stream(OpenChecked(plyPath)), m_header(m_stream),
      m_recordSize(static_cast<size_t>(m_header.PropertyCount) * sizeof(float)),
      m_record(new float[static_cast<size_t>(m_header.PropertyCount)]) {}

void PlyVertexReader::CheckRecordsFit() const {
    const uint64_t left = m_stream.Length() - m_stream.Position();
    const uint64_t needed = uint64_t(m_header.VertexCount) * m_recordSize;
    if (m_recordSize == 0 || needed <= left)
        return;
    // With 100 bytes left and 32-byte records, three fit, so the error reports 4 bytes at vertex
    // 3.
    const uint64_t firstShort = left / m_recordSize;
    ThrowEndOfFile(left - firstShort * m_recordSize, firstShort);
}

void PlyVertexReader::ThrowEndOfFile(uint64_t got, uint64_t vertex) {
    throw Engine::EndOfFileError("unexpected end of file, got " + std::to_string(got) + " bytes at vertex " +
                                 std::to_string(vertex));
}

} // namespace Orvex
