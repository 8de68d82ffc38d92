#version 460
// Splats as screen-aligned quads: each quad of the shared mesh is one slot of the order buffer;
// its four corners span the splat's projected 2D Gaussian along that Gaussian's own axes, as
// far as its alpha stays visible. The layout's preparation kernel has worked each slot out
// (SplatPrepareRecord.glsl); this stage only places the corners.
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#include "SplatPrepareRecord.glsl"

layout(set = 0, binding = 0, std140) uniform Params {
    int _SplatInstanceSize;
    int _SplatCount;
    PreparedSplats _PreparedSplats;
};

// The mesh's vertex as integers: x, y the corner's float bits, z the quad index itself.
layout(location = 1) in uvec3 inVertex;

layout(location = 0) out vec4 outColor;  // rgb, opacity
layout(location = 1) out vec2 outOffset; // the corner in standard deviations

void Skip() {
    // Outside the depth range: clipped, nothing drawn.
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    outColor = vec4(0.0);
    outOffset = vec2(0.0);
}

void main() {
    uint slot = uint(gl_InstanceIndex) * uint(_SplatInstanceSize) + inVertex.z;
    if (slot >= uint(_SplatCount)) {
        Skip();
        return;
    }
    uint base = slot * PREPARED_WORDS;
    float extent = uintBitsToFloat(_PreparedSplats.u[base + 3u]);
    if (!(extent > 0.0)) {
        Skip();
        return;
    }
    vec2 centre = vec2(uintBitsToFloat(_PreparedSplats.u[base]), uintBitsToFloat(_PreparedSplats.u[base + 1u]));
    float depth = uintBitsToFloat(_PreparedSplats.u[base + 2u]);
    vec2 axisMajor = vec2(uintBitsToFloat(_PreparedSplats.u[base + 4u]), uintBitsToFloat(_PreparedSplats.u[base + 5u]));
    vec2 axisMinor = vec2(uintBitsToFloat(_PreparedSplats.u[base + 6u]), uintBitsToFloat(_PreparedSplats.u[base + 7u]));
    vec2 corner = uintBitsToFloat(inVertex.xy);
    gl_Position = vec4(centre + corner.x * axisMajor + corner.y * axisMinor, depth, 1.0);
    outOffset = corner * extent;
    outColor = vec4(unpackHalf2x16(_PreparedSplats.u[base + 8u]), unpackHalf2x16(_PreparedSplats.u[base + 9u]));
}
