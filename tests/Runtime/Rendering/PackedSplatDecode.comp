#version 460
// Decodes every packed splat of an asset with three SH bands through the shared decoder, into
// 59 floats per splat: colour and opacity (4), position (3), linear scale (3), rotation
// (x, y, z, w), then the 15 SH coefficients as red, green, blue.
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#include "../../../Runtime/Shaders/Include/PackedSplat.glsl"

layout(local_size_x = 64) in;

layout(buffer_reference, std430, buffer_reference_align = 4) buffer FloatWords { float f[]; };

layout(set = 0, binding = 0, std140) uniform Params {
    int _SplatCount;
    PackedWords _PackedSplatsBuffer;
    PackedWords _PackedSH1Buffer;
    PackedWords _PackedSH2Buffer;
    PackedWords _PackedSH3Buffer;
    FloatWords _Decoded;
};

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(_SplatCount))
        return;
    uvec4 r = LoadPackedSplat(_PackedSplatsBuffer, i);
    float values[59];
    vec4 color = PackedSplatColor(r);
    vec3 position = PackedSplatPosition(r);
    vec3 scale = PackedSplatScale(r);
    vec4 rotation = PackedSplatRotation(r);
    for (int k = 0; k < 4; ++k) {
        values[k] = color[k];
        values[10 + k] = rotation[k];
    }
    for (int k = 0; k < 3; ++k) {
        values[4 + k] = position[k];
        values[7 + k] = scale[k];
    }
    vec3 sh1[3];
    vec3 sh2[5];
    vec3 sh3[7];
    DecodePackedSH1(uvec2(_PackedSH1Buffer.w[2u * i], _PackedSH1Buffer.w[2u * i + 1u]), sh1);
    DecodePackedSH2(LoadPackedSplat(_PackedSH2Buffer, i), sh2);
    DecodePackedSH3(LoadPackedSplat(_PackedSH3Buffer, i), sh3);
    for (int l = 0; l < 15; ++l)
        for (int c = 0; c < 3; ++c)
            values[14 + 3 * l + c] = l < 3 ? sh1[l][c] : l < 8 ? sh2[l - 3][c] : sh3[l - 8][c];
    for (int k = 0; k < 59; ++k)
        _Decoded.f[i * 59u + uint(k)] = values[k];
}
