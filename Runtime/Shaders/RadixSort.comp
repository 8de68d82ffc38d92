#version 460
// Least-significant-digit radix sort of 32-bit keys carrying a 32-bit payload: 8-bit digits,
// one pass per digit, each pass in reduce-then-scan form.
//   Upsweep    one group per partition of 3840 keys: digit counts of the partition, into
//              b_passHist (digit-major: entry digit * e_threadBlocks + partition) and added to
//              the pass's 256 totals in b_globalHist.
//   Scan       one group per digit: exclusive prefix sums of its counts over the partitions.
//   Downsweep  one group per partition: every key and its payload go to
//              (keys of smaller digit) + (same digit, earlier partitions) + (same digit, earlier
//              in this partition), which keeps equal keys in order.
//
// Workgroups use shared memory and barriers only, no subgroup operations, so the program is
// correct for any subgroup size. Keys are ranked by thread-serial walks over contiguous runs of
// the partition: a CPU device runs each walk as plain loops, and only two barriers split it.
//
// Keyword VULKAN: switched on by the sort pass under Vulkan. The program reaches its buffers
// through Vulkan buffer references only, so both variants hold the same code.
//
// Buffers are buffer references, so no storage-buffer binding limit caps the key count.

#extension GL_EXT_buffer_reference : require

layout(buffer_reference, std430, buffer_reference_align = 4) restrict readonly buffer ReadUints { uint v[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) restrict writeonly buffer WriteUints { uint v[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) buffer Uints { uint v[]; };

#define PARTITION_SIZE 3840u
#define RADIX 256u
#define DIGIT_MASK 255u

// Threads of an upsweep or downsweep group. It must divide both 3840 and 256; each thread walks
// PARTITION_SIZE / SORT_THREADS consecutive keys. The per-thread digit counters take
// (RADIX / 2) * SORT_THREADS words of shared memory (8 KiB at 16 threads). Few threads with long
// walks suit the CPU device: there each memory access costs about the same whatever the group
// size, while clearing and scanning the counters grows with the thread count (measured in
// bench/radix_sort: 16 threads sort 1M keys about 10% faster than 32).
#ifndef SORT_THREADS
#define SORT_THREADS 16u
#endif
#define KEYS_PER_THREAD (PARTITION_SIZE / SORT_THREADS)
#define DIGITS_PER_THREAD (RADIX / SORT_THREADS)

// ---------------------------------------------------------------------------------------------
#if defined(KERNEL_InitPayload)

layout(set = 0, binding = 0) uniform Parameters {
    uint e_numKeys;
    WriteUints b_sortPayload;
};

layout(local_size_x = 256) in;

void main() {
    const uint first = gl_WorkGroupID.x * 1024u + gl_LocalInvocationID.x;
    for (uint j = 0u; j < 4u; ++j) {
        const uint i = first + j * 256u;
        if (i < e_numKeys)
            b_sortPayload.v[i] = i;
    }
}

// ---------------------------------------------------------------------------------------------
#elif defined(KERNEL_InitDeviceRadixSort)

layout(set = 0, binding = 0) uniform Parameters {
    WriteUints b_globalHist;
};

layout(local_size_x = 256) in;

void main() {
    for (uint j = 0u; j < 4u; ++j)
        b_globalHist.v[gl_LocalInvocationID.x + j * 256u] = 0u;
}

// ---------------------------------------------------------------------------------------------
#elif defined(KERNEL_Upsweep)

layout(set = 0, binding = 0) uniform Parameters {
    uint e_numKeys;
    uint e_threadBlocks;
    uint e_radixShift;
    ReadUints b_sort;
    WriteUints b_passHist;
    Uints b_globalHist;
};

layout(local_size_x = SORT_THREADS) in;

// Word (r * SORT_THREADS + t): thread t's counts of digits 2r (low half) and 2r + 1 (high half).
// Only thread t writes its column, so counting needs no atomics.
shared uint s_counts[(RADIX / 2u) * SORT_THREADS];

void main() {
    const uint t = gl_LocalInvocationID.x;
    const uint g = gl_WorkGroupID.x;
    for (uint r = 0u; r < RADIX / 2u; ++r)
        s_counts[r * SORT_THREADS + t] = 0u;

    // Counting does not care about order: stride through the partition.
    const uint begin = g * PARTITION_SIZE;
    const uint end = min(begin + PARTITION_SIZE, e_numKeys);
    for (uint i = begin + t; i < end; i += SORT_THREADS) {
        const uint d = (b_sort.v[i] >> e_radixShift) & DIGIT_MASK;
        s_counts[(d >> 1u) * SORT_THREADS + t] += 1u << ((d & 1u) << 4u);
    }
    barrier();

    const uint pass = e_radixShift >> 3u;
    for (uint r = t; r < RADIX / 2u; r += SORT_THREADS) {
        uint pair = 0u;  // halves stay below 2^16: a partition holds 3840 keys
        for (uint u = 0u; u < SORT_THREADS; ++u)
            pair += s_counts[r * SORT_THREADS + u];
        const uint d = r * 2u;
        const uint low = pair & 0xFFFFu;
        const uint high = pair >> 16u;
        b_passHist.v[d * e_threadBlocks + g] = low;
        b_passHist.v[(d + 1u) * e_threadBlocks + g] = high;
        if (low != 0u)
            atomicAdd(b_globalHist.v[pass * RADIX + d], low);
        if (high != 0u)
            atomicAdd(b_globalHist.v[pass * RADIX + d + 1u], high);
    }
}

// ---------------------------------------------------------------------------------------------
#elif defined(KERNEL_Scan)

layout(set = 0, binding = 0) uniform Parameters {
    uint e_threadBlocks;
    Uints b_passHist;
};

#define SCAN_THREADS 16u  // the scan is short; fewer threads cost less on the CPU device
layout(local_size_x = SCAN_THREADS) in;

shared uint s_partial[SCAN_THREADS];

void main() {
    const uint t = gl_LocalInvocationID.x;
    const uint n = e_threadBlocks;
    const uint row = gl_WorkGroupID.x * n;
    // Each thread takes a run of consecutive partitions.
    const uint per = (n + SCAN_THREADS - 1u) / SCAN_THREADS;
    const uint begin = min(t * per, n);
    const uint end = min(begin + per, n);

    uint sum = 0u;
    for (uint i = begin; i < end; ++i)
        sum += b_passHist.v[row + i];
    s_partial[t] = sum;
    barrier();

    uint prefix = 0u;
    for (uint u = 0u; u < t; ++u)
        prefix += s_partial[u];
    for (uint i = begin; i < end; ++i) {
        const uint count = b_passHist.v[row + i];
        b_passHist.v[row + i] = prefix;
        prefix += count;
    }
}

// ---------------------------------------------------------------------------------------------
#elif defined(KERNEL_Downsweep)

layout(set = 0, binding = 0) uniform Parameters {
    uint e_numKeys;
    uint e_threadBlocks;
    uint e_radixShift;
    ReadUints b_sort;
    ReadUints b_sortPayload;
    WriteUints b_alt;
    WriteUints b_altPayload;
    ReadUints b_passHist;
    ReadUints b_globalHist;
};

layout(local_size_x = SORT_THREADS) in;

// As in the upsweep, then turned into each thread's first rank per digit within the partition.
shared uint s_counts[(RADIX / 2u) * SORT_THREADS];
// Output position of the partition's first key of each digit.
shared uint s_digitBase[RADIX];
// Keys of the pass in each thread's range of digits.
shared uint s_digitTotals[SORT_THREADS];

void main() {
    const uint t = gl_LocalInvocationID.x;
    const uint g = gl_WorkGroupID.x;
    const uint pass = e_radixShift >> 3u;
    for (uint r = 0u; r < RADIX / 2u; ++r)
        s_counts[r * SORT_THREADS + t] = 0u;

    // Thread t owns keys [begin, end): consecutive, so ranks follow key order.
    const uint begin = g * PARTITION_SIZE + t * KEYS_PER_THREAD;
    const uint end = min(begin + KEYS_PER_THREAD, e_numKeys);
    for (uint i = begin; i < end; ++i) {
        const uint d = (b_sort.v[i] >> e_radixShift) & DIGIT_MASK;
        s_counts[(d >> 1u) * SORT_THREADS + t] += 1u << ((d & 1u) << 4u);
    }
    const uint firstDigit = t * DIGITS_PER_THREAD;
    uint total = 0u;
    for (uint d = firstDigit; d < firstDigit + DIGITS_PER_THREAD; ++d)
        total += b_globalHist.v[pass * RADIX + d];
    s_digitTotals[t] = total;
    barrier();

    uint base = 0u;
    for (uint u = 0u; u < t; ++u)
        base += s_digitTotals[u];
    for (uint d = firstDigit; d < firstDigit + DIGITS_PER_THREAD; ++d) {
        s_digitBase[d] = base + b_passHist.v[d * e_threadBlocks + g];
        base += b_globalHist.v[pass * RADIX + d];
    }
    for (uint r = t; r < RADIX / 2u; r += SORT_THREADS) {
        uint running = 0u;  // both halves at once; neither passes 3840
        for (uint u = 0u; u < SORT_THREADS; ++u) {
            const uint count = s_counts[r * SORT_THREADS + u];
            s_counts[r * SORT_THREADS + u] = running;
            running += count;
        }
    }
    barrier();

    for (uint i = begin; i < end; ++i) {
        const uint key = b_sort.v[i];
        const uint d = (key >> e_radixShift) & DIGIT_MASK;
        const uint slot = (d >> 1u) * SORT_THREADS + t;
        const uint shift = (d & 1u) << 4u;
        const uint ranks = s_counts[slot];
        s_counts[slot] = ranks + (1u << shift);
        const uint position = s_digitBase[d] + ((ranks >> shift) & 0xFFFFu);
        b_alt.v[position] = key;
        b_altPayload.v[position] = b_sortPayload.v[i];
    }
}

#endif
