#version 460
// Solid, coverage-masked or textured quads, written premultiplied. Textures live in one texel
// pool buffer; they are sampled bilinearly by hand. Outside its texture a glyph's coverage
// reads as none and an image repeats its edge.
#extension GL_GOOGLE_include_directive : require
#include "UIQuads.glsl"

layout(location = 0) in vec4 inColor;
layout(location = 1) in vec2 inUv;
layout(location = 2) flat in uvec4 inTexture;

layout(location = 0) out vec4 outColor;

vec4 Texel(ivec2 p) {
    int width = int(inTexture.y), height = int(inTexture.z);
    if (inTexture.w == UI_KIND_COVERAGE) {
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            return vec4(0.0);
        uint index = uint(p.y * width + p.x);
        uint word = _UITexels.words[inTexture.x + index / 4u];
        return vec4(1.0, 1.0, 1.0, float((word >> (8u * (index % 4u))) & 0xffu) / 255.0);
    }
    p = clamp(p, ivec2(0), ivec2(width - 1, height - 1));
    return unpackUnorm4x8(_UITexels.words[inTexture.x + uint(p.y * width + p.x)]);
}

vec4 Bilinear(vec2 uv) {
    vec2 p = uv - 0.5;
    ivec2 i = ivec2(floor(p));
    vec2 f = p - vec2(i);
    vec4 a = mix(Texel(i), Texel(i + ivec2(1, 0)), f.x);
    vec4 b = mix(Texel(i + ivec2(0, 1)), Texel(i + ivec2(1, 1)), f.x);
    return mix(a, b, f.y);
}

void main() {
    vec4 c = inColor;
    if (inTexture.w == UI_KIND_COVERAGE || inTexture.w == UI_KIND_RGBA) {
        c *= Bilinear(inUv);
    } else if (inTexture.w == UI_KIND_DISC) {
        // uv runs -1..1 across the dot; a one-pixel soft edge.
        float r = length(inUv);
        float edge = max(fwidth(r), 1e-4);
        c.a *= clamp((1.0 - r) / edge + 0.5, 0.0, 1.0);
    }
    outColor = vec4(c.rgb * c.a, c.a);
}
