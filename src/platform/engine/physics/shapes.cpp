#include "platform/engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Edge pairs this close to parallel (sin of the angle below 1e-3) give no
// usable cross axis; the face axes already decide those cases.
constexpr float kParallelCross2 = 1e-6f;

// An edge axis must beat the best face axis by this much (metres) before it
// is used as the push-out direction: face normals keep resting boxes steady
// where rounding would otherwise flip between almost equal depths.
constexpr float kEdgeAxisBias = 1e-4f;

// A box as centre, unit axes and half extents.
struct Frame {
    Vec3 c;
    Vec3 axis[3];
    Vec3 h;
};

Frame frameOf(const Shape& s) {
    // Rotation matrix columns straight from the quaternion.
    const Quat& q = s.rotation;
    float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Frame f;
    f.c = s.center;
    f.axis[0] = {1 - (yy + zz), xy + wz, xz - wy};
    f.axis[1] = {xy - wz, 1 - (xx + zz), yz + wx};
    f.axis[2] = {xz + wy, yz - wx, 1 - (xx + yy)};
    f.h = s.halfExtents;
    return f;
}

Vec3 toLocal(const Frame& f, Vec3 p) {
    Vec3 d = p - f.c;
    return {dot(d, f.axis[0]), dot(d, f.axis[1]), dot(d, f.axis[2])};
}

Vec3 dirToLocal(const Frame& f, Vec3 v) { return {dot(v, f.axis[0]), dot(v, f.axis[1]), dot(v, f.axis[2])}; }

Vec3 dirToWorld(const Frame& f, Vec3 v) { return f.axis[0] * v.x + f.axis[1] * v.y + f.axis[2] * v.z; }

// Box b seen from box a: b's axes in a's frame (r[i][j] = a_i . b_j), their
// absolute values, b's centre in a's frame, and a motion of a (for sweeps)
// in a's frame.
struct BoxPair {
    const Frame& a;
    const Frame& b;
    float r[3][3];
    float ar[3][3];
    Vec3 t;
    Vec3 d;

    BoxPair(const Frame& fa, const Frame& fb, Vec3 delta = {}) : a(fa), b(fb) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r[i][j] = dot(a.axis[i], b.axis[j]);
                ar[i][j] = std::fabs(r[i][j]);
            }
        }
        t = toLocal(a, b.c);
        d = dirToLocal(a, delta);
    }

    // World direction of candidate axis k (0-2: a's faces, 3-5: b's faces,
    // 6 + 3i + j: a_i x b_j), not normalised.
    Vec3 axis(int k) const {
        if (k < 3) return a.axis[k];
        if (k < 6) return b.axis[k - 3];
        return cross(a.axis[(k - 6) / 3], b.axis[(k - 6) % 3]);
    }
};

constexpr int kFaceAxes = 6;

// Calls test(k, pt, pd, reach, len2) for the 15 candidate separating axes of
// two boxes, skipping edge pairs too close to parallel, until test returns
// false. Axis k is not normalised (|L|^2 = len2): pt and pd are the centre
// offset t and the motion d projected on it, reach the two boxes' projected
// radii summed. Returns whether every axis passed.
template <class Test>
bool allAxes(const BoxPair& q, Test&& test) {
    const Vec3& ea = q.a.h;
    const Vec3& eb = q.b.h;
    const Vec3& t = q.t;
    const Vec3& d = q.d;
    for (int i = 0; i < 3; ++i) {
        float reach = ea[i] + eb.x * q.ar[i][0] + eb.y * q.ar[i][1] + eb.z * q.ar[i][2];
        if (!test(i, t[i], d[i], reach, 1.0f)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float reach = ea.x * q.ar[0][j] + ea.y * q.ar[1][j] + ea.z * q.ar[2][j] + eb[j];
        float pt = t.x * q.r[0][j] + t.y * q.r[1][j] + t.z * q.r[2][j];
        float pd = d.x * q.r[0][j] + d.y * q.r[1][j] + d.z * q.r[2][j];
        if (!test(3 + j, pt, pd, reach, 1.0f)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            float len2 = 1 - q.r[i][j] * q.r[i][j];
            if (len2 < kParallelCross2) continue;
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float reach = ea[i1] * q.ar[i2][j] + ea[i2] * q.ar[i1][j] + eb[j1] * q.ar[i][j2] + eb[j2] * q.ar[i][j1];
            float pt = t[i2] * q.r[i1][j] - t[i1] * q.r[i2][j];
            float pd = d[i2] * q.r[i1][j] - d[i1] * q.r[i2][j];
            if (!test(6 + 3 * i + j, pt, pd, reach, len2)) return false;
        }
    }
    return true;
}

Separation boxBox(const Shape& sa, const Shape& sb) {
    Frame a = frameOf(sa), b = frameOf(sb);
    BoxPair q(a, b);
    float bestAll = -kInf, bestFace = -kInf, bestEdge = -kInf;
    int allAxis = 0, faceAxis = 0, edgeAxis = 0;
    bool allNeg = false, faceNeg = false, edgeNeg = false;
    allAxes(q, [&](int k, float pt, float, float reach, float len2) {
        float dist = std::fabs(pt) - reach;
        if (k >= kFaceAxes) dist /= std::sqrt(len2);
        bool neg = pt < 0;
        if (dist > bestAll) { bestAll = dist; allAxis = k; allNeg = neg; }
        if (k < kFaceAxes) {
            if (dist > bestFace) { bestFace = dist; faceAxis = k; faceNeg = neg; }
        } else if (dist > bestEdge) {
            bestEdge = dist;
            edgeAxis = k;
            edgeNeg = neg;
        }
        return true;
    });

    int axis = allAxis;
    float dist = bestAll;
    bool neg = allNeg;
    if (bestAll <= 0) {
        // Penetrating: the least push, preferring a face normal.
        axis = faceAxis;
        dist = bestFace;
        neg = faceNeg;
        if (bestEdge > bestFace + kEdgeAxisBias) {
            axis = edgeAxis;
            dist = bestEdge;
            neg = edgeNeg;
        }
    }
    Vec3 normal = normalize(q.axis(axis));
    return {neg ? -normal : normal, dist};
}

bool boxBoxOverlap(const Shape& sa, const Shape& sb) {
    Frame a = frameOf(sa), b = frameOf(sb);
    BoxPair q(a, b);
    return allAxes(q, [](int, float pt, float, float reach, float) { return std::fabs(pt) <= reach; });
}

// Box first; the normal points from the box toward the sphere.
Separation boxSphere(const Shape& box, Vec3 c, float r) {
    Frame f = frameOf(box);
    Vec3 p = toLocal(f, c);
    Vec3 q{std::clamp(p.x, -f.h.x, f.h.x), std::clamp(p.y, -f.h.y, f.h.y), std::clamp(p.z, -f.h.z, f.h.z)};
    Vec3 diff = p - q;
    float d2 = dot(diff, diff);
    if (d2 > 0) {
        float d = std::sqrt(d2);
        return {dirToWorld(f, diff / d), d - r};
    }
    // Centre inside the box: leave through the nearest face.
    int axis = 0;
    float best = kInf;
    for (int i = 0; i < 3; ++i) {
        float gap = f.h[i] - std::fabs(p[i]);
        if (gap < best) {
            best = gap;
            axis = i;
        }
    }
    Vec3 n{};
    n[axis] = p[axis] < 0 ? -1.0f : 1.0f;
    return {dirToWorld(f, n), -best - r};
}

float boxSphereDistance2(const Shape& box, Vec3 c) {
    Frame f = frameOf(box);
    Vec3 p = toLocal(f, c);
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        float e = std::fabs(p[i]) - f.h[i];
        if (e > 0) d2 += e * e;
    }
    return d2;
}

Separation sphereSphere(Vec3 ca, float ra, Vec3 cb, float rb) {
    Vec3 d = cb - ca;
    float l2 = dot(d, d);
    if (l2 > 0) {
        float l = std::sqrt(l2);
        return {d / l, l - ra - rb};
    }
    return {Vec3::up(), -ra - rb};
}

// Smallest squared distance from the segment p0 + t * d (t in [0, 1]) to the
// box [-h, h], both in box space. Along a line the squared distance to a box
// is convex and piecewise quadratic, with breaks where a coordinate crosses a
// face plane; minimising each piece exactly gives the exact minimum.
float segmentBoxDistance2(Vec3 p0, Vec3 d, Vec3 h) {
    float ts[8];
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float bound : {-h[i], h[i]}) {
            float t = (bound - p0[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    // At most eight values: a plain insertion sort (std::sort's unrolled
    // small-range path draws a false array-bounds warning from g++ 12).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    float best = kInf;
    for (int k = 0; k + 1 < n; ++k) {
        float ta = ts[k], tb = ts[k + 1];
        float tm = 0.5f * (ta + tb);
        float qa = 0, qb = 0, qc = 0;  // qa t^2 + qb t + qc on this piece
        for (int i = 0; i < 3; ++i) {
            float pm = p0[i] + tm * d[i];
            float e;
            if (pm < -h[i]) e = p0[i] + h[i];
            else if (pm > h[i]) e = p0[i] - h[i];
            else continue;
            qa += d[i] * d[i];
            qb += 2 * e * d[i];
            qc += e * e;
        }
        float t = qa > 0 ? std::clamp(-qb / (2 * qa), ta, tb) : (qb > 0 ? ta : tb);
        best = std::min(best, (qa * t + qb) * t + qc);
    }
    return best;
}

bool sweepSphereBox(Vec3 c, float r, Vec3 delta, const Shape& box) {
    Frame f = frameOf(box);
    return segmentBoxDistance2(toLocal(f, c), dirToLocal(f, delta), f.h) <= r * r;
}

bool sweepBoxBox(const Shape& moving, Vec3 delta, const Shape& fixed) {
    // On each axis the two projections overlap during one interval of t; the
    // boxes overlap exactly when every interval shares a common t in [0, 1].
    // Scale-free, so the axes need no normalising.
    Frame a = frameOf(moving), b = frameOf(fixed);
    BoxPair q(a, b, delta);
    float tIn = 0, tOut = 1;
    return allAxes(q, [&](int, float c0, float v, float reach, float) {
        if (std::fabs(v) < 1e-20f) return std::fabs(c0) <= reach;
        float s1 = (c0 - reach) / v, s2 = (c0 + reach) / v;
        if (s1 > s2) std::swap(s1, s2);
        tIn = std::max(tIn, s1);
        tOut = std::min(tOut, s2);
        return tIn <= tOut;
    });
}

bool sweepSphereSphere(Vec3 ca, float ra, Vec3 delta, Vec3 cb, float rb) {
    Vec3 m = cb - ca;
    float dd = dot(delta, delta);
    float t = dd > 0 ? std::clamp(dot(m, delta) / dd, 0.0f, 1.0f) : 0.0f;
    Vec3 gap = m - delta * t;
    float r = ra + rb;
    return dot(gap, gap) <= r * r;
}

}  // namespace

Aabb shapeAabb(const Shape& s) {
    if (s.type == ShapeType::Sphere) {
        Vec3 r{s.radius, s.radius, s.radius};
        return {s.center - r, s.center + r};
    }
    Frame f = frameOf(s);
    Vec3 e = vabs(f.axis[0]) * f.h.x + vabs(f.axis[1]) * f.h.y + vabs(f.axis[2]) * f.h.z;
    return {s.center - e, s.center + e};
}

float halfThickness(const Shape& s) {
    if (s.type == ShapeType::Sphere) return s.radius;
    return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
}

Separation separation(const Shape& a, const Shape& b) {
    bool boxA = a.type == ShapeType::Box, boxB = b.type == ShapeType::Box;
    if (boxA && boxB) return boxBox(a, b);
    if (boxA) return boxSphere(a, b.center, b.radius);
    if (boxB) {
        Separation s = boxSphere(b, a.center, a.radius);
        return {-s.normal, s.distance};
    }
    return sphereSphere(a.center, a.radius, b.center, b.radius);
}

bool overlaps(const Shape& a, const Shape& b) {
    bool boxA = a.type == ShapeType::Box, boxB = b.type == ShapeType::Box;
    if (boxA && boxB) return boxBoxOverlap(a, b);
    if (boxA) return boxSphereDistance2(a, b.center) <= b.radius * b.radius;
    if (boxB) return boxSphereDistance2(b, a.center) <= a.radius * a.radius;
    Vec3 d = b.center - a.center;
    float r = a.radius + b.radius;
    return dot(d, d) <= r * r;
}

bool sweepOverlaps(const Shape& moving, Vec3 delta, const Shape& fixed) {
    bool boxA = moving.type == ShapeType::Box, boxB = fixed.type == ShapeType::Box;
    if (boxA && boxB) return sweepBoxBox(moving, delta, fixed);
    if (boxB) return sweepSphereBox(moving.center, moving.radius, delta, fixed);
    // A box moving past a sphere is the sphere moving the other way past the box.
    if (boxA) return sweepSphereBox(fixed.center, fixed.radius, -delta, moving);
    return sweepSphereSphere(moving.center, moving.radius, delta, fixed.center, fixed.radius);
}

bool raycast(const Shape& s, Vec3 from, Vec3 delta, float& fraction, Vec3& normal) {
    if (s.type == ShapeType::Sphere) {
        Vec3 m = from - s.center;
        float c = dot(m, m) - s.radius * s.radius;
        if (c <= 0) return false;  // starts inside or on the surface
        float a = dot(delta, delta);
        float b = dot(m, delta);
        if (a == 0 || b >= 0) return false;  // pointing away
        float disc = b * b - a * c;
        if (disc < 0) return false;
        float t = (-b - std::sqrt(disc)) / a;
        if (t < 0 || t > 1) return false;
        fraction = t;
        normal = normalize(m + delta * t);
        return true;
    }

    Frame f = frameOf(s);
    Vec3 o = toLocal(f, from);
    Vec3 d = dirToLocal(f, delta);
    if (std::fabs(o.x) <= f.h.x && std::fabs(o.y) <= f.h.y && std::fabs(o.z) <= f.h.z) return false;
    float tMin = -kInf, tMax = kInf;
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::fabs(o[i]) > f.h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-f.h[i] - o[i]) * inv, t2 = (f.h[i] - o[i]) * inv;
        float sign = -1;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tMin) {
            tMin = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    if (enterAxis < 0 || tMin < 0 || tMin > 1) return false;
    Vec3 n{};
    n[enterAxis] = enterSign;
    fraction = tMin;
    normal = dirToWorld(f, n);
    return true;
}

}  // namespace engine::physics
