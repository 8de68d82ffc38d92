#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "Runtime/Core/SplatArrayMemory.h"

namespace Orvex {

// Fixed-size array of per-splat values, allocated once and left uninitialised: the reader
// writes every element, so zero-filling first would only double the memory traffic.
// Large arrays ask for transparent huge pages, which cuts the page faults of a fresh
// array by a factor of 512.
template <typename T>
class SplatArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    SplatArray() = default;
    explicit SplatArray(size_t count)
        : m_data(static_cast<T*>(SplatArrayMemory::Allocate(count * sizeof(T)))), m_count(count) {}
    ~SplatArray() { SplatArrayMemory::Free(m_data, m_count * sizeof(T)); }

    SplatArray(SplatArray&& other) noexcept : m_data(other.m_data), m_count(other.m_count) {
        other.m_data = nullptr;
        other.m_count = 0;
    }
    SplatArray& operator=(SplatArray&& other) noexcept {
        if (this != &other) {
            SplatArrayMemory::Free(m_data, m_count * sizeof(T));
            m_data = other.m_data;
            m_count = other.m_count;
            other.m_data = nullptr;
            other.m_count = 0;
        }
        return *this;
    }
    SplatArray(const SplatArray&) = delete;
    SplatArray& operator=(const SplatArray&) = delete;

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }
    std::span<const T> Span() const { return {m_data, m_count}; }

private:
    T* m_data = nullptr;
    size_t m_count = 0;
};

} // namespace Orvex
