#version 460
#extension GL_GOOGLE_include_directive : require
#include "TestColor.glsl"

layout(location = 0) out vec4 outColor;

void main() {
    vec4 c = _Color;
#if defined(KEYWORD_HALF)
    c.rgb *= 0.5;
#endif
    outColor = c;
}
