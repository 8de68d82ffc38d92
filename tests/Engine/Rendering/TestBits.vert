#version 460
// Each vertex at its (x, y) in clip space; z's 32 bits go to the fragment untouched.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in uvec3 inBits;
layout(location = 0) flat out uint outBits;

void main() {
    gl_Position = vec4(inPosition.xy, 0.5, 1.0);
    outBits = inBits.z;
}
