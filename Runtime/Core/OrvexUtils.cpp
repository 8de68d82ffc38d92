/*
 * Converts floats to integer keys and back, derives SH band counts from PLY property counts, and
 * turns a local box into a world one. The two key functions are exact inverses, so keys can be
 * compared as integers and decoded afterwards without loss.
 */
#include "Runtime/Core/OrvexUtils.h"

#include <bit>
#include <cmath>

#include "Engine/Scene/Transform.h"

namespace Orvex {

uint32_t OrvexUtils::FloatToSortableUint(float f) {
    const uint32_t b = std::bit_cast<uint32_t>(f);
    // Bits of negative floats grow with magnitude, so they are all flipped; other values only gain
    // the top bit. -1 (0xBF800000) becomes 0x407FFFFF and 1 (0x3F800000) becomes 0xBF800000, which
    // is larger.
    return (b & 0x80000000u) ? ~b : (b ^ 0x80000000u);
}

float OrvexUtils::SortableUintToFloat(uint32_t v) {
    return std::bit_cast<float>((v & 0x80000000u) ? (v ^ 0x80000000u) : ~v);
}

uint8_t OrvexUtils::CalcSHBandsFromSHPropertyCount(int32_t shPropertyCount) {
    // Unsigned wrap-around keeps the addition defined for any input.
    const int32_t q = static_cast<int32_t>(static_cast<uint32_t>(shPropertyCount) + 3u) / 3;
    const double r = std::sqrt(static_cast<double>(q)) - 1.0;
    // A negative q gives NaN; converting it the way x86 does (to INT32_MIN) keeps the low byte 0.
    if (std::isnan(r))
        return 0;
    // 45 properties give q = 16, a root of 4 and so 3 bands.
    return static_cast<uint8_t>(static_cast<int32_t>(r));
}

uint8_t OrvexUtils::CalcSHBandsFromPropertyCount(int32_t propertyCount) {
    return CalcSHBandsFromSHPropertyCount(propertyCount - k_PlyPropertyCountNoSH);
}

Engine::Bounds OrvexUtils::CalcWorldBounds(const Engine::Bounds& localBounds, const Engine::Transform& transform) {
    const Engine::Vector3 c = localBounds.center;
    const Engine::Vector3 e = localBounds.extents;
    const Engine::Vector3 corners[8] = {
        {c.x + e.x, c.y + e.y, c.z + e.z}, {c.x + e.x, c.y + e.y, c.z - e.z},
        {c.x + e.x, c.y - e.y, c.z + e.z}, {c.x + e.x, c.y - e.y, c.z - e.z},
        {c.x - e.x, c.y + e.y, c.z + e.z}, {c.x - e.x, c.y + e.y, c.z - e.z},
        {c.x - e.x, c.y - e.y, c.z + e.z}, {c.x - e.x, c.y - e.y, c.z - e.z},
    };
    const Engine::Matrix4x4 localToWorld = transform.LocalToWorldMatrix();
    // Starts from a mapped corner, since starting from an empty box at zero would pull the origin
    // in.
    Engine::Bounds result(localToWorld.MultiplyPoint3x4(corners[0]), Engine::Vector3::Zero());
    for (int i = 1; i < 8; ++i)
        result.Encapsulate(localToWorld.MultiplyPoint3x4(corners[i]));
    return result;
}

} // namespace Orvex
