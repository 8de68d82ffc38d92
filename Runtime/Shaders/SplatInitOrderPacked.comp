#version 460
// Surviving order of the packed layout: appends the index of every splat whose half-float
// position passes the cutouts to the order buffer and, with UPDATE_BOUNDS, folds the
// survivors' local positions into the six bounds words (minimum x, y, z, then maximum x, y, z).
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#include "Include/SortableFloat.glsl"
#include "Include/Cutouts.glsl"
#include "Include/PackedSplat.glsl"

layout(local_size_x = 256) in;

layout(buffer_reference, std430, buffer_reference_align = 4) buffer UintWords { uint u[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) buffer Counter { uint value; };

layout(set = 0, binding = 0, std140) uniform Params {
    int _SplatCount;
    int _CutoutsCount;
    PackedWords _PackedSplatsBuffer;
    UintWords _OrderBuffer;
    Counter _OrderBuffer_counter;
    CutoutWords _CutoutsBuffer;
#ifdef KEYWORD_UPDATE_BOUNDS
    UintWords _BoundsBuffer;
#endif
};

void main() {
    uint first = gl_WorkGroupID.x * 1024u + gl_LocalInvocationID.x;
    for (uint k = 0u; k < 4u; ++k) {
        uint i = first + k * 256u;
        if (i >= uint(_SplatCount))
            return;
        vec3 p = PackedSplatPosition(LoadPackedSplat(_PackedSplatsBuffer, i));
        if (!SurvivesCutouts(_CutoutsBuffer, _CutoutsCount, p))
            continue;
        uint slot = atomicAdd(_OrderBuffer_counter.value, 1u);
        _OrderBuffer.u[slot] = i;
#ifdef KEYWORD_UPDATE_BOUNDS
        for (uint a = 0u; a < 3u; ++a) {
            uint key = FloatToSortableUint(p[a]);
            atomicMin(_BoundsBuffer.u[a], key);
            atomicMax(_BoundsBuffer.u[3u + a], key);
        }
#endif
    }
}
