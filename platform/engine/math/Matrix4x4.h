#pragma once
// 4x4 matrix, stored column by column. mRC is row R, column C; M * v treats v as a column, so
// translation lives in m03, m13, m23. Projections look down +z (left-handed view space, like the
// world) and map near..far to the OpenGL clip range -1..1.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

struct Matrix4x4 {
    // Declared in storage (column-major) order.
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m00(c0.x),
          m10(c0.y),
          m20(c0.z),
          m30(c0.w),
          m01(c1.x),
          m11(c1.y),
          m21(c1.z),
          m31(c1.w),
          m02(c2.x),
          m12(c2.y),
          m22(c2.z),
          m32(c2.w),
          m03(c3.x),
          m13(c3.y),
          m23(c3.z),
          m33(c3.w) {}

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Element at row, column (0..3 each); out-of-range indices throw std::out_of_range.
    float& operator()(int row, int column);
    float operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }
    // Element by storage index: row + 4 * column.
    float& operator[](int index);
    float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

    Vector4 GetColumn(int index) const;
    void SetColumn(int index, const Vector4& column);
    Vector4 GetRow(int index) const;
    void SetRow(int index, const Vector4& row);
    Vector3 GetPosition() const { return {m03, m13, m23}; }
    // Rotation part of a TRS matrix with positive scale.
    Quaternion rotation() const;

    // Full projective transform (divides by w unless w is 0).
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform: rotation, scale and translation, no projection.
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Direction: the upper 3x3 only.
    Vector3 MultiplyVector(const Vector3& vector) const;

    float determinant() const;
    // The zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    static float Determinant(const Matrix4x4& m) { return m.determinant(); }
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }

    // Scale, then rotate, then translate.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& vector);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& vector);
    // fov: vertical field of view in degrees; aspect: width / height.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Places an object at from with +z towards to (object-to-world; its inverse is the view matrix).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& m, const Vector4& v);
    // Column by column, with the vectors' approximate equality.
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                                               Vector4(0, 0, 0, 1)};
inline constexpr Matrix4x4 Matrix4x4::zero{};
