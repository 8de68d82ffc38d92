#version 460
// One item per instance: half the draw's colour, and the target's width over 64 as alpha, so
// a test sees that the kernel got the property block, the material and the camera's values.
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require
#include "TestPrepared.glsl"

layout(local_size_x = 64) in;

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(_ItemsPerInstance)) // one instance per draw here
        return;
    _Scratch.v[i] = vec4(_Color.rgb * 0.5, _ScreenParams.x / 64.0);
}
