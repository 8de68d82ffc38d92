/*
 * Builds, combines and applies 4x4 transforms for column vectors: translation sits in the last
 * column, and in a product a * b the right-hand b acts first. The builders go through the (row,
 * column) accessor, while Inverse works on the flat column-major array. The three Multiply
 * functions differ in how they treat the translation and the bottom row, so the choice depends on
 * whether the input is a point or a direction and whether the matrix is projective.
 */
#include "Engine/Math/Matrix4x4.h"

#include <cmath>
#include <numbers>

namespace Engine {

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r = Identity();
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

// Expects a unit quaternion; other lengths do not give a pure rotation. For 90 degrees about z, z
// and w are about 0.7071, so r(0, 0) is 0 and r(1, 0) is 1: the x axis turns onto y.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r = Identity();
    r(0, 0) = 1 - 2 * (y * y + z * z);
    r(0, 1) = 2 * (x * y - w * z);
    r(0, 2) = 2 * (x * z + w * y);
    r(1, 0) = 2 * (x * y + w * z);
    r(1, 1) = 1 - 2 * (x * x + z * z);
    r(1, 2) = 2 * (y * z - w * x);
    r(2, 0) = 2 * (x * z - w * y);
    r(2, 1) = 2 * (y * z + w * x);
    r(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r = Identity();
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

// Equals Translate(t) * Rotate(q) * Scale(s) without the two full products: a point is scaled,
// then rotated, then moved.
Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
    Matrix4x4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        // Each column is the image of one axis, so scaling whole columns applies the scale before
        // the rotation. Scaling rows would apply it afterwards.
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

// The aspect is width over height and must not be zero, and the two planes must differ, or the
// divisions below break down.
Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // Dividing by 360 rather than 180 takes half the angle in radians. At 90 degrees the tangent
    // is 1, and so is f.
    const float f = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3, this and the next element are both -1.5. At z = -1 the clip depth is
    // 1.5 - 1.5 = 0; at z = -3 it is 4.5 - 1.5 = 3, which divided by w = 3 gives 1.
    r(2, 2) = farPlane / (nearPlane - farPlane);
    r(2, 3) = farPlane * nearPlane / (nearPlane - farPlane);
    // Makes w equal to -z, the distance in front of the viewer, so the later divide by w produces
    // the perspective.
    r(3, 2) = -1;
    return r;
}

Matrix4x4 Matrix4x4::PerspectiveOffCenter(float tanLeft, float tanRight, float tanDown, float tanUp,
                                           float nearPlane, float farPlane) {
    Matrix4x4 r;
    // With tangents -1 and 0.5 this is 2 / 1.5 = 1.333 and the next element is -0.333. At z = -1,
    // x = 0.5 maps to 0.667 + 0.333 = 1 and x = -1 maps to -1. Equal and opposite tangents make
    // the offset 0, as in Perspective.
    r(0, 0) = 2 / (tanRight - tanLeft);
    r(0, 2) = (tanRight + tanLeft) / (tanRight - tanLeft);
    r(1, 1) = 2 / (tanUp - tanDown);
    r(1, 2) = (tanUp + tanDown) / (tanUp - tanDown);
    r(2, 2) = farPlane / (nearPlane - farPlane);
    r(2, 3) = farPlane * nearPlane / (nearPlane - farPlane);
    r(3, 2) = -1;
    return r;
}

// The result is gathered in a separate matrix, so assigning it back to either operand is fine.
// Order matters: swapping the operands generally gives another transform.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += (*this)(rr, k) * o(k, c);
            r(rr, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    Vector4 r;
    for (int row = 0; row < 4; ++row)
        r[row] = (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z + (*this)(row, 3) * v.w;
    return r;
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r(row, c) = (*this)(c, row);
    return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
    const float* a = m;
    float inv[16];
    // The sixteen values form the adjugate, the transposed matrix of cofactors, still to be
    // divided by the determinant. Transposing a matrix transposes its adjugate as well, so the
    // formulas hold for row-major and column-major indexing alike.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Multiplies the first row of the adjugate by the first column of the matrix, which yields the
    // determinant from cofactors already at hand.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // Only an exact zero counts as singular; a tiny determinant goes on and can yield very large
    // elements.
    if (det == 0)
        return r;
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] * invDet;
    return r;
}

// For an affine matrix w is 1 and the result equals MultiplyPoint3x4. A point that maps to w = 0
// gives infinities or NaN, as nothing checks for it.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = (*this) * Vector4{p.x, p.y, p.z, 1};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out the last column, so directions are rotated and scaled but not moved. The length is
// not normalised.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

} // namespace Engine
