#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Engine {
class FileStream;
}

namespace Orvex {

// What the header of a splat PLY file declares. Offsets count properties, not bytes.
class PlyHeaderInfo {
public:
    // Real headers are a few hundred bytes; these bound what a hostile file can make the
    // reader hold.
    static constexpr size_t k_MaxLineLength = size_t(64) << 10;
    static constexpr uint64_t k_MaxHeaderLength = uint64_t(1) << 20;

    // Reads the header from a stream at the first byte of the file; leaves the stream at
    // the first byte after the "end_header" line, or at its end when there is none.
    // Throws NotSupportedError for a header longer than k_MaxHeaderLength bytes, a format
    // other than binary_little_endian and a counted property that is no float; FormatError
    // or OverflowError for a vertex count that is no unsigned 32-bit number.
    explicit PlyHeaderInfo(Engine::FileStream& stream);

    // The next line without its line feed and one trailing carriage return, decoded as
    // UTF-8 (invalid bytes become U+FFFD); nothing when the stream is already at its end.
    // Throws NotSupportedError for a line of more than k_MaxLineLength bytes.
    static std::optional<std::string> ReadLine(Engine::FileStream& stream);

    uint32_t VertexCount = 0;
    int32_t PropertyCount = 0;
    int32_t SHPropertyCount = 0;
    int32_t PositionOffset = -1;
    int32_t ColorOffset = -1;
    int32_t SHOffset = -1;
    int32_t OpacityOffset = -1;
    int32_t ScaleOffset = -1;
    int32_t RotationOffset = -1;
};

} // namespace Orvex
