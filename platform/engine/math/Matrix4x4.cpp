/*
 * Implements element access, transforms, inversion and the matrix builders. Code that loops over
 * elements goes through one table of member pointers, so the storage order is stated once, while
 * the transforms name the members directly. Determinant and inverse share one cofactor routine
 * that works on a double copy. The builders start either from the all-zero default matrix or from
 * identity, and so must fill in just the elements that differ; TRS extends Rotate, and LookAt
 * extends TRS.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"

namespace {

// Storage index (row + 4 * column) to member.
constexpr float Matrix4x4::*kCells[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

// Widens to double because the cofactors are sums of triple products that can nearly cancel, where
// float would lose most of the digits.
void ToArray(const Matrix4x4& m, double out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = m.*kCells[i];
}

Matrix4x4 FromArray(const double in[16]) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m.*kCells[i] = static_cast<float>(in[i]);
    return m;
}

// Cofactors of a 4x4 matrix (any storage order: the inverse of the transpose is the transpose
// of the inverse). Returns the determinant.
double Adjugate(const double m[16], double inv[16]) {
    // Each entry is a signed 3x3 determinant, already placed at its transposed position, so
    // dividing all sixteen by the determinant gives the inverse directly.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Row 0 of the adjugate times column 0 of the matrix, which reuses cofactors computed above.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

}  // namespace

float& Matrix4x4::operator()(int row, int column) {
    // Row and column are checked separately, because a check on the combined index would let row
    // 4, column 0 through as index 4, which is m01.
    if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("Invalid matrix index!");
    return this->*kCells[row + 4 * column];
}

// Index 13 is row 1 + 4 * column 3, so it refers to m13.
float& Matrix4x4::operator[](int index) {
    if (index < 0 || index > 15) throw std::out_of_range("Invalid matrix index!");
    return this->*kCells[index];
}

Vector4 Matrix4x4::GetColumn(int index) const {
    const Matrix4x4& m = *this;
    return {m(0, index), m(1, index), m(2, index), m(3, index)};
}

// A bad index throws at the first element, before anything is written, so the matrix stays
// unchanged. SetRow behaves the same way.
void Matrix4x4::SetColumn(int index, const Vector4& column) {
    Matrix4x4& m = *this;
    m(0, index) = column.x;
    m(1, index) = column.y;
    m(2, index) = column.z;
    m(3, index) = column.w;
}

Vector4 Matrix4x4::GetRow(int index) const {
    const Matrix4x4& m = *this;
    return {m(index, 0), m(index, 1), m(index, 2), m(index, 3)};
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    Matrix4x4& m = *this;
    m(index, 0) = row.x;
    m(index, 1) = row.y;
    m(index, 2) = row.z;
    m(index, 3) = row.w;
}

// Column 2 is where the matrix sends +z and column 1 where it sends +y. LookRotation normalises
// its directions, so positive scale drops out; column 0 is not read, so a mirrored x axis goes
// unnoticed.
Quaternion Matrix4x4::rotation() const {
    return Quaternion::LookRotation(Vector3(m02, m12, m22), Vector3(m01, m11, m21));
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector3 r(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
              m20 * p.x + m21 * p.y + m22 * p.z + m23);
    const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    // With a Perspective matrix w is the view-space z, so this division is what makes distant
    // points shrink. For w = 0 the undivided x, y and z are returned.
    if (w != 0.0f) r /= w;
    return r;
}

// Agrees with MultiplyPoint when the bottom row is 0, 0, 0, 1, as TRS produces, and saves
// computing w. With a projection matrix the results differ.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Leaving out column 3 means that translation doesn't affect a direction. Scale still does, so a
// unit vector may come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

// Computes all sixteen cofactors and discards them, so it costs nearly as much as inverse().
float Matrix4x4::determinant() const {
    double m[16], adj[16];
    ToArray(*this, m);
    return static_cast<float>(Adjugate(m, adj));
}

Matrix4x4 Matrix4x4::inverse() const {
    double m[16], adj[16];
    ToArray(*this, m);
    const double det = Adjugate(m, adj);
    // Only an exact zero counts as singular; a nearly singular matrix still yields an inverse with
    // very large entries. The isfinite test is needed for NaN, which compares unequal to 0.
    // Callers can recognise failure by the zero matrix.
    if (det == 0.0 || !std::isfinite(det)) return zero;
    for (double& v : adj) v /= det;
    return FromArray(adj);
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
    return t;
}

// The right operand acts first: (a * b) * v equals a * (b * v). Column c of the result is a
// applied to column c of b, built in a separate matrix, so neither operand changes during the
// loop.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out;
    for (int c = 0; c < 4; ++c) {
        const float b0 = b.*kCells[4 * c], b1 = b.*kCells[4 * c + 1], b2 = b.*kCells[4 * c + 2],
                    b3 = b.*kCells[4 * c + 3];
        for (int r = 0; r < 4; ++r)
            out.*kCells[r + 4 * c] =
                a.*kCells[r] * b0 + a.*kCells[r + 4] * b1 + a.*kCells[r + 8] * b2 + a.*kCells[r + 12] * b3;
    }
    return out;
}

// Keeps w and does no division, unlike MultiplyPoint; a projected result still has to be divided
// by its w.
Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
    return {
        m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
        m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int c = 0; c < 4; ++c)
        if (a.GetColumn(c) != b.GetColumn(c)) return false;
    return true;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float n = Quaternion::Dot(q, q);
    // Avoids dividing by zero below; an all-zero quaternion counts as no rotation.
    if (n == 0.0f) return identity;
    // Dividing by the squared length lets a quaternion of any other length give a pure rotation.
    // For (0, 0, 1, 1), n is 2 and s is 1, so m00 = 0, m10 = 1 and m01 = -1: a quarter turn taking
    // x to y.
    const float s = 2.0f / n;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 m;
    m.m00 = 1.0f - s * (y * y + z * z);
    m.m01 = s * (x * y - w * z);
    m.m02 = s * (x * z + w * y);
    m.m10 = s * (x * y + w * z);
    m.m11 = 1.0f - s * (x * x + z * z);
    m.m12 = s * (y * z - w * x);
    m.m20 = s * (x * z - w * y);
    m.m21 = s * (y * z + w * x);
    m.m22 = 1.0f - s * (x * x + y * y);
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 m = identity;
    m.m03 = v.x;
    m.m13 = v.y;
    m.m23 = v.z;
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 m;
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    // The matrix starts all zero, so without this a point's w would come out as 0.
    m.m33 = 1.0f;
    return m;
}

// Equals Translate * Rotate * Scale without the two products: scaling on the right multiplies each
// column of the rotation by its own factor, and the translation just fills column 3. The bottom
// row 0, 0, 0, 1 comes from Rotate.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 m = Rotate(rotation);
    m.m00 *= scale.x;
    m.m10 *= scale.x;
    m.m20 *= scale.x;
    m.m01 *= scale.y;
    m.m11 *= scale.y;
    m.m21 *= scale.y;
    m.m02 *= scale.z;
    m.m12 *= scale.z;
    m.m22 *= scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    return m;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // Cotangent of half the angle: at 90 degrees it is 1, so a point with y = z lands on the upper
    // clip edge.
    const float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    const float depth = zFar - zNear;
    Matrix4x4 m;
    m.m00 = f / aspect;
    m.m11 = f;
    // With near 1 and far 3, m22 is 2 and m23 is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 /
    // 3 = 1. Near and far must differ, and so must aspect and 0.
    m.m22 = (zFar + zNear) / depth;
    m.m23 = -2.0f * zFar * zNear / depth;
    m.m32 = 1.0f;  // clip w = view z: the view looks down +z
    return m;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m = identity;
    // Each axis is scaled to a width of 2 and then shifted: left 0 and right 10 give m00 = 0.2 and
    // m03 = -1, so x = 10 maps to 1. Opposite limits must differ, as their difference is the
    // divisor.
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = 2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    return m;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}
