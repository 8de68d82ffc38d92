#version 460
// Each instance is one quad of the canvas's list; the mesh's four corners are (0..1, 0..1).
#extension GL_GOOGLE_include_directive : require
#include "UIQuads.glsl"

layout(location = 0) in vec3 inCorner;

layout(location = 0) out vec4 outColor;
layout(location = 1) out vec2 outUv;
layout(location = 2) flat out uvec4 outTexture;

void main() {
    UIQuad q = _UIQuads.quads[_UIQuadBase + gl_InstanceIndex];
    vec3 world = q.origin.xyz + q.axisX.xyz * inCorner.x + q.axisY.xyz * inCorner.y;
    gl_Position = _MatrixVP * vec4(world, 1.0);
    outColor = q.color;
    outUv = mix(q.uv.xy, q.uv.zw, inCorner.xy);
    outTexture = q.texture;
}
