#version 460
// Preparation of the splat draw for the packed layout: as for the uncompressed one, from the
// four-word record and the SH words of each splat (Include/PackedSplat.glsl).
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#define PREPARED_WRITER
#include "SplatPrepareRecord.glsl"
#include "Include/PackedSplat.glsl"

#if defined(KEYWORD_SH_BANDS_3)
#define SH_BANDS 3
#elif defined(KEYWORD_SH_BANDS_2)
#define SH_BANDS 2
#elif defined(KEYWORD_SH_BANDS_1)
#define SH_BANDS 1
#else
#define SH_BANDS 0
#endif

layout(local_size_x = 256) in;

layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer SplatUints { uint u[]; };

layout(set = 0, binding = 0, std140) uniform Params {
    mat4 _MATRIX_M;
    mat4 _MatrixV;
    mat4 _MatrixP;
    vec4 _ScreenParams;
    int _SplatCount;
    int _GammaToLinear;
    int _SHDegree;
    float _Brightness;
    float _ScaleFactor;
    SplatUints _OrderBuffer;
    PackedWords _PackedSplatsBuffer; // four words per splat
#if SH_BANDS > 0
    PackedWords _PackedSH1Buffer;    // two words per splat
#endif
#if SH_BANDS > 1
    PackedWords _PackedSH2Buffer;    // four words per splat
#endif
#if SH_BANDS > 2
    PackedWords _PackedSH3Buffer;    // four words per splat
#endif
    PreparedSplats _PreparedSplats;
};

// The splat's decoded coefficients, bands 1 to SH_BANDS, for EvaluateSH.
vec3 g_sh[15];
#define SH_COEFFICIENT_SUPPLIED
vec3 ShCoefficient(uint splat, uint k) { return g_sh[k]; }

#include "Include/SphericalHarmonics.glsl"
#include "SplatPrepare.glsl"

void DecodeSH(uint splat, int degree) {
#if SH_BANDS > 0
    if (degree < 1)
        return;
    vec3 band1[3];
    DecodePackedSH1(uvec2(_PackedSH1Buffer.w[splat * 2u], _PackedSH1Buffer.w[splat * 2u + 1u]), band1);
    for (int l = 0; l < 3; ++l)
        g_sh[l] = band1[l];
#endif
#if SH_BANDS > 1
    if (degree < 2)
        return;
    vec3 band2[5];
    DecodePackedSH2(LoadPackedSplat(_PackedSH2Buffer, splat), band2);
    for (int l = 0; l < 5; ++l)
        g_sh[3 + l] = band2[l];
#endif
#if SH_BANDS > 2
    if (degree < 3)
        return;
    vec3 band3[7];
    DecodePackedSH3(LoadPackedSplat(_PackedSH3Buffer, splat), band3);
    for (int l = 0; l < 7; ++l)
        g_sh[8 + l] = band3[l];
#endif
}

void main() {
    uint slot = gl_GlobalInvocationID.x;
    if (slot >= uint(_SplatCount))
        return;
    uint splat = _OrderBuffer.u[slot];
    uvec4 record = LoadPackedSplat(_PackedSplatsBuffer, splat);
    vec4 color = PackedSplatColor(record);
    vec4 q = PackedSplatRotation(record); // x, y, z, w
    DecodeSH(splat, min(_SHDegree, SH_BANDS));
    PrepareSlot(slot, splat, PackedSplatPosition(record), RotationOf(q.w, q.x, q.y, q.z), PackedSplatScale(record),
                (color.rgb - 0.5) / SH_C0, color.a);
}
