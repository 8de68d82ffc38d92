/*
 * Streams a PLY file in one pass: the constructor writes the text header, Write appends raw floats
 * and Close reports the outcome. The vertex count is fixed in the header up front, so the caller
 * must append exactly that many records, in property order.
 */
#include "Runtime/Assets/PlyFileWriter.h"

namespace Orvex {

PlyFileWriter::PlyFileWriter(const std::string& path, uint32_t vertexCount,
                             const std::vector<std::string>& properties, const std::string& comment)
    : m_out(path, std::ios::binary | std::ios::trunc) {
    m_out << "ply\nformat binary_little_endian 1.0\n";
    if (!comment.empty())
        m_out << "comment " << comment << "\n";
    m_out << "element vertex " << vertexCount << "\n";
    for (const std::string& p : properties)
        m_out << "property float " << p << "\n";
    m_out << "end_header\n";
}

std::vector<std::string> PlyFileWriter::SplatProperties(int shCount) {
    std::vector<std::string> p = {"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2"};
    for (int i = 0; i < shCount; ++i)
        p.push_back("f_rest_" + std::to_string(i));
    for (const char* name : {"opacity", "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"})
        p.push_back(name);
    return p;
}

void PlyFileWriter::Write(const std::vector<float>& records) {
    // Copies the floats' bytes in host order, which matches the header's format line on a
    // little-endian machine.
    m_out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(float)));
}

bool PlyFileWriter::Close() {
    // Closing flushes buffered data. Stream error flags persist, so fail() also reports an earlier
    // failed open or write.
    m_out.close();
    return !m_out.fail();
}

} // namespace Orvex
