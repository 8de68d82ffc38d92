/*
 * Records a GPU radix sort of 32-bit keys with a 32-bit payload into a command buffer. The
 * constructor resolves the five kernels and settles whether the pass is usable;
 * SupportResources::Load makes the scratch buffers for a given key count. Dispatch then runs
 * Upsweep, Scan and Downsweep once per digit, swapping the input and scratch buffers between
 * passes. InitPayload is a separate step, for a payload buffer that has not been filled yet.
 * Nothing executes here: the work runs when the command buffer does.
 */
#include "Runtime/Sorting/OrvexSortPass.h"

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Gpu/SystemInfo.h"
#include "Runtime/Core/OrvexUtils.h"

#include <utility>

namespace Orvex {

using Engine::ShaderParams;

// Defined in this order so the handles are made in this order.
const int OrvexSortPass::k_eNumKeys = ShaderParams::PropertyToID("e_numKeys");
const int OrvexSortPass::k_eThreadBlocks = ShaderParams::PropertyToID("e_threadBlocks");
const int OrvexSortPass::k_bPassHist = ShaderParams::PropertyToID("b_passHist");
const int OrvexSortPass::k_bGlobalHist = ShaderParams::PropertyToID("b_globalHist");
const int OrvexSortPass::k_eRadixShift = ShaderParams::PropertyToID("e_radixShift");
const int OrvexSortPass::k_bSort = ShaderParams::PropertyToID("b_sort");
const int OrvexSortPass::k_bSortPayload = ShaderParams::PropertyToID("b_sortPayload");
const int OrvexSortPass::k_bAlt = ShaderParams::PropertyToID("b_alt");
const int OrvexSortPass::k_bAltPayload = ShaderParams::PropertyToID("b_altPayload");

OrvexSortPass::OrvexSortPass(Engine::ComputeProgram cs) : m_CS(std::move(cs)) {
    if (m_CS) {
        m_kernelInitPayload = m_CS.FindKernel("InitPayload");
        m_kernelInitDeviceRadixSort = m_CS.FindKernel("InitDeviceRadixSort");
        m_kernelUpsweep = m_CS.FindKernel("Upsweep");
        m_kernelScan = m_CS.FindKernel("Scan");
        m_kernelDownsweep = m_CS.FindKernel("Downsweep");
    }
    // One missing kernel makes the whole pass unusable, since a sort needs them all; a negative
    // index means not found.
    m_Valid = m_kernelInitPayload >= 0 && m_kernelInitDeviceRadixSort >= 0 && m_kernelUpsweep >= 0 &&
              m_kernelScan >= 0 && m_kernelDownsweep >= 0;
    // Support is asked only once every index is known to be good, so IsSupported never gets a
    // negative one.
    if (m_Valid) {
        m_Valid = m_CS.IsSupported(m_kernelInitPayload) && m_CS.IsSupported(m_kernelInitDeviceRadixSort) &&
                  m_CS.IsSupported(m_kernelUpsweep) && m_CS.IsSupported(m_kernelScan) &&
                  m_CS.IsSupported(m_kernelDownsweep);
    }
    // The keyword is touched only if the program declares it, and it is set either way, so a state
    // left on from before is switched off on other graphics devices.
    if (m_CS && m_CS.HasKeyword("VULKAN"))
        m_CS.SetKeyword("VULKAN", Engine::SystemInfo::GetGraphicsDeviceType() == Engine::GraphicsDeviceType::Vulkan);
}

void OrvexSortPass::InitPayload(Engine::CommandBuffer& cmd, const Engine::GraphicsBuffer& payloadBuffer,
                                uint32_t count) {
    // InitPayload and Dispatch share this parameter, so each sets it for its own count instead of
    // relying on the other.
    cmd.SetComputeIntParam(m_CS, k_eNumKeys, static_cast<int32_t>(count));
    cmd.SetComputeBufferParam(m_CS, m_kernelInitPayload, k_bSortPayload, payloadBuffer);
    // The group count is rounded up so that the tail is covered: 2500 entries take 3 groups.
    cmd.DispatchCompute(m_CS, m_kernelInitPayload, OrvexUtils::DivRoundUp(count, 1024), 1, 1);
}

void OrvexSortPass::Dispatch(Engine::CommandBuffer& cmd, const Args& args) {
    const uint32_t n = args.Count;
    // One key more than a full partition already takes 2 blocks. The count must not exceed the one
    // the support buffers were loaded for, as the pass histogram has room for just that many
    // blocks.
    const uint32_t threadBlocks = OrvexUtils::DivRoundUp(n, k_deviceRadixSortPartitionSize);

    cmd.SetComputeIntParam(m_CS, k_eNumKeys, static_cast<int32_t>(n));
    cmd.SetComputeIntParam(m_CS, k_eThreadBlocks, static_cast<int32_t>(threadBlocks));

    // Bindings belong to a kernel, so a shared buffer is bound once for each kernel that uses it.
    // The histograms stay the same through all passes and are bound outside the loop.
    cmd.SetComputeBufferParam(m_CS, m_kernelUpsweep, k_bPassHist, args.Resources.PassHistBuffer);
    cmd.SetComputeBufferParam(m_CS, m_kernelScan, k_bPassHist, args.Resources.PassHistBuffer);
    cmd.SetComputeBufferParam(m_CS, m_kernelDownsweep, k_bPassHist, args.Resources.PassHistBuffer);

    cmd.SetComputeBufferParam(m_CS, m_kernelUpsweep, k_bGlobalHist, args.Resources.GlobalHistBuffer);
    cmd.SetComputeBufferParam(m_CS, m_kernelDownsweep, k_bGlobalHist, args.Resources.GlobalHistBuffer);
    cmd.SetComputeBufferParam(m_CS, m_kernelInitDeviceRadixSort, k_bGlobalHist, args.Resources.GlobalHistBuffer);

    // Runs once, ahead of the loop, because the global histogram covers all passes and Upsweep and
    // Downsweep use it in each.
    cmd.DispatchCompute(m_CS, m_kernelInitDeviceRadixSort, 1, 1, 1);

    // Local handles, swapped after each pass; args keeps the caller's buffers as they were.
    Engine::GraphicsBuffer keys = args.InputKeys;
    Engine::GraphicsBuffer values = args.InputValues;
    Engine::GraphicsBuffer altKeys = args.Resources.AltBuffer;
    Engine::GraphicsBuffer altValues = args.Resources.AltPayloadBuffer;
    // Goes from the lowest digit to the highest. Each pass has to keep the order of equal digits,
    // or the work of the earlier passes would be lost.
    for (uint32_t shift = 0; shift < k_deviceRadixSortBits * k_deviceRadixSortPasses; shift += k_deviceRadixSortBits) {
        cmd.SetComputeIntParam(m_CS, k_eRadixShift, static_cast<int32_t>(shift));

        cmd.SetComputeBufferParam(m_CS, m_kernelUpsweep, k_bSort, keys);
        cmd.DispatchCompute(m_CS, m_kernelUpsweep, threadBlocks, 1, 1);

        // One group per digit value, so this dispatch does not grow with the key count.
        cmd.DispatchCompute(m_CS, m_kernelScan, k_deviceRadixSortRadix, 1, 1);

        // Downsweep gets the same keys that Upsweep has just counted; the histograms would not fit
        // any others.
        cmd.SetComputeBufferParam(m_CS, m_kernelDownsweep, k_bSort, keys);
        cmd.SetComputeBufferParam(m_CS, m_kernelDownsweep, k_bSortPayload, values);
        cmd.SetComputeBufferParam(m_CS, m_kernelDownsweep, k_bAlt, altKeys);
        cmd.SetComputeBufferParam(m_CS, m_kernelDownsweep, k_bAltPayload, altValues);
        cmd.DispatchCompute(m_CS, m_kernelDownsweep, threadBlocks, 1, 1);

        // The output of this pass becomes the input of the next: input to alternate, back, to
        // alternate, back. An odd number of passes would leave the result in the scratch buffers.
        std::swap(keys, altKeys);
        std::swap(values, altValues);
    }
    // Four passes: the sorted keys and payload are back in the input buffers.
}

OrvexSortPass::SupportResources OrvexSortPass::SupportResources::Load(uint32_t count) {
    using Engine::GraphicsBuffer;
    const auto structured = GraphicsBuffer::Target::Structured;
    SupportResources r;
    // The alternates are as long as the input because each pass moves every key and payload entry
    // across.
    r.AltBuffer = GraphicsBuffer(structured, count, 4, "DeviceRadixAlt");
    r.AltPayloadBuffer = GraphicsBuffer(structured, count, 4, "DeviceRadixAltPayload");
    // One counter per digit value for each thread block, with the block count rounded up as in
    // Dispatch.
    r.PassHistBuffer = GraphicsBuffer(structured, OrvexUtils::DivRoundUp(count, k_deviceRadixSortPartitionSize) *
                                                      k_deviceRadixSortRadix,
                                      4, "DeviceRadixPassHistogram");
    // One counter per digit value for each pass, independent of the key count.
    r.GlobalHistBuffer = GraphicsBuffer(structured, k_deviceRadixSortRadix * k_deviceRadixSortPasses, 4,
                                        "DeviceRadixGlobalHistogram");
    return r;
}

void OrvexSortPass::SupportResources::Dispose() {
    for (Engine::GraphicsBuffer* b : {&AltBuffer, &AltPayloadBuffer, &PassHistBuffer, &GlobalHistBuffer}) {
        // Empty handles are skipped, so this may be called twice or on resources that were never
        // loaded.
        if (*b)
            b->Dispose();
        *b = Engine::GraphicsBuffer();
    }
}

} // namespace Orvex
