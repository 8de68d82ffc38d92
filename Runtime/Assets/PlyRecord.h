#pragma once

#include <cstdint>

#include "Engine/Core/Errors.h"

namespace Orvex {

// One vertex record viewed in place as float32 values. Every access is checked against
// the record's property count.
class PlyRecord {
public:
    PlyRecord(const float* values, int32_t count) : m_values(values), m_count(count) {}

    int32_t Count() const { return m_count; }

    float At(int32_t index) const { return Group(index, 1)[0]; }

    // The values index .. index + size - 1; throws IndexOutOfRangeError when any of them
    // lies outside the record.
    const float* Group(int32_t index, int32_t size) const {
        if (index < 0 || size < 0 || index > m_count - size)
            throw Engine::IndexOutOfRangeError();
        return m_values + index;
    }

private:
    const float* m_values;
    int32_t m_count;
};

} // namespace Orvex
