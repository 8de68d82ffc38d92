// Decoding of the packed layout: one record of four words per splat,
//   x: red, green, blue, opacity bytes (low byte first)
//   y: position x | position y << 16, 16-bit floats
//   z: position z | octahedral axis U << 16 | V << 24
//   w: log-scale codes of scale 0, 1, 2 | rotation angle code << 24
// and the SH words: band 1 nine 7-bit fields in two words, band 2 fifteen signed bytes in
// four words, band 3 twenty-one 6-bit fields in four words; value 3l + c is coefficient l of
// the band in channel c (red, green, blue). Needs GL_EXT_buffer_reference.

const float PACKED_LN_SCALE_MIN = -12.0;
const float PACKED_LN_SCALE_SCALE = 254.0 / 21.0;
const float PACKED_PI = 3.14159265358979;

layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer PackedWords { uint w[]; };

uvec4 LoadPackedSplat(PackedWords splats, uint i) {
    uint b = i * 4u;
    return uvec4(splats.w[b], splats.w[b + 1u], splats.w[b + 2u], splats.w[b + 3u]);
}

vec3 PackedSplatPosition(uvec4 r) {
    return vec3(unpackHalf2x16(r.y), unpackHalf2x16(r.z).x);
}

// Red, green and blue already as colours (f_dc x shC0 + 0.5), then the opacity.
vec4 PackedSplatColor(uvec4 r) {
    return unpackUnorm4x8(r.x);
}

// Linear scales; code 0 is a scale of 0.
vec3 PackedSplatScale(uvec4 r) {
    uvec3 codes = uvec3(r.w & 255u, (r.w >> 8) & 255u, (r.w >> 16) & 255u);
    vec3 s = exp((vec3(codes) - 1.0) / PACKED_LN_SCALE_SCALE + PACKED_LN_SCALE_MIN);
    return mix(s, vec3(0.0), equal(codes, uvec3(0u)));
}

// Unit quaternion (x, y, z, w) with w >= 0.
vec4 PackedSplatRotation(uvec4 r) {
    vec2 pq = vec2(float((r.z >> 16) & 255u), float(r.z >> 24)) / 255.0 * 2.0 - 1.0;
    vec3 axis = vec3(pq, 1.0 - abs(pq.x) - abs(pq.y));
    if (axis.z < 0.0) // the lower half was folded over the diagonals
        axis.xy = (1.0 - abs(pq.yx)) * vec2(pq.x > 0.0 ? 1.0 : -1.0, pq.y > 0.0 ? 1.0 : -1.0);
    axis = normalize(axis);
    // The angle code is the full rotation angle in 255ths of pi, so half of it goes in.
    float halfAngle = float(r.w >> 24) * (PACKED_PI / 510.0);
    return vec4(axis * sin(halfAngle), cos(halfAngle));
}

// The signed field of `width` bits at bit `bit` of the little-endian bit stream of w.
int PackedSignedField(uvec4 w, uint bit, uint width) {
    uint word = bit >> 5u;
    uint shift = bit & 31u;
    uint v = w[word] >> shift;
    if (shift + width > 32u)
        v |= w[word + 1u] << (32u - shift);
    return bitfieldExtract(int(v), 0, int(width));
}

void DecodePackedSH1(uvec2 words, out vec3 sh[3]) {
    uvec4 w = uvec4(words, 0u, 0u);
    for (uint l = 0u; l < 3u; ++l)
        for (uint c = 0u; c < 3u; ++c)
            sh[l][c] = float(PackedSignedField(w, (3u * l + c) * 7u, 7u)) / 63.0;
}

void DecodePackedSH2(uvec4 w, out vec3 sh[5]) {
    for (uint l = 0u; l < 5u; ++l)
        for (uint c = 0u; c < 3u; ++c) {
            uint n = 3u * l + c;
            sh[l][c] = float(bitfieldExtract(int(w[n >> 2u]), int((n & 3u) * 8u), 8)) / 127.0;
        }
}

void DecodePackedSH3(uvec4 w, out vec3 sh[7]) {
    for (uint l = 0u; l < 7u; ++l)
        for (uint c = 0u; c < 3u; ++c)
            sh[l][c] = float(PackedSignedField(w, (3u * l + c) * 6u, 6u)) / 31.0;
}
