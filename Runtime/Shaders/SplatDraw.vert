#version 460
// Splats of the uncompressed layout as screen-aligned quads: each quad of the shared mesh is
// one slot of the order buffer; its four corners span three standard deviations of the
// splat's projected 2D Gaussian along that Gaussian's own axes.
#extension GL_EXT_buffer_reference : require
#extension GL_GOOGLE_include_directive : require

#include "Include/SplatDrawParams.glsl"
#include "Include/SphericalHarmonics.glsl"

// The mesh's vertex as integers: x, y the corner's float bits, z the quad index itself.
layout(location = 1) in uvec3 inVertex;

layout(location = 0) out vec4 outColor;  // rgb, opacity
layout(location = 1) out vec2 outOffset; // the corner in standard deviations

const float k_sigmas = 3.0;
const float k_lowPass = 0.3;       // pixel variance added so no splat is thinner than a pixel
const float k_maxRadius = 2048.0;  // pixels
const float k_minAlpha = 1.0 / 255.0;

void Skip() {
    // Outside the depth range: clipped, nothing drawn.
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    outColor = vec4(0.0);
    outOffset = vec2(0.0);
}

vec3 GammaToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), greaterThan(c, vec3(0.04045)));
}

void main() {
    uint slot = uint(gl_InstanceIndex) * uint(_SplatInstanceSize) + inVertex.z;
    if (slot >= uint(_SplatCount)) {
        Skip();
        return;
    }
    uint splat = _OrderBuffer.u[slot];
    vec4 color = ReadFloat4(_ColorBuffer, splat);
    if (color.a < k_minAlpha) {
        Skip();
        return;
    }

    vec3 centre = ReadFloat3(_PositionBuffer, splat);
    mat4 modelView = _MatrixV * _MATRIX_M;
    vec4 view = modelView * vec4(centre, 1.0);
    vec4 clip = _MatrixP * view;
    // Behind the near plane, beyond the far plane, or with its centre well outside the view
    // (where the projection below no longer holds): nothing to draw.
    if (clip.w <= 0.0 || clip.z < 0.0 || clip.z > clip.w || any(greaterThan(abs(clip.xy), vec2(1.3 * clip.w)))) {
        Skip();
        return;
    }

    // 3D covariance R S S^T R^T; the rotation is (w, x, y, z) in file order.
    vec4 q = ReadFloat4(_RotationBuffer, splat);
    float w = q.x, x = q.y, y = q.z, z = q.w;
    mat3 rotation = mat3(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y),
                         2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x),
                         2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y));
    vec3 scale = ReadFloat3(_ScaleBuffer, splat) * _ScaleFactor;
    mat3 rs = rotation * mat3(scale.x, 0.0, 0.0, 0.0, scale.y, 0.0, 0.0, 0.0, scale.z);
    mat3 sigma = rs * transpose(rs);

    // Into view space, then through the perspective's Jacobian at the centre (EWA), in pixels
    // with y up. The centre's direction is clamped a little beyond the view so that splats
    // at the edge do not stretch without bound.
    vec2 focal = vec2(_MatrixP[0][0], _MatrixP[1][1]) * _ScreenParams.xy * 0.5;
    float depth = -view.z;
    vec2 limit = 1.3 / vec2(_MatrixP[0][0], _MatrixP[1][1]);
    vec2 t = clamp(view.xy / depth, -limit, limit) * depth;
    mat3 jacobian = mat3(focal.x / depth, 0.0, 0.0,
                         0.0, focal.y / depth, 0.0,
                         focal.x * t.x / (depth * depth), focal.y * t.y / (depth * depth), 0.0);
    mat3 toScreen = jacobian * mat3(modelView);
    mat3 cov = toScreen * sigma * transpose(toScreen);
    float a = cov[0][0] + k_lowPass, b = cov[0][1], c = cov[1][1] + k_lowPass;

    // Axes of the 2D Gaussian: eigenvectors of [[a, b], [b, c]], scaled by the deviations.
    float mid = 0.5 * (a + c);
    float radius = length(vec2(0.5 * (a - c), b));
    float major = mid + radius, minor = max(mid - radius, 0.0);
    vec2 v = a >= c ? vec2(major - c, b) : vec2(b, major - a);
    v = dot(v, v) > 1e-20 ? normalize(v) : vec2(1.0, 0.0);
    vec2 axisMajor = v * min(k_sigmas * sqrt(major), k_maxRadius);
    vec2 axisMinor = vec2(-v.y, v.x) * min(k_sigmas * sqrt(minor), k_maxRadius);

    // Skip quads wholly off the screen.
    vec2 pixelsToNdc = 2.0 * _ScreenParams.zw;
    vec2 ndc = clip.xy / clip.w;
    vec2 reach = (abs(axisMajor) + abs(axisMinor)) * pixelsToNdc;
    if (any(greaterThan(abs(ndc) - reach, vec2(1.0)))) {
        Skip();
        return;
    }

    vec2 corner = uintBitsToFloat(inVertex.xy);
    vec2 offset = (corner.x * axisMajor + corner.y * axisMinor) * pixelsToNdc;
    gl_Position = vec4(clip.xy + offset * clip.w, clip.zw);
    outOffset = corner * k_sigmas;

    // Colour for the view direction in the splat's own space.
    vec3 dir = vec3(0.0, 0.0, 1.0);
    int degree = min(_SHDegree, SH_BANDS);
    if (degree > 0) {
        // World direction back through the model's 3x3 part: its inverse up to the factor
        // 1 / det, whose sign alone matters for a direction.
        vec3 cameraWorld = -(transpose(mat3(_MatrixV)) * _MatrixV[3].xyz);
        vec3 worldDir = (_MATRIX_M * vec4(centre, 1.0)).xyz - cameraWorld;
        vec3 m0 = _MATRIX_M[0].xyz, m1 = _MATRIX_M[1].xyz, m2 = _MATRIX_M[2].xyz;
        mat3 adjugate = transpose(mat3(cross(m1, m2), cross(m2, m0), cross(m0, m1)));
        dir = normalize(adjugate * worldDir * sign(dot(m0, cross(m1, m2))));
    }
    vec3 rgb = max(EvaluateSH(color.rgb, splat, dir, degree) + 0.5, vec3(0.0)) * _Brightness;
    if (_GammaToLinear != 0)
        rgb = GammaToLinear(rgb);
    outColor = vec4(rgb, color.a);
}
