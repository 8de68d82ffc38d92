#version 460
// Solid, coverage-masked or textured quads, written premultiplied. Textures live in one texel
// pool buffer; they are sampled bilinearly by hand, an image between its two levels nearest
// the on-screen size (each level half the one before, stored one after the other). Outside
// its texture a glyph's coverage reads as none and an image repeats its edge.
#extension GL_GOOGLE_include_directive : require
#include "UIQuads.glsl"

layout(location = 0) in vec4 inColor;
layout(location = 1) in vec2 inUv;
layout(location = 2) flat in uvec4 inTexture;

layout(location = 0) out vec4 outColor;

vec4 Coverage(ivec2 p) {
    int width = int(inTexture.y), height = int(inTexture.z);
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
        return vec4(0.0);
    uint index = uint(p.y * width + p.x);
    uint word = _UITexels.words[inTexture.x + index / 4u];
    return vec4(1.0, 1.0, 1.0, float((word >> (8u * (index % 4u))) & 0xffu) / 255.0);
}

// A texel of the image level that starts at word `first` and is `size` texels large.
vec4 ImageTexel(uint first, ivec2 size, ivec2 p) {
    p = clamp(p, ivec2(0), size - 1);
    return unpackUnorm4x8(_UITexels.words[first + uint(p.y * size.x + p.x)]);
}

vec4 CoverageBilinear(vec2 uv) {
    vec2 p = uv - 0.5;
    ivec2 i = ivec2(floor(p));
    vec2 f = p - vec2(i);
    vec4 a = mix(Coverage(i), Coverage(i + ivec2(1, 0)), f.x);
    vec4 b = mix(Coverage(i + ivec2(0, 1)), Coverage(i + ivec2(1, 1)), f.x);
    return mix(a, b, f.y);
}

vec4 ImageBilinear(uint first, ivec2 size, vec2 uv) {
    vec2 p = uv - 0.5;
    ivec2 i = ivec2(floor(p));
    vec2 f = p - vec2(i);
    vec4 a = mix(ImageTexel(first, size, i), ImageTexel(first, size, i + ivec2(1, 0)), f.x);
    vec4 b = mix(ImageTexel(first, size, i + ivec2(0, 1)), ImageTexel(first, size, i + ivec2(1, 1)), f.x);
    return mix(a, b, f.y);
}

// uv in texels of the full-size level; texelsPerPixel how many of them one pixel spans.
vec4 Image(vec2 uv, float texelsPerPixel) {
    ivec2 size0 = ivec2(inTexture.yz);
    int last = int(floor(log2(float(max(size0.x, size0.y)))));
    float lod = clamp(log2(max(texelsPerPixel, 1e-6)), 0.0, float(last));
    int level = int(floor(lod));
    uint first = inTexture.x;
    for (int l = 0; l < level; ++l)
        first += uint(max(size0.x >> l, 1) * max(size0.y >> l, 1));
    ivec2 size = max(size0 >> level, ivec2(1));
    vec4 near = ImageBilinear(first, size, uv * vec2(size) / vec2(size0));
    if (level == last)
        return near;
    uint nextFirst = first + uint(size.x * size.y);
    ivec2 nextSize = max(size0 >> (level + 1), ivec2(1));
    vec4 far = ImageBilinear(nextFirst, nextSize, uv * vec2(nextSize) / vec2(size0));
    return mix(near, far, lod - float(level));
}

void main() {
    // Before any branch, so every pixel of the 2 x 2 block takes part.
    vec2 dx = dFdx(inUv), dy = dFdy(inUv);
    float texelsPerPixel = max(length(dx), length(dy));
    vec4 c = inColor;
    if (inTexture.w == UI_KIND_COVERAGE) {
        c *= CoverageBilinear(inUv);
    } else if (inTexture.w == UI_KIND_RGBA) {
        c *= Image(inUv, texelsPerPixel);
    } else if (inTexture.w == UI_KIND_DISC) {
        // uv runs -1..1 across the dot; a one-pixel soft edge.
        float r = length(inUv);
        float edge = max(fwidth(r), 1e-4);
        c.a *= clamp((1.0 - r) / edge + 0.5, 0.0, 1.0);
    }
    outColor = vec4(c.rgb * c.a, c.a);
}
