#version 460
// Depth keys of the packed layout: for each slot of the order buffer, the key of the splat it
// names, from the half-float position of its packed record. Keys as for the uncompressed
// layout: ascending keys are ascending view-space z, back to front.
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#include "Include/SortableFloat.glsl"
#include "Include/PackedSplat.glsl"

layout(local_size_x = 256) in;

layout(buffer_reference, std430, buffer_reference_align = 4) buffer UintWords { uint u[]; };

layout(set = 0, binding = 0, std140) uniform Params {
    mat4 _MatrixMV;
    int _SplatCount;
    PackedWords _PackedSplatsBuffer;
    UintWords _DepthBuffer;
    UintWords _OrderBuffer;
};

void main() {
    // Each group covers 1024 slots, four per invocation.
    uint first = gl_WorkGroupID.x * 1024u + gl_LocalInvocationID.x;
    for (uint k = 0u; k < 4u; ++k) {
        uint slot = first + k * 256u;
        if (slot >= uint(_SplatCount))
            return;
        uint index = _OrderBuffer.u[slot];
        vec3 p = PackedSplatPosition(LoadPackedSplat(_PackedSplatsBuffer, index));
        float viewZ = (_MatrixMV * vec4(p, 1.0)).z;
        _DepthBuffer.u[slot] = FloatToSortableUint(viewZ);
    }
}
