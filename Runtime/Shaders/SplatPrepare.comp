#version 460
// Preparation of the splat draw for the uncompressed layout: one invocation per slot of the
// order buffer works out what the draw's vertex stage reads (SplatPrepareRecord.glsl).
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#define PREPARED_WRITER
#include "SplatPrepareRecord.glsl"

#if defined(KEYWORD_SH_BANDS_3)
#define SH_BANDS 3
#elif defined(KEYWORD_SH_BANDS_2)
#define SH_BANDS 2
#elif defined(KEYWORD_SH_BANDS_1)
#define SH_BANDS 1
#else
#define SH_BANDS 0
#endif
// Coefficients per splat beside the base colour: the stride of _SHBuffer, in float3.
#define SH_COEFFICIENTS ((SH_BANDS + 1) * (SH_BANDS + 1) - 1)

layout(local_size_x = 256) in;

layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer SplatFloats { float f[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer SplatUints { uint u[]; };

layout(set = 0, binding = 0, std140) uniform Params {
    mat4 _MATRIX_M;     // the renderer's local-to-world
    mat4 _MatrixV;      // the camera's world-to-view (looking down -Z); from the engine
    mat4 _MatrixP;      // the camera's projection (depth 0..1); from the engine
    vec4 _ScreenParams; // target width, height, 1 / width, 1 / height; from the engine
    int _SplatCount;
    int _GammaToLinear;
    int _SHDegree;
    float _Brightness;
    float _ScaleFactor;
    SplatUints _OrderBuffer;
    SplatFloats _PositionBuffer; // float3
    SplatFloats _ScaleBuffer;    // float3, exp of the file's scales
    SplatFloats _RotationBuffer; // float4, rot_0..3 with rot_0 = w
    SplatFloats _ColorBuffer;    // float4, f_dc_0..2 and opacity
#if SH_BANDS > 0
    SplatFloats _SHBuffer;       // SH_COEFFICIENTS float3 per splat, coefficient-major
#endif
    PreparedSplats _PreparedSplats;
};

vec3 ReadFloat3(SplatFloats b, uint i) { return vec3(b.f[i * 3u], b.f[i * 3u + 1u], b.f[i * 3u + 2u]); }
vec4 ReadFloat4(SplatFloats b, uint i) { return vec4(b.f[i * 4u], b.f[i * 4u + 1u], b.f[i * 4u + 2u], b.f[i * 4u + 3u]); }

#include "Include/SphericalHarmonics.glsl"
#include "SplatPrepare.glsl"

void main() {
    uint slot = gl_GlobalInvocationID.x;
    if (slot >= uint(_SplatCount))
        return;
    uint splat = _OrderBuffer.u[slot];
    vec4 color = ReadFloat4(_ColorBuffer, splat);
    vec4 q = ReadFloat4(_RotationBuffer, splat);
    PrepareSlot(slot, splat, ReadFloat3(_PositionBuffer, splat), RotationOf(q.x, q.y, q.z, q.w),
                ReadFloat3(_ScaleBuffer, splat), color.rgb, color.a);
}
