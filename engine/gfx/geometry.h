#pragma once

#include <cmath>

#include "engine/core/math.h"

namespace engine {

// Axis-aligned box: centre and full size.
struct Bounds {
  Vector3 center;
  Vector3 size;

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}
  static constexpr Bounds MinMax(Vector3 min, Vector3 max) {
    return {(min + max) * 0.5f, max - min};
  }
  constexpr Vector3 extents() const { return size * 0.5f; }
  constexpr Vector3 min() const { return center - extents(); }
  constexpr Vector3 max() const { return center + extents(); }
  // Grows the box to hold p.
  void Encapsulate(Vector3 p);
  constexpr bool Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.size == b.size;
  }
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // normalised
  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Points p with Dot(normal, p) + distance == 0.
struct Plane {
  Vector3 normal{0, 0, -1};
  float distance = 0;

  constexpr Plane() = default;
  Plane(Vector3 in_normal, Vector3 in_point)
      : normal(in_normal.normalized()), distance(-Vector3::Dot(normal, in_point)) {}
  Plane(Vector3 in_normal, float in_distance)
      : normal(in_normal.normalized()), distance(in_distance) {}
  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  // True when the ray meets the plane in front of its origin; *enter is the
  // signed distance along the ray (negative behind, 0 when parallel).
  bool Raycast(const Ray& ray, float* enter) const;
};

// 2D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr Affine2D Identity() { return {}; }
  static constexpr Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine2D Rotate(float degrees);
  // Maps the rectangle r to the unit square's image: (0,0)->r.min, (1,1)->r.max.
  static constexpr Affine2D FromRect(const Rect& r) { return {r.width, 0, 0, r.height, r.x, r.y}; }

  constexpr Vector2 Apply(Vector2 p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr float Determinant() const { return a * d - b * c; }
  // Identity when not invertible.
  Affine2D Inverse() const;
  // (l * r)(p) == l(r(p)).
  friend constexpr Affine2D operator*(const Affine2D& l, const Affine2D& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
  }
};

// Integer pixel rectangle, origin bottom-left, half-open.
struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr int x_max() const { return x + width; }
  constexpr int y_max() const { return y + height; }
  constexpr bool empty() const { return width <= 0 || height <= 0; }
  static RectInt Intersect(const RectInt& p, const RectInt& q);
  friend constexpr bool operator==(const RectInt& p, const RectInt& q) {
    return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
  }
};

}  // namespace engine
