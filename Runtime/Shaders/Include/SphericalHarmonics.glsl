// Colour of a splat from its real spherical-harmonic coefficients, seen along `dir` (unit,
// from the camera to the splat, in the splat's own space), before the +0.5 offset.
const float SH_C0 = 0.28209479177387814;
const float SH_C1 = 0.4886025119029199;
const float SH_C2[5] = float[](1.0925484305920792, -1.0925484305920792, 0.31539156525252005,
                               -1.0925484305920792, 0.5462742152960396);
const float SH_C3[7] = float[](-0.5900435899266435, 2.890611442640554, -0.4570457994644658,
                               0.3731763325901154, -0.4570457994644658, 1.445305721320277,
                               -0.5900435899266435);

// The includer may supply its own ShCoefficient(splat, k) (defining SH_COEFFICIENT_SUPPLIED);
// by default it reads the float3 coefficients of _SHBuffer.
#if SH_BANDS > 0 && !defined(SH_COEFFICIENT_SUPPLIED)
vec3 ShCoefficient(uint splat, uint k) {
    return ReadFloat3(_SHBuffer, splat * uint(SH_COEFFICIENTS) + k);
}
#endif

vec3 EvaluateSH(vec3 dc, uint splat, vec3 dir, int degree) {
    vec3 c = SH_C0 * dc;
#if SH_BANDS > 0
    if (degree < 1)
        return c;
    float x = dir.x, y = dir.y, z = dir.z;
    c += -SH_C1 * y * ShCoefficient(splat, 0u) + SH_C1 * z * ShCoefficient(splat, 1u) - SH_C1 * x * ShCoefficient(splat, 2u);
#if SH_BANDS > 1
    if (degree < 2)
        return c;
    float xx = x * x, yy = y * y, zz = z * z;
    c += SH_C2[0] * x * y * ShCoefficient(splat, 3u) + SH_C2[1] * y * z * ShCoefficient(splat, 4u) +
         SH_C2[2] * (2.0 * zz - xx - yy) * ShCoefficient(splat, 5u) + SH_C2[3] * x * z * ShCoefficient(splat, 6u) +
         SH_C2[4] * (xx - yy) * ShCoefficient(splat, 7u);
#if SH_BANDS > 2
    if (degree < 3)
        return c;
    c += SH_C3[0] * y * (3.0 * xx - yy) * ShCoefficient(splat, 8u) + SH_C3[1] * x * y * z * ShCoefficient(splat, 9u) +
         SH_C3[2] * y * (4.0 * zz - xx - yy) * ShCoefficient(splat, 10u) +
         SH_C3[3] * z * (2.0 * zz - 3.0 * xx - 3.0 * yy) * ShCoefficient(splat, 11u) +
         SH_C3[4] * x * (4.0 * zz - xx - yy) * ShCoefficient(splat, 12u) + SH_C3[5] * z * (xx - yy) * ShCoefficient(splat, 13u) +
         SH_C3[6] * x * (xx - 3.0 * yy) * ShCoefficient(splat, 14u);
#endif
#endif
#endif
    return c;
}
