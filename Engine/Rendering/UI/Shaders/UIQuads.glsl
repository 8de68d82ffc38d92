// Parameters of the UI quad program, declared alike in both stages.
#extension GL_EXT_buffer_reference : require

// One quad: the parallelogram origin + axisX * s + axisY * t for s, t in 0..1, its texture
// coordinates from uv.xy (at s = t = 0) to uv.zw, in texels of its texture. texture: first
// word of the texture in the texel pool, width, height, and what the quad shows (UI_KIND_*).
struct UIQuad {
    vec4 origin;
    vec4 axisX;
    vec4 axisY;
    vec4 uv;
    vec4 color;
    uvec4 texture;
};

#define UI_KIND_SOLID 0u
#define UI_KIND_COVERAGE 1u  // one byte of coverage per texel, four texels per word
#define UI_KIND_RGBA 2u      // one RGBA8 texel per word
#define UI_KIND_DISC 3u      // a round dot filling the quad

layout(buffer_reference, std430) readonly buffer UIQuadList { UIQuad quads[]; };
layout(buffer_reference, std430) readonly buffer UITexelPool { uint words[]; };

layout(set = 0, binding = 0, std140) uniform Params {
    mat4 _MatrixVP; // from the engine
    UIQuadList _UIQuads;
    UITexelPool _UITexels;
    int _UIQuadBase;  // the draw's first quad in the list
};
