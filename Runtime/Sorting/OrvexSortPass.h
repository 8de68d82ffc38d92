#pragma once

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Matrix4x4.h"

#include <cstdint>

namespace Orvex {

// Records a GPU sort of 32-bit keys, ascending, carrying a 32-bit payload with each key: an
// LSD radix sort with 8-bit digits in four passes (upsweep, scan, downsweep each), with the
// key and payload buffers swapping roles with their alternates after every pass.
class OrvexSortPass {
public:
    static constexpr uint32_t k_deviceRadixSortPartitionSize = 3840;
    static constexpr uint32_t k_deviceRadixSortBits = 8;
    static constexpr uint32_t k_deviceRadixSortRadix = 256;
    static constexpr uint32_t k_deviceRadixSortPasses = 4;

    // Parameter handles of the sort program, made once at static set-up in this order.
    static const int k_eNumKeys;
    static const int k_eThreadBlocks;
    static const int k_bPassHist;
    static const int k_bGlobalHist;
    static const int k_eRadixShift;
    static const int k_bSort;
    static const int k_bSortPayload;
    static const int k_bAlt;
    static const int k_bAltPayload;

    // The scratch buffers of a sort of up to n keys. A value: copies share the four buffers;
    // whoever called Load calls Dispose once.
    struct SupportResources {
        Engine::GraphicsBuffer AltBuffer;         // "DeviceRadixAlt", n
        Engine::GraphicsBuffer AltPayloadBuffer;  // "DeviceRadixAltPayload", n
        Engine::GraphicsBuffer PassHistBuffer;    // "DeviceRadixPassHistogram", DivRoundUp(n, 3840) x 256
        Engine::GraphicsBuffer GlobalHistBuffer;  // "DeviceRadixGlobalHistogram", 1024

        static SupportResources Load(uint32_t count);
        void Dispose();
    };

    struct Args {
        uint32_t Count = 0;                          // sorts the first Count keys and payload entries
        Engine::Matrix4x4 MatrixMv;                  // the keys' model-view matrix; not read here
        Engine::GraphicsBuffer PackedSplatsBuffer;   // not read here
        Engine::GraphicsBuffer InputKeys;            // uint32 keys, sorted in place
        Engine::GraphicsBuffer InputValues;          // uint32 payload, moved with the keys
        SupportResources Resources;                  // made for at least Count keys
    };

    explicit OrvexSortPass(Engine::ComputeProgram cs);

    bool Valid() const { return m_Valid; }

    // Records the identity filling of the first `count` payload entries.
    void InitPayload(Engine::CommandBuffer& cmd, const Engine::GraphicsBuffer& payloadBuffer, uint32_t count);
    // Records the sort; args.Count is at least 1.
    void Dispatch(Engine::CommandBuffer& cmd, const Args& args);

private:
    Engine::ComputeProgram m_CS;
    int m_kernelInitPayload = -1;
    int m_kernelInitDeviceRadixSort = -1;
    int m_kernelUpsweep = -1;
    int m_kernelScan = -1;
    int m_kernelDownsweep = -1;
    bool m_Valid = false;
};

} // namespace Orvex
