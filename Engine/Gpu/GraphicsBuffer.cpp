/*
 * Checks arguments and handle state for GPU buffers, then turns element positions into byte
 * positions for the Vulkan resource that does the reads and writes. Nearly every method begins
 * with Resource(), which throws on an empty or disposed handle; IsValid, Dispose and Name handle
 * those states themselves. Elements and the optional counter live in the same resource, the
 * counter at its own byte offset.
 */
#include "Engine/Gpu/GraphicsBuffer.h"

#include "Engine/Gpu/Vulkan/VulkanBuffer.h"

#include <stdexcept>

namespace Engine {
namespace {

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// The mask is 15, and targets may be combined: 5 passes, while 16 or 17 has an unknown bit and is
// refused.
constexpr uint32_t k_knownTargets = 1 | 2 | 4 | 8;

} // namespace

// All arguments are checked before the resource is made, so bad ones throw invalid_argument
// without creating a GPU buffer.
GraphicsBuffer::GraphicsBuffer(Target target, uint32_t count, uint32_t stride, std::string name) {
    const char* where = "GraphicsBuffer::GraphicsBuffer(): buffer ";
    const uint32_t bits = static_cast<uint32_t>(target);
    if (bits == 0 || (bits & ~k_knownTargets) != 0)
        throw std::invalid_argument(where + Quoted(name) + " has an unknown target " + std::to_string(bits));
    if (count == 0)
        throw std::invalid_argument(where + Quoted(name) + " has 0 elements");
    // Zero needs its own test, as 0 % 4 is 0. A stride of 12 passes, 6 does not.
    if (stride == 0 || stride % 4 != 0)
        throw std::invalid_argument(where + Quoted(name) + " has stride " + std::to_string(stride) +
                                    "; it must be a positive multiple of 4");
    // The name is moved only here, because the messages above still need it.
    m_resource = std::make_shared<Vulkan::BufferResource>(target, count, stride, std::move(name));
}

bool GraphicsBuffer::IsValid() const { return m_resource && !m_resource->Disposed(); }

// Does nothing on an empty handle. The pointer is kept, so the handle can still report its name
// and say that it was disposed, not that there was no buffer.
void GraphicsBuffer::Dispose() {
    if (m_resource)
        m_resource->Dispose();
}

// The two failures get separate messages; the null test has to come first, since the second asks
// the resource itself.
Vulkan::BufferResource& GraphicsBuffer::Resource(const char* caller) const {
    if (!m_resource)
        throw std::logic_error(std::string(caller) + ": no buffer");
    if (m_resource->Disposed())
        throw std::logic_error(std::string(caller) + ": buffer " + Quoted(m_resource->Name()) + " was disposed");
    return *m_resource;
}

// These getters throw once the buffer is disposed, unlike Name().
GraphicsBuffer::Target GraphicsBuffer::GetTarget() const { return Resource("GraphicsBuffer::GetTarget()").Target(); }
uint32_t GraphicsBuffer::Count() const { return Resource("GraphicsBuffer::Count()").Count(); }
uint32_t GraphicsBuffer::Stride() const { return Resource("GraphicsBuffer::Stride()").Stride(); }
uint64_t GraphicsBuffer::SizeInBytes() const { return Resource("GraphicsBuffer::SizeInBytes()").ElementBytes(); }
bool GraphicsBuffer::HasCounter() const { return Resource("GraphicsBuffer::HasCounter()").HasCounter(); }

const std::string& GraphicsBuffer::Name() const {
    // The name stays readable after Dispose, for messages about the disposed buffer.
    if (!m_resource)
        throw std::logic_error("GraphicsBuffer::Name(): no buffer");
    return m_resource->Name();
}

static void CheckRange(const Vulkan::BufferResource& r, uint32_t first, uint32_t count, const char* caller) {
    // Added in 64 bits: first 4294967295 with count 2 would wrap to 1 in 32 bits and pass. An
    // empty range is accepted up to and including the end, so first 10 with count 0 fits a buffer
    // of 10.
    if (uint64_t(first) + count > r.Count())
        throw std::out_of_range(std::string(caller) + ": elements " + std::to_string(first) + ".." +
                                std::to_string(uint64_t(first) + count) + " (end excluded) are outside buffer " +
                                Quoted(r.Name()) + " of " + std::to_string(r.Count()) + " elements");
}

// The caller's memory must hold elementCount times the stride in bytes; only the buffer's side of
// the copy is checked.
void GraphicsBuffer::SetData(const void* data, uint32_t firstElement, uint32_t elementCount) {
    Vulkan::BufferResource& r = Resource("GraphicsBuffer::SetData()");
    CheckRange(r, firstElement, elementCount, "GraphicsBuffer::SetData()");
    // With stride 12, elements 3 and 4 are byte offset 36 and length 24. Widening before the
    // multiplication matters: 400000000 * 12 does not fit 32 bits.
    r.Write(uint64_t(firstElement) * r.Stride(), data, uint64_t(elementCount) * r.Stride());
}

void GraphicsBuffer::GetData(void* data, uint32_t firstElement, uint32_t elementCount) const {
    Vulkan::BufferResource& r = Resource("GraphicsBuffer::GetData()");
    CheckRange(r, firstElement, elementCount, "GraphicsBuffer::GetData()");
    // Same arithmetic as SetData, with the caller's memory as the destination, which must have
    // room for the whole range.
    r.Read(uint64_t(firstElement) * r.Stride(), data, uint64_t(elementCount) * r.Stride());
}

// Turns a byte size into an element count: with stride 12, 48 bytes are 4 elements and 50 bytes
// throw. Zero bytes give 0.
uint32_t GraphicsBuffer::ElementsIn(size_t bytes, const char* caller) const {
    const Vulkan::BufferResource& r = Resource(caller);
    if (bytes % r.Stride() != 0)
        throw std::invalid_argument(std::string(caller) + ": " + std::to_string(bytes) +
                                    " bytes are not a whole number of elements of buffer " + Quoted(r.Name()) +
                                    " (stride " + std::to_string(r.Stride()) + ")");
    return static_cast<uint32_t>(bytes / r.Stride());
}

// Tells how many values of a given size fill the whole buffer. The total is what counts, not the
// stride: 4 elements of 12 bytes can be read as 3 values of 16. valueSize is a divisor and must
// not be 0.
size_t GraphicsBuffer::ValuesOf(size_t valueSize) const {
    const Vulkan::BufferResource& r = Resource("GraphicsBuffer::GetData()");
    if (r.ElementBytes() % valueSize != 0)
        throw std::invalid_argument("GraphicsBuffer::GetData(): buffer " + Quoted(r.Name()) + " of " +
                                    std::to_string(r.ElementBytes()) + " bytes does not hold whole values of " +
                                    std::to_string(valueSize) + " bytes");
    return r.ElementBytes() / valueSize;
}

// Resource() runs first, so an empty or disposed handle is reported as such before the missing
// counter is.
static Vulkan::BufferResource& WithCounter(const GraphicsBuffer& b, const char* caller) {
    Vulkan::BufferResource& r = b.Resource(caller);
    if (!r.HasCounter())
        throw std::logic_error(std::string(caller) + ": buffer " + Quoted(r.Name()) + " has no counter");
    return r;
}

void GraphicsBuffer::SetCounterValue(uint32_t value) {
    Vulkan::BufferResource& r = WithCounter(*this, "GraphicsBuffer::SetCounterValue()");
    // Goes through the same Write as element data, aimed at the counter's offset, so CheckRange
    // does not apply.
    r.Write(r.CounterOffset(), &value, sizeof value);
}

uint32_t GraphicsBuffer::GetCounterValue() const {
    Vulkan::BufferResource& r = WithCounter(*this, "GraphicsBuffer::GetCounterValue()");
    uint32_t value = 0;
    r.Read(r.CounterOffset(), &value, sizeof value);
    return value;
}

void GraphicsBuffer::CopyCount(const GraphicsBuffer& source, const GraphicsBuffer& destination,
                               uint32_t destinationOffsetBytes) {
    Vulkan::BufferResource& src = WithCounter(source, "GraphicsBuffer::CopyCount()");
    Vulkan::BufferResource& dst = destination.Resource("GraphicsBuffer::CopyCount()");
    // The value must lie wholly inside the destination's elements. For 16 bytes, offset 12 fits,
    // 13 is not aligned and 16 is past the end. The sum is 64-bit so that an offset near the
    // 32-bit limit cannot wrap.
    if (destinationOffsetBytes % 4 != 0 || uint64_t(destinationOffsetBytes) + 4 > dst.ElementBytes())
        throw std::out_of_range("GraphicsBuffer::CopyCount(): byte offset " + std::to_string(destinationOffsetBytes) +
                                " does not hold an aligned 4-byte value in buffer " + Quoted(dst.Name()) + " of " +
                                std::to_string(dst.ElementBytes()) + " bytes");
    // The count travels through this local variable: it is read back from the source, then written
    // to the destination. Both buffers have been checked by now, so a refused call writes nothing.
    uint32_t value = 0;
    src.Read(src.CounterOffset(), &value, sizeof value);
    dst.Write(destinationOffsetBytes, &value, sizeof value);
}

} // namespace Engine
