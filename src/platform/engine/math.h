// Small value types shared by the whole runtime: vectors, rotations, colours.
// Units: metres, seconds, degrees at the API surface (radians inside Quat).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Screen and layout positions: pixels, or fractions of a rect.
struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float length(Vec3 v) { return std::sqrt(dot(v, v)); }
inline float distance(Vec3 a, Vec3 b) { return length(a - b); }
inline Vec3 normalize(Vec3 v) {
    float l = length(v);
    return l > 1e-8f ? v / l : Vec3{};
}
inline Vec3 vmin(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 vmax(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
inline Vec3 vabs(Vec3 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Unit quaternion. Euler angles follow the usual game convention: degrees,
// applied Z, then X, then Y (roll, pitch, yaw), Y up, Z forward.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {}; }
    static Quat angleAxis(float degrees, Vec3 axis) {
        Vec3 n = normalize(axis);
        float h = degrees * kDegToRad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    static Quat euler(Vec3 degrees);
    // The rotation whose forward (+z) axis points along `forward` and whose
    // up axis leans toward `up` as far as it can. When the two are parallel
    // the world up, then the world forward, stands in for `up`; a zero
    // `forward` gives the identity.
    static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
    Vec3 eulerAngles() const;

    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 rotate(Vec3 v) const {
        Vec3 q{x, y, z};
        Vec3 t = cross(q, v) * 2.0f;
        return v + t * w + cross(q, t);
    }
    Vec3 operator*(Vec3 v) const { return rotate(v); }
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-8f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
};

inline Quat Quat::euler(Vec3 d) {
    return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

inline Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    // Every look-at of the world runs this every frame, one after another:
    // its cost is the wait on its square roots and divisions, not their
    // number. So forward and right are normalised side by side from the raw
    // direction (neither waits on the other), and the quaternion's largest
    // part comes from its square root by a product, not one more division.
    // The basis is orthonormal: the result needs no normalising.
    const float fl2 = dot(forward, forward);
    if (fl2 < 1e-16f) return {};
    const Vec3 f = forward * (1.0f / std::sqrt(fl2));
    // The right axis; a hint within a hair of `forward` (sine of the angle
    // below 1e-4) gives none, and the world up, then forward, stands in.
    Vec3 r = cross(up, forward);
    float rl2 = dot(r, r);
    if (rl2 <= 1e-8f * dot(up, up) * fl2) {
        r = cross(Vec3{0, 1, 0}, forward);
        rl2 = dot(r, r);
        if (rl2 <= 1e-8f * fl2) {
            r = cross(Vec3{0, 0, 1}, forward);
            rl2 = dot(r, r);
        }
    }
    r = r * (1.0f / std::sqrt(rl2));
    const Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f, to a quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    if (trace > 0) {
        const float t = std::sqrt(trace + 1.0f);
        const float s = 0.5f / t;
        return {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.5f * t};
    }
    if (m00 > m11 && m00 > m22) {
        const float t = std::sqrt(1.0f + m00 - m11 - m22);
        const float s = 0.5f / t;
        return {0.5f * t, (m01 + m10) * s, (m02 + m20) * s, (m21 - m12) * s};
    }
    if (m11 > m22) {
        const float t = std::sqrt(1.0f + m11 - m00 - m22);
        const float s = 0.5f / t;
        return {(m01 + m10) * s, 0.5f * t, (m12 + m21) * s, (m02 - m20) * s};
    }
    const float t = std::sqrt(1.0f + m22 - m00 - m11);
    const float s = 0.5f / t;
    return {(m02 + m20) * s, (m12 + m21) * s, 0.5f * t, (m10 - m01) * s};
}

inline Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): yaw (Y), pitch (X), roll (Z), each in [0, 360).
    float sinp = 2.0f * (w * x - y * z);
    float pitch = std::fabs(sinp) >= 1.0f ? std::copysign(90.0f, sinp) : std::asin(sinp) * kRadToDeg;
    float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    auto wrap = [](float a) { a = std::fmod(a, 360.0f); return a < 0 ? a + 360.0f : a; };
    return {wrap(pitch), wrap(yaw), wrap(roll)};
}

// From `a` towards `b` by the share t (clamped to 0..1) of the angle between
// them, the short way round.
inline Quat slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    float wa = 1 - t, wb = t;
    // Nearly the same rotation: a straight blend is exact enough and never divides by ~0.
    if (c < 0.9995f) {
        const float angle = std::acos(c);
        const float s = std::sin(angle);
        wa = std::sin(wa * angle) / s;
        wb = std::sin(wb * angle) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

// Linear RGBA colour, components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned box, used by the broad phase and by line casts.
struct Aabb {
    Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool contains(const Aabb& o) const {
        return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && max.x >= o.max.x &&
               max.y >= o.max.y && max.z >= o.max.z;
    }
    Aabb merged(const Aabb& o) const { return {vmin(min, o.min), vmax(max, o.max)}; }
    Aabb fattened(float margin) const {
        Vec3 m{margin, margin, margin};
        return {min - m, max + m};
    }
    float surfaceArea() const {
        Vec3 d = max - min;
        return 2.0f * (d.x * d.y + d.y * d.z + d.z * d.x);
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

}  // namespace engine
