#version 460
// The splat's Gaussian falloff over its quad, premultiplied for back-to-front "over" blending.

layout(location = 0) in vec4 inColor;  // rgb, opacity
layout(location = 1) in vec2 inOffset; // standard deviations from the centre

layout(location = 0) out vec4 outColor;

void main() {
    float alpha = inColor.a * exp(-0.5 * dot(inOffset, inOffset));
    if (alpha < 1.0 / 255.0)
        discard;
    outColor = vec4(inColor.rgb * alpha, alpha);
}
