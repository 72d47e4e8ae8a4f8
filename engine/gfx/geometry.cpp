/*
 * Grows boxes, meets rays with planes, rotates and inverts 2D maps, and overlaps pixel rectangles.
 */
#include "engine/gfx/geometry.h"

#include <algorithm>

namespace engine {

void Bounds::Encapsulate(Vector3 p) {
  Vector3 lo = min(), hi = max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = MinMax(lo, hi);
}

bool Plane::Raycast(const Ray& ray, float* enter) const {
  float denom = Vector3::Dot(ray.direction, normal);
  // Solves Dot(normal, origin + t * direction) + distance = 0 for t. With normal (0, 0, -1),
  // distance 0, origin z -10 and direction +z, both terms are negative and t is 10.
  float dist = -Vector3::Dot(ray.origin, normal) - distance;
  if (std::fabs(denom) < 1e-12f) {
    *enter = 0;
    return false;
  }
  *enter = dist / denom;
  return *enter > 0;
}

Affine2D Affine2D::Rotate(float degrees) {
  float r = degrees * kDeg2Rad;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

Affine2D Affine2D::Inverse() const {
  float det = Determinant();
  if (det == 0 || !std::isfinite(det)) return Identity();
  float inv = 1.0f / det;
  Affine2D r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  // Uses the inverted linear part, so it must follow the four lines above. Scale 2 with tx 6
  // inverts to scale 0.5 with tx -3.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

RectInt RectInt::Intersect(const RectInt& p, const RectInt& q) {
  int x0 = std::max(p.x, q.x), y0 = std::max(p.y, q.y);
  int x1 = std::min(p.x_max(), q.x_max()), y1 = std::min(p.y_max(), q.y_max());
  // Rectangles spanning 0 to 4 and 6 to 9 would give width -2; clamping makes it 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace engine
