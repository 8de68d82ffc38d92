// Per-slot preparation of the splat draw, shared by the layouts' kernels: the projection, the
// footprint's axes and the colour, once per splat instead of once per corner. Before including
// it the kernel defines SH_BANDS, ShCoefficient(splat, k) (through SphericalHarmonics.glsl)
// and the Params block with the draw parameters, _MatrixV, _MatrixP, _ScreenParams and
// `PreparedSplats _PreparedSplats`.

const float k_sigmas = 3.0;        // the footprint never reaches further
const float k_lowPass = 0.3;       // pixel variance added so no splat is thinner than a pixel
const float k_maxRadius = 2048.0;  // pixels
const float k_minAlpha = 1.0 / 255.0;

void SkipSlot(uint slot) {
    _PreparedSplats.u[slot * PREPARED_WORDS + 3u] = 0u;
}

vec3 GammaToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), greaterThan(c, vec3(0.04045)));
}

// The rotation of the unit quaternion (w, x, y, z) as a matrix.
mat3 RotationOf(float w, float x, float y, float z) {
    return mat3(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y),
                2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x),
                2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y));
}

// `dc` is the band-0 coefficient triple: colour = SH_C0 dc + 0.5 + the higher bands.
void PrepareSlot(uint slot, uint splat, vec3 centre, mat3 rotation, vec3 scale, vec3 dc, float opacity) {
    if (!(opacity >= k_minAlpha)) {
        SkipSlot(slot);
        return;
    }
    mat4 modelView = _MatrixV * _MATRIX_M;
    vec4 view = modelView * vec4(centre, 1.0);
    vec4 clip = _MatrixP * view;
    // Behind the near plane, beyond the far plane, or with its centre well outside the view
    // (where the projection below no longer holds): nothing to draw.
    if (clip.w <= 0.0 || clip.z < 0.0 || clip.z > clip.w || any(greaterThan(abs(clip.xy), vec2(1.3 * clip.w)))) {
        SkipSlot(slot);
        return;
    }

    // 3D covariance R S S^T R^T.
    mat3 rs = rotation * mat3(scale.x * _ScaleFactor, 0.0, 0.0, 0.0, scale.y * _ScaleFactor, 0.0, 0.0, 0.0,
                              scale.z * _ScaleFactor);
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

    // The quad reaches where the Gaussian's alpha falls to 1/255, at most three deviations:
    // opacity exp(-r^2 / 2) = 1/255 at r = sqrt(2 ln(255 opacity)).
    float extent = min(k_sigmas, sqrt(2.0 * log(255.0 * opacity)));

    // Axes of the 2D Gaussian: eigenvectors of [[a, b], [b, c]], scaled by the deviations.
    float mid = 0.5 * (a + c);
    float radius = length(vec2(0.5 * (a - c), b));
    float major = mid + radius, minor = max(mid - radius, 0.0);
    vec2 v = a >= c ? vec2(major - c, b) : vec2(b, major - a);
    v = dot(v, v) > 1e-20 ? normalize(v) : vec2(1.0, 0.0);
    vec2 pixelsToNdc = 2.0 * _ScreenParams.zw;
    vec2 axisMajor = v * min(extent * sqrt(major), k_maxRadius) * pixelsToNdc;
    vec2 axisMinor = vec2(-v.y, v.x) * min(extent * sqrt(minor), k_maxRadius) * pixelsToNdc;

    // Quads wholly off the screen draw nothing.
    vec2 ndc = clip.xy / clip.w;
    vec2 reach = abs(axisMajor) + abs(axisMinor);
    if (any(greaterThan(abs(ndc) - reach, vec2(1.0)))) {
        SkipSlot(slot);
        return;
    }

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
    vec3 rgb = max(EvaluateSH(dc, splat, dir, degree) + 0.5, vec3(0.0)) * _Brightness;
    if (_GammaToLinear != 0)
        rgb = GammaToLinear(rgb);

    uint base = slot * PREPARED_WORDS;
    _PreparedSplats.u[base + 0u] = floatBitsToUint(ndc.x);
    _PreparedSplats.u[base + 1u] = floatBitsToUint(ndc.y);
    _PreparedSplats.u[base + 2u] = floatBitsToUint(clip.z / clip.w);
    _PreparedSplats.u[base + 3u] = floatBitsToUint(extent);
    _PreparedSplats.u[base + 4u] = floatBitsToUint(axisMajor.x);
    _PreparedSplats.u[base + 5u] = floatBitsToUint(axisMajor.y);
    _PreparedSplats.u[base + 6u] = floatBitsToUint(axisMinor.x);
    _PreparedSplats.u[base + 7u] = floatBitsToUint(axisMinor.y);
    _PreparedSplats.u[base + 8u] = packHalf2x16(rgb.rg);
    _PreparedSplats.u[base + 9u] = packHalf2x16(vec2(rgb.b, opacity));
}
