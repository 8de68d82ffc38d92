#pragma once

#include "Engine/Math/Quaternion.h"
#include "Engine/Math/Vector3.h"
#include "Engine/Math/Vector4.h"

namespace Engine {

// 4x4 float32 matrix, column-major: element (row r, column c) is m[c * 4 + r].
struct Matrix4x4 {
    float m[16] = {};

    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }

    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 TRS(Vector3 t, const Quaternion& q, Vector3 s);
    // Right-handed clip convention of the GPU layer: view space looks down -Z,
    // depth maps near..far to 0..1.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // The same convention for an asymmetric frustum (a headset's eye), given by the tangents
    // of its four half-angles: left and down negative where the edges lie left and below.
    static Matrix4x4 PerspectiveOffCenter(float tanLeft, float tanRight, float tanDown, float tanUp, float nearPlane,
                                          float farPlane);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    bool operator==(const Matrix4x4&) const = default;

    // General inverse; a singular matrix gives the zero matrix.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;

    // Full projective mapping (divides by w).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine mapping (ignores the bottom row).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
};

} // namespace Engine
