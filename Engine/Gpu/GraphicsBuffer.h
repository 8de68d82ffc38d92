#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

namespace Vulkan { class BufferResource; }

// A GPU buffer of `count` elements of `stride` bytes.
//
// A GraphicsBuffer is a handle: copies refer to the same GPU buffer, and equality is identity.
// One owner creates it and frees it with Dispose(), after which every copy reports
// IsValid() == false and any use throws. The memory is also freed when the last copy goes away.
// Programs see every buffer by its device address, so a buffer may be larger than the device's
// storage-buffer binding limit.
class GraphicsBuffer {
public:
    enum class Target : uint32_t {
        Structured = 1,
        Append = 2,             // a structured buffer with a hidden 32-bit counter
        Counter = 4,            // same hidden counter, without append semantics in the shader
        IndirectArguments = 8,  // may be read as dispatch or draw arguments
    };

    GraphicsBuffer() = default;  // no buffer
    // Throws for 0 elements, a stride that is 0 or not a multiple of 4, and for a buffer larger
    // than the device allows (the message gives both sizes).
    GraphicsBuffer(Target target, uint32_t count, uint32_t stride, std::string name = {});

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    bool operator==(const GraphicsBuffer& other) const { return m_resource == other.m_resource; }

    // Frees the GPU memory now. Disposing a disposed or empty handle does nothing.
    void Dispose();
    void Release() { Dispose(); }

    Target GetTarget() const;
    uint32_t Count() const;
    uint32_t Stride() const;
    uint64_t SizeInBytes() const;
    const std::string& Name() const;
    bool HasCounter() const;

    // Uploads elementCount elements from `data` into elements firstElement.. of the buffer.
    void SetData(const void* data, uint32_t firstElement, uint32_t elementCount);
    // Reads elements firstElement..firstElement + elementCount - 1 back into `data`.
    void GetData(void* data, uint32_t firstElement, uint32_t elementCount) const;

    // Typed helpers: the span's size in bytes must be a whole number of elements.
    template <class T>
    void SetData(std::span<const T> data, uint32_t firstElement = 0) {
        SetData(data.data(), firstElement, ElementsIn(data.size_bytes(), "GraphicsBuffer::SetData()"));
    }
    template <class T>
    void SetData(const std::vector<T>& data, uint32_t firstElement = 0) {
        SetData(std::span<const T>(data), firstElement);
    }
    template <class T>
    void GetData(std::span<T> data, uint32_t firstElement = 0) const {
        GetData(data.data(), firstElement, ElementsIn(data.size_bytes(), "GraphicsBuffer::GetData()"));
    }
    // The whole buffer as T values.
    template <class T>
    std::vector<T> GetData() const {
        std::vector<T> out(ValuesOf(sizeof(T)));
        GetData(out.data(), 0, Count());
        return out;
    }

    void SetCounterValue(uint32_t value);
    uint32_t GetCounterValue() const;
    // Copies the hidden counter of `source` into 4 bytes of `destination` at a byte offset.
    static void CopyCount(const GraphicsBuffer& source, const GraphicsBuffer& destination,
                          uint32_t destinationOffsetBytes);

    // Backend access.
    Vulkan::BufferResource& Resource(const char* caller) const;

private:
    uint32_t ElementsIn(size_t bytes, const char* caller) const;
    size_t ValuesOf(size_t valueSize) const;

    std::shared_ptr<Vulkan::BufferResource> m_resource;
};

constexpr GraphicsBuffer::Target operator|(GraphicsBuffer::Target a, GraphicsBuffer::Target b) {
    return static_cast<GraphicsBuffer::Target>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasTarget(GraphicsBuffer::Target set, GraphicsBuffer::Target t) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(t)) != 0;
}

} // namespace Engine
