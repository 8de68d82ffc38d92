#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Orvex {

// Writes a binary little-endian PLY file of float vertex properties: the header at once, then
// the records in as many appends as the caller likes.
class PlyFileWriter {
public:
    // Opens `path`, truncating it, and writes the header for `vertexCount` vertices of the
    // given float properties, with `comment` as a comment line unless it is empty.
    PlyFileWriter(const std::string& path, uint32_t vertexCount, const std::vector<std::string>& properties,
                  const std::string& comment = {});

    // The properties as training tools write them: x y z nx ny nz f_dc_0..2
    // f_rest_0..shCount-1 opacity scale_0..2 rot_0..3.
    static std::vector<std::string> SplatProperties(int shCount);

    // Appends the records' floats as they are.
    void Write(const std::vector<float>& records);
    // Closes the file; false when opening it or any write failed.
    bool Close();

private:
    std::ofstream m_out;
};

} // namespace Orvex
