/*
 * Builds and combines rotations and 4x4 transforms. Quaternion and matrix products both apply the
 * right-hand operand first, and Mat4::Rotation turns a vector the same way as Quat::Rotate, so the
 * two forms can be mixed. Both expect unit quaternions, which is why Euler and Slerp normalize
 * their results. The view matrices look down -z, whereas LookRotation aims +z.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

Quat Quat::AxisAngle(Vec3 axis, float radians) {
  Vec3 n = axis.Normalized();
  float s = std::sin(radians * 0.5f);
  return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

Quat Quat::Euler(Vec3 d) {
  Quat yaw = AxisAngle({0, 1, 0}, d.y * kDegToRad);
  Quat pitch = AxisAngle({1, 0, 0}, d.x * kDegToRad);
  Quat roll = AxisAngle({0, 0, 1}, d.z * kDegToRad);
  // Roll acts on the vector first, then pitch, then yaw. ToEuler's formulas depend on this order,
  // so change both together.
  return (yaw * pitch * roll).Normalized();
}

Vec3 Quat::ToEuler() const {
  // Inverse of Euler(): q = yaw * pitch * roll.
  float sinp = 2.0f * (w * x - y * z);
  // Rounding can push the value just past 1, where asin gives NaN. Pitch comes back within
  // -90..90, so Euler({120, 0, 0}) reads as {60, 180, 180}, the same rotation.
  sinp = std::clamp(sinp, -1.0f, 1.0f);
  float pitch = std::asin(sinp);
  float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  return {pitch * kRadToDeg, yaw * kRadToDeg, roll * kRadToDeg};
}

// Not commutative: (a * b).Rotate(v) equals a.Rotate(b.Rotate(v)).
Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Needs a unit quaternion. For 90 degrees about y and v = {0, 0, 1}, t is {1.414, 0, 0}, and the
// sum v + {1, 0, 0} + {0, 0, -1} gives {1, 0, 0}.
Vec3 Quat::Rotate(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = Cross(u, v) * 2.0f;
  return v + t * w + Cross(u, t);
}

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-8f) return {};
  return {x / l, y / l, z / l, w / l};
}

Quat Slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one takes the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal inputs make sin(th) almost 0, and the weights below divide by it; a straight
  // blend is close enough here. This also keeps a dot product rounded above 1 away from acos.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.Length() < 1e-6f) return {};
  float yaw = std::atan2(f.x, f.z);
  // Negated because a positive turn about x tips +z towards -y: a forward of {0, 1, 0} needs pitch
  // -90.
  float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
  (void)up;
  return Quat::Euler({pitch * kRadToDeg, yaw * kRadToDeg, 0});
}

Mat4 Mat4::Translation(Vec3 t) {
  Mat4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::Rotation(Quat q) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = 1 - 2 * (yy + zz);
  r.m[1] = 2 * (xy + wz);
  r.m[2] = 2 * (xz - wy);
  r.m[4] = 2 * (xy - wz);
  r.m[5] = 1 - 2 * (xx + zz);
  r.m[6] = 2 * (yz + wx);
  r.m[8] = 2 * (xz + wy);
  r.m[9] = 2 * (yz - wx);
  r.m[10] = 1 - 2 * (xx + yy);
  return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = Rotation(q);
  // Scaling the columns gives Translation * Rotation * Scaling without the full products: scale
  // acts first, along the object's own axes.
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

// Maps view z from -n..-f to -1..1 after the divide by w, which is -z. With n = 1 and f = 3, m[10]
// is -2 and m[14] is -3, so z = -3 gives 3 / 3 = 1. n and f must differ.
Mat4 Mat4::Perspective(float fov, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fov * 0.5f);
  r.m[0] = t / aspect;
  r.m[5] = t;
  r.m[10] = (f + n) / (n - f);
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  r.m[15] = 0;
  return r;
}

// w stays 1, so no divide is needed. With l = 0 and r_ = 800, x = 800 becomes 800 * 0.0025 - 1 =
// 1. Opposite edges must differ.
Mat4 Mat4::Orthographic(float l, float r_, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0] = 2 / (r_ - l);
  r.m[5] = 2 / (t - b);
  r.m[10] = -2 / (f - n);
  r.m[12] = -(r_ + l) / (r_ - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 f = (target - eye).Normalized();
  // `up` must not be parallel to f, or the cross product is zero and gives no right axis.
  Vec3 s = Cross(f, up).Normalized();
  return ViewFromBasis(eye, s, Cross(s, f), f);
}

// Inverts the camera's pose: for perpendicular unit axes the transpose undoes the rotation, so the
// axes fill rows, and the dot products undo the translation. An eye at {0, 0, 5} facing -z sees
// the origin at z = -5.
Mat4 Mat4::ViewFromBasis(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
  Mat4 r;
  r.m[0] = right.x;
  r.m[4] = right.y;
  r.m[8] = right.z;
  r.m[1] = up.x;
  r.m[5] = up.y;
  r.m[9] = up.z;
  r.m[2] = -forward.x;
  r.m[6] = -forward.y;
  r.m[10] = -forward.z;
  r.m[12] = -Dot(right, eye);
  r.m[13] = -Dot(up, eye);
  r.m[14] = Dot(forward, eye);
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

// Takes w as 1 and doesn't compute the resulting w, so a Perspective matrix gets no divide here.
Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Takes w as 0, so translation has no effect; scale still changes the length.
Vec3 Mat4::TransformDirection(Vec3 d) const {
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::Inverse() const {
  // General 4x4 inverse (cofactors).
  const float* a = m;
  Mat4 r;
  float* inv = r.m;
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // inv holds the adjugate at this point, so its row 0 times column 0 of a is the determinant.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A near-singular matrix gives identity, which the caller can't tell from a real inverse. A
  // uniform scale of 0.00001 has determinant 1e-15 and ends here.
  if (std::fabs(det) < 1e-12f) return {};
  for (float& v : r.m) v /= det;
  return r;
}

}  // namespace engine
