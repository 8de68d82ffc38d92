/*
 * Drives kernels directly through ComputeProgram: values are set by property id for the whole
 * program, buffers are bound to one kernel, and Dispatch checks both before running. Settings stay
 * in force for later dispatches until they are changed. Mismatches between what was set and what
 * the kernel wants are reported by Dispatch, not by the setter.
 */
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Gpu/SystemInfo.h"
#include "tests/Engine/Gpu/GpuTestKernelsProgram.h"
#include "tests/Engine/Gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

class ComputeProgramTest : public ::testing::Test {
protected:
    ComputeProgram program{TestShaders::GpuTestKernels()};
    int fill = program.FindKernel("Fill");
};

// A missing name gives -1, which IsSupported answers with false, so the result of FindKernel can
// be passed on unchecked. The indices -1 and 4 lie just outside the valid range 0..3.
TEST_F(ComputeProgramTest, FindsKernelsByNameAndMissingOnesAsMinusOne) {
    EXPECT_EQ(program.KernelCount(), 4);
    EXPECT_EQ(fill, 0);
    EXPECT_EQ(program.FindKernel("Scale"), 3);
    EXPECT_EQ(program.FindKernel("NoSuchKernel"), -1);
    EXPECT_TRUE(program.IsSupported(fill));
    EXPECT_FALSE(program.IsSupported(-1));
    EXPECT_FALSE(program.IsSupported(4));
}

TEST_F(ComputeProgramTest, KernelWithoutAllItsModulesIsNotSupported) {
    ComputeProgramSource source = TestShaders::GpuTestKernels();
    // Takes one keyword variant away from kernel 1 in a local copy of the source. A kernel counts
    // as supported only with its full set of variants, and the gap does not affect kernel 0.
    std::erase_if(source.variants, [](const ComputeKernelVariant& v) { return v.kernel == 1 && v.keywordMask == 1; });
    ComputeProgram partial(source);
    EXPECT_TRUE(partial.IsSupported(0));
    EXPECT_FALSE(partial.IsSupported(1));
}

TEST_F(ComputeProgramTest, EveryValueKindReachesTheKernel) {
    const int values = program.FindKernel("Values");
    // Room for 22 floats: one for the int, one for the float, four for the vector and sixteen for
    // the matrix.
    GraphicsBuffer out(GraphicsBuffer::Target::Structured, 22, 4, "values");
    // The elements are all different, 10 to 25, so a transposed or shifted matrix would not pass.
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = 10.0f + i;
    program.SetInt(ShaderParams::PropertyToID("e_int"), -7);
    program.SetFloat(ShaderParams::PropertyToID("e_float"), 2.5f);
    program.SetVector(ShaderParams::PropertyToID("e_vector"), Vector4(1, 2, 3, 4));
    program.SetMatrix(ShaderParams::PropertyToID("e_matrix"), m);
    program.SetBuffer(values, ShaderParams::PropertyToID("b_values"), out);
    program.Dispatch(values, 1);

    // The kernel stores the int as a float too, so the whole buffer can be compared as floats,
    // with the matrix in the order of m.m.
    std::vector<float> expected = {-7.0f, 2.5f, 1, 2, 3, 4};
    for (float v : m.m)
        expected.push_back(v);
    EXPECT_EQ(out.GetData<float>(), expected);
}

// Values and binding are set once and serve all three dispatches; only the keyword changes. Fill
// writes 10 + i, and with DOUBLE twice that, so element 3 goes from 13 to 26 and back.
TEST_F(ComputeProgramTest, KeywordsChooseTheVariantOfLaterDispatches) {
    GraphicsBuffer out(GraphicsBuffer::Target::Structured, 4, 4, "out");
    program.SetInt(k_first, 0);
    program.SetInt(k_count, 4);
    program.SetInt(k_value, 10);
    program.SetBuffer(fill, k_out, out);

    EXPECT_FALSE(program.IsKeywordEnabled("DOUBLE"));
    program.Dispatch(fill, 1);
    EXPECT_EQ(out.GetData<uint32_t>(), (std::vector<uint32_t>{10, 11, 12, 13}));

    ComputeProgram sameProgram = program;  // keywords are state of the program, shared by handles
    sameProgram.EnableKeyword("DOUBLE");
    EXPECT_TRUE(program.IsKeywordEnabled("DOUBLE"));
    program.Dispatch(fill, 1);
    EXPECT_EQ(out.GetData<uint32_t>(), (std::vector<uint32_t>{20, 22, 24, 26}));

    program.SetKeyword("DOUBLE", false);
    program.Dispatch(fill, 1);
    EXPECT_EQ(out.GetData<uint32_t>(), (std::vector<uint32_t>{10, 11, 12, 13}));

    // EnableKeyword reports the error under the name SetKeyword.
    EXPECT_EQ(ErrorOf([&] { program.EnableKeyword("TRIPLE"); }),
              "ComputeProgram::SetKeyword(): program 'GpuTestKernels' has no keyword 'TRIPLE'");
}

// The integers are shared by all kernels but b_out was bound for Fill only, so Scale finds no
// buffer.
TEST_F(ComputeProgramTest, BindingsBelongToOneKernel) {
    GraphicsBuffer out(GraphicsBuffer::Target::Structured, 4, 4, "out");
    program.SetInt(k_count, 4);
    program.SetInt(k_value, 1);
    program.SetBuffer(fill, k_out, out);
    const int scale = program.FindKernel("Scale");
    EXPECT_EQ(ErrorOf([&] { program.Dispatch(scale, 1); }),
              "ComputeProgram::Dispatch(): kernel 'GpuTestKernels.Scale' parameter 'b_out' has no buffer bound");
}

// The buffer is alive when it is bound, so SetBuffer has nothing to refuse. The binding does not
// keep it usable: Dispatch looks at its state again and still knows its name.
TEST_F(ComputeProgramTest, DisposedBindingIsRefusedByName) {
    GraphicsBuffer out(GraphicsBuffer::Target::Structured, 4, 4, "gone");
    program.SetInt(k_count, 4);
    program.SetBuffer(fill, k_out, out);
    out.Dispose();
    EXPECT_EQ(ErrorOf([&] { program.Dispatch(fill, 1); }),
              "ComputeProgram::Dispatch(): kernel 'GpuTestKernels.Fill' parameter 'b_out' is bound to buffer 'gone', "
              "which was disposed");
}

// SetFloat accepts any parameter id; the kernel's own declaration is compared at Dispatch. 4.0f is
// refused although it is a whole number, because the kind counts and not the value.
TEST_F(ComputeProgramTest, ValueOfTheWrongKindIsRefused) {
    GraphicsBuffer out(GraphicsBuffer::Target::Structured, 4, 4, "out");
    program.SetBuffer(fill, k_out, out);
    program.SetFloat(k_count, 4.0f);
    EXPECT_EQ(ErrorOf([&] { program.Dispatch(fill, 1); }),
              "ComputeProgram::Dispatch(): kernel 'GpuTestKernels.Fill' parameter 'e_count' is an uint but was not "
              "set as an integer");
}

TEST_F(ComputeProgramTest, BufferBeyondTheStorageBindingLimitWorks) {
    // Larger than lavapipe's 128 MiB storage-buffer range: buffers are reached by address.
    const uint32_t count = (160u << 20) / 4;
    ASSERT_GT(uint64_t(count) * 4, uint64_t(128) << 20);
    GraphicsBuffer big(GraphicsBuffer::Target::Structured, count, 4, "big");
    const uint32_t tail = 1000;
    const uint32_t first = count - tail;
    program.SetInt(k_first, static_cast<int32_t>(first));
    program.SetInt(k_count, static_cast<int32_t>(tail));
    program.SetInt(k_value, 5);
    program.SetBuffer(fill, k_out, big);
    // Rounds up to groups of 64: (1000 + 63) / 64 = 16 groups, or 1024 invocations, and e_count
    // stops the spare 24 from writing.
    program.Dispatch(fill, (tail + 63) / 64);

    std::vector<uint32_t> got(tail);
    big.GetData(std::span<uint32_t>(got), first);
    // Fill adds the index counted from e_first, so the tail begins at 5 again. ASSERT stops at the
    // first wrong element instead of reporting up to 1000.
    for (uint32_t i = 0; i < tail; ++i)
        ASSERT_EQ(got[i], 5 + i) << "element " << first + i;
}

} // namespace
} // namespace Engine
