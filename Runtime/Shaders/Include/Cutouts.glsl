// Cutout records: 17 words each (a column-major 4x4 matrix from splat-local to cutout-local
// space, then the type in bits 0..7 and the inversion in bit 8; all ones when inactive).
// The shapes are the unit sphere and the cube of half-size 1 in cutout-local space.
// A splat survives when it lies inside at least one non-inverted cutout (if there is any)
// and outside every inverted one.

const uint CUTOUT_WORDS = 17u;
const uint CUTOUT_INACTIVE = 0xFFFFFFFFu;
const uint CUTOUT_BOX = 1u;
const uint CUTOUT_INVERT = 256u;

layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer CutoutWords { uint w[]; };

bool InsideCutout(CutoutWords records, uint index, vec3 p, out bool inverted, out bool isActive) {
    uint base = index * CUTOUT_WORDS;
    uint flags = records.w[base + 16u];
    isActive = flags != CUTOUT_INACTIVE;
    inverted = (flags & CUTOUT_INVERT) != 0u;
    if (!isActive)
        return false;
    mat4 m;
    for (int c = 0; c < 4; ++c)
        m[c] = vec4(uintBitsToFloat(records.w[base + uint(c) * 4u + 0u]),
                    uintBitsToFloat(records.w[base + uint(c) * 4u + 1u]),
                    uintBitsToFloat(records.w[base + uint(c) * 4u + 2u]),
                    uintBitsToFloat(records.w[base + uint(c) * 4u + 3u]));
    vec3 q = (m * vec4(p, 1.0)).xyz;
    if ((flags & 255u) == CUTOUT_BOX)
        return all(lessThanEqual(abs(q), vec3(1.0)));
    return dot(q, q) <= 1.0;
}

bool SurvivesCutouts(CutoutWords records, int count, vec3 p) {
    bool anyPositive = false;
    bool insidePositive = false;
    for (int i = 0; i < count; ++i) {
        bool inverted, isActive;
        bool inside = InsideCutout(records, uint(i), p, inverted, isActive);
        if (!isActive)
            continue;
        if (inverted) {
            if (inside)
                return false;
        } else {
            anyPositive = true;
            insidePositive = insidePositive || inside;
        }
    }
    return !anyPositive || insidePositive;
}
