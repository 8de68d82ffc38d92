/*
 * Exercises GraphicsBuffer from the CPU side: creation, uploads and downloads by element range,
 * disposal and the append counter. Data goes up with SetData and comes back with GetData, with no
 * kernel in between. The refusal tests compare whole messages, so the wording, the buffer's name
 * and the numbers in it are part of what is checked.
 */
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/SystemInfo.h"
#include "tests/Engine/Gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace Engine {
namespace {

using Target = GraphicsBuffer::Target;

TEST(GraphicsBuffer, SystemInfoNamesVulkanWithCompute) {
    EXPECT_EQ(SystemInfo::GraphicsDeviceTypeName(), "Vulkan");
    EXPECT_TRUE(SystemInfo::SupportsComputeShaders());
    EXPECT_FALSE(SystemInfo::GraphicsDeviceName().empty());
}

// One element is three uint32 values. Writing at element 3 therefore starts at value 9, and
// reading from element 2 starts at value 6, which gives the last untouched element followed by 1,
// 2, 3.
TEST(GraphicsBuffer, PartialUploadsLandAtElementOffsets) {
    // Stride 12: offsets are in elements, not in bytes or in uint32 values.
    GraphicsBuffer b(Target::Structured, 5, 12, "positions");
    std::vector<uint32_t> zeros(15, 0);
    b.SetData(zeros);
    const std::vector<uint32_t> two = {1, 2, 3, 4, 5, 6};
    b.SetData(two, 3);
    const std::vector<uint32_t> one = {7, 8, 9};
    b.SetData(one, 0);

    EXPECT_EQ(b.GetData<uint32_t>(), (std::vector<uint32_t>{7, 8, 9, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
    std::vector<uint32_t> middle(6);
    b.GetData(std::span<uint32_t>(middle), 2);
    EXPECT_EQ(middle, (std::vector<uint32_t>{0, 0, 0, 1, 2, 3}));
}

TEST(GraphicsBuffer, LargeUploadRoundTripsThroughChunks) {
    // 40 MiB: more than one staging chunk.
    std::vector<uint32_t> values(10u << 20);
    // Each value is different, so a chunk that is lost, repeated or put in the wrong place shows
    // up in the comparison.
    std::iota(values.begin(), values.end(), 7u);
    GraphicsBuffer b(Target::Structured, static_cast<uint32_t>(values.size()), 4, "large");
    b.SetData(values);
    EXPECT_EQ(b.GetData<uint32_t>(), values);
}

// Stride 6 is positive but not a multiple of 4, so it breaks just one half of the rule.
TEST(GraphicsBuffer, RefusesBadShapesWithTheReason) {
    EXPECT_EQ(ErrorOf([] { GraphicsBuffer(Target::Structured, 0, 4, "empty"); }),
              "GraphicsBuffer::GraphicsBuffer(): buffer 'empty' has 0 elements");
    EXPECT_EQ(ErrorOf([] { GraphicsBuffer(Target::Append, 0, 4, "empty"); }),
              "GraphicsBuffer::GraphicsBuffer(): buffer 'empty' has 0 elements");
    EXPECT_EQ(ErrorOf([] { GraphicsBuffer(Target::Structured, 4, 6, "odd"); }),
              "GraphicsBuffer::GraphicsBuffer(): buffer 'odd' has stride 6; it must be a positive multiple of 4");

    const uint64_t limit = SystemInfo::MaxGraphicsBufferSize();
    // The smallest count of 16-byte elements that no longer fits: a limit of 1600 bytes would give
    // 101 elements, or 1616 bytes. The expected size is multiplied in 64 bits because it can
    // exceed what a uint32_t holds.
    const uint32_t count = static_cast<uint32_t>(limit / 16 + 1);
    EXPECT_EQ(ErrorOf([&] { GraphicsBuffer(Target::Structured, count, 16, "huge"); }),
              "GraphicsBuffer::GraphicsBuffer(): buffer 'huge' needs " + std::to_string(uint64_t(count) * 16) +
                  " bytes, the device allows at most " + std::to_string(limit) + " bytes in one buffer");
}

// The end of a range is its start plus the number of elements passed: three elements at 2 end at
// 5, past the 4 there are. Both start inside the buffer, so checking the start alone would let
// them through.
TEST(GraphicsBuffer, RefusesRangesOutsideTheBuffer) {
    GraphicsBuffer b(Target::Structured, 4, 4, "four");
    const std::vector<uint32_t> three = {1, 2, 3};
    EXPECT_EQ(ErrorOf([&] { b.SetData(three, 2); }),
              "GraphicsBuffer::SetData(): elements 2..5 (end excluded) are outside buffer 'four' of 4 elements");
    std::vector<uint32_t> out(2);
    EXPECT_EQ(ErrorOf([&] { b.GetData(std::span<uint32_t>(out), 3); }),
              "GraphicsBuffer::GetData(): elements 3..5 (end excluded) are outside buffer 'four' of 4 elements");
    // The buffer has 16 bytes, so 12 would fit; they are refused because they make one and a half
    // elements of 8.
    GraphicsBuffer wide(Target::Structured, 2, 8, "wide");
    EXPECT_EQ(ErrorOf([&] { wide.SetData(three); }),
              "GraphicsBuffer::SetData(): 12 bytes are not a whole number of elements of buffer 'wide' (stride 8)");
}

// Copies are handles to one buffer, so disposing of it through b also ends copy. The name outlives
// the disposal and still appears in the error, while a default-constructed handle has no buffer to
// name and gets a different message.
TEST(GraphicsBuffer, DisposeEndsEveryCopy) {
    GraphicsBuffer b(Target::Structured, 4, 4, "shared");
    GraphicsBuffer copy = b;
    EXPECT_TRUE(copy == b);
    EXPECT_TRUE(copy.IsValid());
    b.Dispose();
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(ErrorOf([&] { copy.GetData<uint32_t>(); }), "GraphicsBuffer::GetData(): buffer 'shared' was disposed");
    copy.Dispose();  // a second Dispose does nothing
    EXPECT_EQ(ErrorOf([] { GraphicsBuffer().Count(); }), "GraphicsBuffer::Count(): no buffer");
}

// A new counter reads 0. CopyCount takes its target offset in bytes, unlike SetData: offset 8 is
// the third uint32 of args, and the other three keep their 9.
TEST(GraphicsBuffer, CounterIsSetReadAndCopiedAtAByteOffset) {
    GraphicsBuffer append(Target::Append, 8, 4, "append");
    EXPECT_TRUE(append.HasCounter());
    EXPECT_EQ(append.GetCounterValue(), 0u);
    append.SetCounterValue(5);
    EXPECT_EQ(append.GetCounterValue(), 5u);

    GraphicsBuffer args(Target::IndirectArguments, 4, 4, "args");
    args.SetData(std::vector<uint32_t>{9, 9, 9, 9});
    GraphicsBuffer::CopyCount(append, args, 8);
    EXPECT_EQ(args.GetData<uint32_t>(), (std::vector<uint32_t>{9, 9, 5, 9}));

    EXPECT_EQ(ErrorOf([&] { args.SetCounterValue(1); }),
              "GraphicsBuffer::SetCounterValue(): buffer 'args' has no counter");
    // Offset 14 fails on both counts: it is not a multiple of 4, and 14 + 4 runs past the 16
    // bytes.
    EXPECT_EQ(ErrorOf([&] { GraphicsBuffer::CopyCount(append, args, 14); }),
              "GraphicsBuffer::CopyCount(): byte offset 14 does not hold an aligned 4-byte value in buffer 'args' of 16 bytes");
}

} // namespace
} // namespace Engine
