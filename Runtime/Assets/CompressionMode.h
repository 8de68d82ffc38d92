#pragma once

#include <cstdint>

namespace Orvex {

// Memory layout of a splat asset; also the index of the settings' material list.
enum class CompressionMode : int32_t {
    Uncompressed = 0,
    Spark = 1,
};

} // namespace Orvex
