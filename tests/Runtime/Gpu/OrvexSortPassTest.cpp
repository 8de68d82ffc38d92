/*
 * Tests the GPU radix sort by its results, its validity checks and the commands it records.
 * SortAndCompare fills the buffers, records InitPayload and Dispatch, runs them and compares with
 * std::stable_sort; the suite shares one program and one pass for this. Other tests remove kernels
 * from the program source, check the scratch buffers, or compare the recorded command list without
 * running it. Scratch comes from Load, must cover the largest count sorted with it, and is
 * disposed by the test.
 */
#include "Runtime/Sorting/OrvexSortPass.h"

#include "Engine/Gpu/Graphics.h"
#include "Runtime/Shaders/RadixSortProgram.h"
#include "tests/Runtime/Gpu/RadixSortThreads32Program.h"
#include "tests/Runtime/Gpu/RadixSortThreads8Program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace Orvex {
namespace {

using Engine::CommandBuffer;
using Engine::ComputeProgram;
using Engine::GpuCommand;
using Engine::GraphicsBuffer;
namespace Cmd = Engine::GpuCommands;

constexpr uint32_t k_sentinelKey = 0;            // would sort first if it were counted
// Cannot be mistaken for a real payload, which is an index below the key count.
constexpr uint32_t k_sentinelPayload = 0xDEADBEEF;
constexpr uint32_t k_tail = 7;                   // entries after Count that must stay untouched

GraphicsBuffer UintBuffer(uint32_t count, const char* name) {
    return GraphicsBuffer(GraphicsBuffer::Target::Structured, count, 4, name);
}

// ---- Sorting, compared with std::stable_sort

enum class Keys { Random, AllEqual, TopByteOnly, LowestByteOnly };

const char* ToString(Keys k) {
    switch (k) {
    case Keys::Random: return "Random";
    case Keys::AllEqual: return "AllEqual";
    case Keys::TopByteOnly: return "TopByteOnly";
    case Keys::LowestByteOnly: return "LowestByteOnly";
    }
    return "?";
}

// The seed makes a run repeatable. From r = 0x12345678, TopByteOnly gives 0x12ABCDEF and
// LowestByteOnly gives 0xABCDEF78. Such keys differ in one of the four 8-bit passes, so the other
// passes must keep the order unchanged. They also have at most 256 distinct values, so large
// counts are full of duplicates that test stability.
std::vector<uint32_t> MakeKeys(Keys kind, uint32_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> keys(count);
    for (uint32_t& k : keys) {
        const uint32_t r = rng();
        switch (kind) {
        case Keys::Random: k = r; break;
        case Keys::AllEqual: k = 0x5A5A5A5Au; break;
        case Keys::TopByteOnly: k = (r & 0xFF000000u) | 0x00ABCDEFu; break;
        case Keys::LowestByteOnly: k = 0xABCDEF00u | (r & 0xFFu); break;
        }
    }
    return keys;
}

class SortPassTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the program is not built again for each parameter case.
    static void SetUpTestSuite() {
        s_program = new ComputeProgram(Shaders::RadixSort());
        s_pass = new OrvexSortPass(*s_program);
    }
    static void TearDownTestSuite() {
        // Deleted in reverse order of creation, the pass before the program it was made from.
        delete s_pass;
        delete s_program;
    }

    // Sorts `keys` on the GPU after an identity payload, with k_tail sentinels after them, and
    // checks keys, payload and sentinels against std::stable_sort of (key, index).
    static void SortAndCompare(const std::vector<uint32_t>& keys, OrvexSortPass::SupportResources resources,
                               OrvexSortPass* pass = s_pass) {
        const uint32_t n = static_cast<uint32_t>(keys.size());
        GraphicsBuffer keyBuffer = UintBuffer(n + k_tail, "keys");
        GraphicsBuffer payloadBuffer = UintBuffer(n + k_tail, "payload");
        std::vector<uint32_t> keysIn = keys;
        keysIn.insert(keysIn.end(), k_tail, k_sentinelKey);
        keyBuffer.SetData(keysIn);
        // The whole payload starts as sentinels and InitPayload must overwrite the first n.
        // Writing too few or too many entries shows up in the checks below.
        payloadBuffer.SetData(std::vector<uint32_t>(n + k_tail, k_sentinelPayload));

        CommandBuffer cmd("sort");
        // Recorded before the sort, because the sort moves these indices along with the keys.
        // Nothing runs until the command buffer is executed.
        pass->InitPayload(cmd, payloadBuffer, n);
        OrvexSortPass::Args args;
        args.Count = n;
        args.InputKeys = keyBuffer;
        args.InputValues = payloadBuffer;
        args.Resources = resources;
        pass->Dispatch(cmd, args);
        Engine::Graphics::ExecuteCommandBuffer(cmd);

        // Sorting indices by key gives the expected payload directly, with equal keys in rising
        // index order. Keys {5, 2, 5} give order {1, 0, 2} and sorted keys {2, 5, 5}.
        std::vector<uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        std::vector<uint32_t> expectedKeys(n);
        for (uint32_t i = 0; i < n; ++i)
            expectedKeys[i] = keys[order[i]];

        // The result is read from the caller's own buffers: after an even number of passes it is
        // back there and not in the scratch.
        const std::vector<uint32_t> gotKeys = keyBuffer.GetData<uint32_t>();
        const std::vector<uint32_t> gotPayload = payloadBuffer.GetData<uint32_t>();
        for (uint32_t i = 0; i < n; ++i) {
            // A failed assertion leaves this helper but not the calling test, which still goes on
            // to dispose its scratch.
            ASSERT_EQ(gotKeys[i], expectedKeys[i]) << "key at " << i;
            ASSERT_EQ(gotPayload[i], order[i]) << "payload at " << i;
        }
        for (uint32_t i = n; i < n + k_tail; ++i) {
            ASSERT_EQ(gotKeys[i], k_sentinelKey) << "key beyond Count at " << i;
            ASSERT_EQ(gotPayload[i], k_sentinelPayload) << "payload beyond Count at " << i;
        }
    }

    static ComputeProgram* s_program;
    static OrvexSortPass* s_pass;
};

ComputeProgram* SortPassTest::s_program = nullptr;
OrvexSortPass* SortPassTest::s_pass = nullptr;

struct SortCase {
    uint32_t count;
    Keys keys;
};

class SortMatchesStableSort : public SortPassTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortMatchesStableSort, KeysAndPayload) {
    ASSERT_TRUE(s_pass->Valid());
    const SortCase c = GetParam();
    OrvexSortPass::SupportResources resources = OrvexSortPass::SupportResources::Load(c.count);
    // Count and kind both go into the seed, so a case gets the same keys on each run.
    SortAndCompare(MakeKeys(c.keys, c.count, c.count * 31 + static_cast<uint32_t>(c.keys)), resources);
    resources.Dispose();
}

std::vector<SortCase> AllSortCases() {
    std::vector<SortCase> cases;
    // 3839 to 3841 straddle the step from one thread block to two. Seven counts times four kinds
    // of keys give 28 cases.
    for (uint32_t count : {1u, 2u, 3839u, 3840u, 3841u, 100000u, 1000000u})
        for (Keys keys : {Keys::Random, Keys::AllEqual, Keys::TopByteOnly, Keys::LowestByteOnly})
            cases.push_back({count, keys});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SortMatchesStableSort, ::testing::ValuesIn(AllSortCases()),
                         [](const ::testing::TestParamInfo<SortCase>& info) {
                             // Makes names such as Random_3840; they have to be unique and use
                             // only letters, digits and underscores.
                             return std::string(ToString(info.param.keys)) + "_" + std::to_string(info.param.count);
                         });

TEST_F(SortPassTest, ScratchMadeForMoreKeysIsReusedForFewer) {
    // The histogram is sized for 20000 keys and still holds the previous sort's counts when a
    // smaller sort follows. The last sort uses just 5 of the entries.
    OrvexSortPass::SupportResources resources = OrvexSortPass::SupportResources::Load(20000);
    SortAndCompare(MakeKeys(Keys::Random, 19999, 1), resources);
    SortAndCompare(MakeKeys(Keys::LowestByteOnly, 3841, 2), resources);  // stale counts must not leak in
    SortAndCompare(MakeKeys(Keys::Random, 5, 3), resources);
    resources.Dispose();
}

TEST_F(SortPassTest, SortDoesNotDependOnTheGroupSize) {
    for (const Engine::ComputeProgramSource* source : {&TestShaders::RadixSortThreads8(), &TestShaders::RadixSortThreads32()}) {
        SCOPED_TRACE(source->name);
        // The pass is built from a temporary program, so it cannot rely on the caller keeping one.
        // It is handed to the helper in place of the suite's shared pass.
        OrvexSortPass pass{ComputeProgram(*source)};
        ASSERT_TRUE(pass.Valid());
        for (Keys keys : {Keys::Random, Keys::LowestByteOnly}) {
            // One count just above a single block and one that fills many.
            for (uint32_t count : {3841u, 100000u}) {
                OrvexSortPass::SupportResources resources = OrvexSortPass::SupportResources::Load(count);
                SortAndCompare(MakeKeys(keys, count, count + 17), resources, &pass);
                resources.Dispose();
            }
        }
    }
}

// ---- Validity and the keyword

TEST(SortPassValidity, ProgramLackingAnyKernelGivesAPassThatIsNotValid) {
    const Engine::ComputeProgramSource& full = Shaders::RadixSort();
    for (const char* missing : {"InitPayload", "InitDeviceRadixSort", "Upsweep", "Scan", "Downsweep"}) {
        // A fresh copy for each round, so exactly one kernel is absent at a time.
        Engine::ComputeProgramSource source = full;
        const auto dropped = static_cast<uint32_t>(
            std::find(source.kernels.begin(), source.kernels.end(), missing) - source.kernels.begin());
        // An unknown name would make find return the end, whose index equals the size; this stops
        // the test before the erase.
        ASSERT_LT(dropped, source.kernels.size());
        source.kernels.erase(source.kernels.begin() + dropped);
        // Variants refer to kernels by index. Those of the dropped kernel go, and the loop below
        // moves later ones down by one: with kernel 1 removed, kernel 2 becomes 1. Otherwise they
        // would point at the wrong kernel.
        std::erase_if(source.variants, [&](const Engine::ComputeKernelVariant& v) { return v.kernel == dropped; });
        for (Engine::ComputeKernelVariant& v : source.variants)
            if (v.kernel > dropped)
                --v.kernel;
        ComputeProgram program(source);
        OrvexSortPass pass(program);
        EXPECT_FALSE(pass.Valid()) << "without " << missing;
        EXPECT_TRUE(program.IsKeywordEnabled("VULKAN")) << "the keyword is set on an invalid pass too";
    }
    // A program without any source must give an invalid pass as well.
    EXPECT_FALSE(OrvexSortPass(ComputeProgram()).Valid());
}

TEST(SortPassValidity, FullProgramIsValidAndRunsTheVulkanVariant) {
    ComputeProgram program(Shaders::RadixSort());
    // Off before the pass exists, which shows that constructing the pass turns it on. The change
    // is visible through program, so the two share keyword state.
    EXPECT_FALSE(program.IsKeywordEnabled("VULKAN"));
    OrvexSortPass pass(program);
    EXPECT_TRUE(pass.Valid());
    EXPECT_TRUE(program.IsKeywordEnabled("VULKAN"));
}

// ---- Scratch buffers

TEST(SortPassResources, LoadSizesAndNamesTheFourBuffers) {
    struct Case {
        uint32_t count;
        uint32_t passHistEntries;
    };
    // 256 entries per block of 3840 keys, rounded up: 3841 keys take 2 blocks and 512 entries,
    // 100000 keys take 27 blocks and 6912.
    for (Case c : {Case{1, 256}, Case{3840, 256}, Case{3841, 512}, Case{100000, 6912}}) {
        OrvexSortPass::SupportResources r = OrvexSortPass::SupportResources::Load(c.count);
        EXPECT_EQ(r.AltBuffer.Name(), "DeviceRadixAlt");
        EXPECT_EQ(r.AltBuffer.Count(), c.count);
        EXPECT_EQ(r.AltPayloadBuffer.Name(), "DeviceRadixAltPayload");
        EXPECT_EQ(r.AltPayloadBuffer.Count(), c.count);
        EXPECT_EQ(r.PassHistBuffer.Name(), "DeviceRadixPassHistogram");
        EXPECT_EQ(r.PassHistBuffer.Count(), c.passHistEntries) << "for " << c.count << " keys";
        EXPECT_EQ(r.GlobalHistBuffer.Name(), "DeviceRadixGlobalHistogram");
        // Independent of the key count: 256 digit values for each of the four passes.
        EXPECT_EQ(r.GlobalHistBuffer.Count(), 1024u);
        for (const GraphicsBuffer* b : {&r.AltBuffer, &r.AltPayloadBuffer, &r.PassHistBuffer, &r.GlobalHistBuffer}) {
            EXPECT_EQ(b->Stride(), 4u);
            EXPECT_EQ(b->GetTarget(), GraphicsBuffer::Target::Structured);
        }
        r.Dispose();
    }
}

TEST(SortPassResources, DisposeFreesTheSharedBuffersAndClearsTheRecord) {
    OrvexSortPass::SupportResources r = OrvexSortPass::SupportResources::Load(10);
    // The copy refers to the same GPU buffers. After Dispose its handles remain but are no longer
    // valid, while those in r are reset to empty ones.
    OrvexSortPass::SupportResources copy = r;
    r.Dispose();
    EXPECT_FALSE(copy.AltBuffer.IsValid());
    EXPECT_FALSE(copy.GlobalHistBuffer.IsValid());
    EXPECT_TRUE(r.AltBuffer == GraphicsBuffer());
    EXPECT_TRUE(r.AltPayloadBuffer == GraphicsBuffer());
    EXPECT_TRUE(r.PassHistBuffer == GraphicsBuffer());
    EXPECT_TRUE(r.GlobalHistBuffer == GraphicsBuffer());
    copy.Dispose();  // the buffers are gone already: nothing to do
}

// ---- Recorded commands

class SortPassRecording : public ::testing::Test {
protected:
    // The order of these members matters: the pass and the kernel indices below are initialized
    // from cs, so it has to come first.
    ComputeProgram cs{Shaders::RadixSort()};
    OrvexSortPass pass{cs};
    int initPayload = cs.FindKernel("InitPayload");
    int init = cs.FindKernel("InitDeviceRadixSort");
    int upsweep = cs.FindKernel("Upsweep");
    int scan = cs.FindKernel("Scan");
    int downsweep = cs.FindKernel("Downsweep");
    CommandBuffer cmd{"recording"};

    // These helpers build the commands a test expects, which are then compared by value with the
    // recorded ones.
    GpuCommand SetInt(int id, int32_t v) { return Cmd::SetComputeIntParam{cs, id, v}; }
    GpuCommand Bind(int kernel, int id, const GraphicsBuffer& b) { return Cmd::SetComputeBufferParam{cs, kernel, id, b}; }
    // Groups vary along x alone; y and z are 1 in each expected dispatch.
    GpuCommand Run(int kernel, uint32_t groups) { return Cmd::DispatchCompute{cs, kernel, groups, 1, 1}; }
};

TEST_F(SortPassRecording, InitPayloadTakesOneGroupPer1024Entries) {
    GraphicsBuffer payload = UintBuffer(2048, "payload");
    for (auto [count, groups] : {std::pair{1u, 1u}, {1024u, 1u}, {1025u, 2u}, {2048u, 2u}}) {
        // One command buffer serves all counts, so the commands of the previous round must go
        // before the comparison.
        cmd.Clear();
        pass.InitPayload(cmd, payload, count);
        const std::vector<GpuCommand> expected = {
            SetInt(OrvexSortPass::k_eNumKeys, static_cast<int32_t>(count)),
            Bind(initPayload, OrvexSortPass::k_bSortPayload, payload),
            Run(initPayload, groups),
        };
        EXPECT_EQ(cmd.Commands(), expected) << "count " << count;
    }
}

TEST_F(SortPassRecording, DispatchRecordsFourPassesThatSwapBuffers) {
    struct Case {
        uint32_t count;
        uint32_t threadBlocks;
    };
    // Blocks of 3840 keys, rounded up; 100000 / 3840 is about 26.04 and gives 27.
    for (Case c : {Case{1, 1}, Case{3840, 1}, Case{3841, 2}, Case{100000, 27}}) {
        OrvexSortPass::SupportResources r = OrvexSortPass::SupportResources::Load(c.count);
        GraphicsBuffer keys = UintBuffer(c.count, "keys");
        GraphicsBuffer values = UintBuffer(c.count, "values");
        OrvexSortPass::Args args;
        args.Count = c.count;
        args.InputKeys = keys;
        args.InputValues = values;
        args.Resources = r;
        cmd.Clear();
        pass.Dispatch(cmd, args);

        using P = OrvexSortPass;
        const uint32_t tb = c.threadBlocks;
        // Recorded once, ahead of the passes: the counts, the histogram bindings shared by the
        // kernels, and a single run of the init kernel.
        std::vector<GpuCommand> expected = {
            SetInt(P::k_eNumKeys, static_cast<int32_t>(c.count)),
            SetInt(P::k_eThreadBlocks, static_cast<int32_t>(tb)),
            Bind(upsweep, P::k_bPassHist, r.PassHistBuffer),
            Bind(scan, P::k_bPassHist, r.PassHistBuffer),
            Bind(downsweep, P::k_bPassHist, r.PassHistBuffer),
            Bind(upsweep, P::k_bGlobalHist, r.GlobalHistBuffer),
            Bind(downsweep, P::k_bGlobalHist, r.GlobalHistBuffer),
            Bind(init, P::k_bGlobalHist, r.GlobalHistBuffer),
            Run(init, 1),
        };
        // Index 0 is the caller's buffer and index 1 the scratch.
        const GraphicsBuffer* in[2] = {&keys, &r.AltBuffer};
        const GraphicsBuffer* inPayload[2] = {&values, &r.AltPayloadBuffer};
        for (int p = 0; p < 4; ++p) {
            // Even passes read the caller's buffers and write the scratch, odd ones go back. Four
            // passes therefore end in the caller's buffers and no final copy is expected.
            const int from = p % 2, to = 1 - from;
            // Shifts of 0, 8, 16 and 24 take the key one byte at a time from the lowest, which is
            // right only because each pass is stable.
            expected.push_back(SetInt(P::k_eRadixShift, 8 * p));
            expected.push_back(Bind(upsweep, P::k_bSort, *in[from]));
            expected.push_back(Run(upsweep, tb));
            // Takes 256 groups whatever the count, unlike the two sweeps. It must stand between
            // them, as it works on the histogram the upsweep fills and the downsweep reads.
            expected.push_back(Run(scan, 256));
            expected.push_back(Bind(downsweep, P::k_bSort, *in[from]));
            expected.push_back(Bind(downsweep, P::k_bSortPayload, *inPayload[from]));
            expected.push_back(Bind(downsweep, P::k_bAlt, *in[to]));
            expected.push_back(Bind(downsweep, P::k_bAltPayload, *inPayload[to]));
            expected.push_back(Run(downsweep, tb));
        }
        // Compares the whole list, so an extra, absent or reordered command fails as well as a
        // wrong value.
        EXPECT_EQ(cmd.Commands(), expected) << "count " << c.count;
        r.Dispose();
    }
}

} // namespace
} // namespace Orvex
