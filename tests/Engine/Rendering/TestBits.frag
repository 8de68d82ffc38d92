#version 460
// The bits as the pixel's four bytes, lowest byte in red.
layout(location = 0) flat in uint inBits;
layout(location = 0) out vec4 outColor;

void main() { outColor = unpackUnorm4x8(inBits); }
