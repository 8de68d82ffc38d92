#version 460
// A mesh in world space through the camera, in one colour.
#extension GL_GOOGLE_include_directive : require
#include "TestColor.glsl"

layout(location = 0) in vec3 inPosition;

void main() { gl_Position = _MatrixVP * _MATRIX_M * vec4(inPosition, 1.0); }
