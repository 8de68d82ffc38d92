/*
 * Checks that a CommandBuffer keeps commands in the order recorded and that
 * Graphics::ExecuteCommandBuffer runs them with that order's effects. Recording touches no buffer
 * contents; results appear only after execution and are read back with GetData. Some mistakes are
 * refused while recording, others only when the dispatch is executed, and the tests pin down which
 * is which.
 */
#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/Graphics.h"
#include "tests/Engine/Gpu/GpuTestKernelsProgram.h"
#include "tests/Engine/Gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

class CommandBufferTest : public ::testing::Test {
protected:
    // Must stay the first member: the kernel indices below are initialised from it, in declaration
    // order.
    ComputeProgram program{TestShaders::GpuTestKernels()};
    int fill = program.FindKernel("Fill");
    int append = program.FindKernel("AppendMultiples");
    int scale = program.FindKernel("Scale");
    CommandBuffer cmd{"test commands"};
};

// Nothing is executed here, so a copy from a buffer's counter into the same buffer is fine as a
// record.
TEST_F(CommandBufferTest, RecordsPlainCommandsInOrder) {
    GraphicsBuffer out(GraphicsBuffer::Target::Append, 4, 4, "out");
    cmd.SetComputeIntParam(program, k_count, 4);
    cmd.SetComputeBufferParam(program, fill, k_out, out);
    cmd.DispatchCompute(program, fill, 1, 2, 3);
    cmd.SetBufferCounterValue(out, 7);
    cmd.CopyCounterValue(out, out, 12);

    const std::vector<GpuCommand> expected = {
        GpuCommands::SetComputeIntParam{program, k_count, 4},
        GpuCommands::SetComputeBufferParam{program, fill, k_out, out},
        GpuCommands::DispatchCompute{program, fill, 1, 2, 3},
        GpuCommands::SetBufferCounterValue{out, 7},
        GpuCommands::CopyCounterValue{out, out, 12},
    };
    EXPECT_EQ(cmd.Commands(), expected);
    // Describe turns the kernel index and the parameter id back into names, which is what makes
    // execution errors readable.
    EXPECT_EQ(Describe(cmd.Commands()[1]), "SetComputeBufferParam(GpuTestKernels, Fill, b_out, out)");
    EXPECT_EQ(Describe(cmd.Commands()[2]), "DispatchCompute(GpuTestKernels, Fill, 1, 2, 3)");
    cmd.Clear();
    EXPECT_TRUE(cmd.Empty());
}

// Each refusal throws before anything is stored, so the command buffer is still empty at the end.
TEST_F(CommandBufferTest, RecordingRefusesWhatCannotRun) {
    GraphicsBuffer out(GraphicsBuffer::Target::Structured, 4, 4, "out");
    EXPECT_EQ(ErrorOf([&] { cmd.DispatchCompute(program, 9, 1, 1, 1); }),
              "CommandBuffer::DispatchCompute(): program 'GpuTestKernels' has no kernel 9");
    EXPECT_EQ(ErrorOf([&] { cmd.SetComputeIntParam(ComputeProgram(), k_count, 1); }),
              "CommandBuffer::SetComputeIntParam(): no program");
    out.Dispose();
    EXPECT_EQ(ErrorOf([&] { cmd.SetComputeBufferParam(program, fill, k_out, out); }),
              "CommandBuffer::SetComputeBufferParam(): buffer 'out' was disposed");
    EXPECT_TRUE(cmd.Empty());
}

// Values and bindings take effect at their place in the list, not as they stand at the end. The
// first Fill writes 100..107 into a, the second overwrites elements 0..3 with 200..203, and the
// third goes to b with the count still at 4.
TEST_F(CommandBufferTest, EachDispatchSeesTheValuesAndBindingsRecordedBeforeIt) {
    GraphicsBuffer a(GraphicsBuffer::Target::Structured, 8, 4, "a");
    GraphicsBuffer b(GraphicsBuffer::Target::Structured, 8, 4, "b");
    cmd.SetComputeIntParam(program, k_first, 0);
    cmd.SetComputeIntParam(program, k_count, 8);
    cmd.SetComputeIntParam(program, k_value, 100);
    cmd.SetComputeBufferParam(program, fill, k_out, a);
    cmd.DispatchCompute(program, fill, 1, 1, 1);
    cmd.SetComputeIntParam(program, k_value, 200);
    cmd.SetComputeIntParam(program, k_count, 4);
    cmd.DispatchCompute(program, fill, 1, 1, 1);  // over the first half of a
    cmd.SetComputeBufferParam(program, fill, k_out, b);
    cmd.SetComputeIntParam(program, k_value, 300);
    cmd.DispatchCompute(program, fill, 1, 1, 1);
    Graphics::ExecuteCommandBuffer(cmd);

    EXPECT_EQ(a.GetData<uint32_t>(), (std::vector<uint32_t>{200, 201, 202, 203, 104, 105, 106, 107}));
    // Only the first four elements of b were written, so only those are read back.
    std::vector<uint32_t> bHead(4);
    b.GetData(std::span<uint32_t>(bHead), 0);
    EXPECT_EQ(bHead, (std::vector<uint32_t>{300, 301, 302, 303}));
}

TEST_F(CommandBufferTest, EachDispatchSeesTheWritesOfTheOnesBefore) {
    // Fill writes 1..9, then Scale runs serially twice; without a barrier the second Scale or
    // the Fill could be seen half done.
    GraphicsBuffer data(GraphicsBuffer::Target::Structured, 9, 4, "data");
    cmd.SetComputeIntParam(program, k_first, 0);
    cmd.SetComputeIntParam(program, k_count, 9);
    cmd.SetComputeIntParam(program, k_value, 1);
    cmd.SetComputeBufferParam(program, fill, k_out, data);
    // Bindings belong to a kernel, so Scale needs its own even though Fill already uses the same
    // buffer under the same parameter.
    cmd.SetComputeBufferParam(program, scale, k_out, data);
    cmd.DispatchCompute(program, fill, 1, 1, 1);
    // Scale reads the element after the one it writes. With nine elements and a count of 8, the
    // last one written still has a neighbour, and element 8 keeps its 9.
    cmd.SetComputeIntParam(program, k_count, 8);
    cmd.SetComputeIntParam(program, k_value, 2);
    cmd.DispatchCompute(program, scale, 1, 1, 1);
    cmd.SetComputeIntParam(program, k_value, 3);
    cmd.DispatchCompute(program, scale, 1, 1, 1);
    Graphics::ExecuteCommandBuffer(cmd);

    // The same computation on the CPU. Going upwards, expected[i + 1] still holds its value from
    // before this pass: element 0 becomes 1 * 2 + 2 = 4 and element 1 becomes 2 * 2 + 3 = 7, then
    // the second pass makes element 0 4 * 3 + 7 = 19.
    std::vector<uint32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint32_t factor : {2u, 3u})
        for (size_t i = 0; i < 8; ++i)
            expected[i] = expected[i] * factor + expected[i + 1];
    EXPECT_EQ(data.GetData<uint32_t>(), expected);
}

// The counter starts at 2 and the kernel appends the ten multiples of 10 below 100, so it ends at
// 12. Copying it to byte offset 4 puts it in the second uint32 of args and leaves the others at 0.
TEST_F(CommandBufferTest, AppendCounterIsSetUsedAndCopied) {
    GraphicsBuffer out(GraphicsBuffer::Target::Append, 64, 4, "survivors");
    GraphicsBuffer args(GraphicsBuffer::Target::IndirectArguments, 4, 4, "args");
    args.SetData(std::vector<uint32_t>{0, 0, 0, 0});
    out.SetCounterValue(50);
    cmd.SetBufferCounterValue(out, 2);  // runs before the appends, whatever was set before
    cmd.SetComputeIntParam(program, k_count, 100);
    cmd.SetComputeIntParam(program, k_value, 10);
    cmd.SetComputeBufferParam(program, append, k_out, out);
    cmd.DispatchCompute(program, append, 2, 1, 1);
    cmd.CopyCounterValue(out, args, 4);
    Graphics::ExecuteCommandBuffer(cmd);

    EXPECT_EQ(out.GetCounterValue(), 12u);
    EXPECT_EQ(args.GetData<uint32_t>(), (std::vector<uint32_t>{0, 12, 0, 0}));
    std::vector<uint32_t> appended(10);
    // Appends start at the counter's value, so the first new element is number 2. Invocations
    // append in no fixed order, hence the sort before comparing.
    out.GetData(std::span<uint32_t>(appended), 2);
    std::sort(appended.begin(), appended.end());
    EXPECT_EQ(appended, (std::vector<uint32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

// Recording accepts the binding, as a plain buffer is valid in itself; only the dispatch shows
// that the kernel needs a counter. Commands are numbered from 0 in the message, so the dispatch
// after three settings is command 3.
TEST_F(CommandBufferTest, CounterOfABufferWithoutOneIsRefusedAtExecution) {
    GraphicsBuffer plain(GraphicsBuffer::Target::Structured, 4, 4, "plain");
    cmd.SetComputeIntParam(program, k_count, 4);
    cmd.SetComputeIntParam(program, k_value, 1);
    cmd.SetComputeBufferParam(program, append, k_out, plain);
    cmd.DispatchCompute(program, append, 1, 1, 1);
    EXPECT_EQ(ErrorOf([&] { Graphics::ExecuteCommandBuffer(cmd); }),
              "Graphics::ExecuteCommandBuffer() command 3 of 'test commands' (DispatchCompute(GpuTestKernels, "
              "AppendMultiples, 1, 1, 1)): kernel 'GpuTestKernels.AppendMultiples' parameter 'b_out_counter' wants "
              "the counter of buffer 'plain', which has none");
}

} // namespace
} // namespace Engine
