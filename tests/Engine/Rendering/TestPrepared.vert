#version 460
// A mesh in world space, in the colour its instance's item was prepared with.
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require
#include "TestPrepared.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 0) out vec4 outColor;

void main() {
    gl_Position = _MatrixVP * _MATRIX_M * vec4(inPosition, 1.0);
    outColor = _Scratch.v[gl_InstanceIndex];
}
