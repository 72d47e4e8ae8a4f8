#include "engine/gfx/rasteriser.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Exact round(x / 255) for x in [0, 255 * 255].
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

struct Tint {
  uint32_t r, g, b, a;
  bool white;
};

inline Color32 ApplyTint(Color32 c, const Tint& t, bool greyscale) {
  if (greyscale) {
    uint8_t l = static_cast<uint8_t>((77u * c.r + 150u * c.g + 29u * c.b + 128u) >> 8);
    c.r = c.g = c.b = l;
  }
  if (t.white) return c;
  return Color32(static_cast<uint8_t>(Div255(c.r * t.r)), static_cast<uint8_t>(Div255(c.g * t.g)),
                 static_cast<uint8_t>(Div255(c.b * t.b)), static_cast<uint8_t>(Div255(c.a * t.a)));
}

// Straight-alpha "over".
inline void Blend(Color32& d, Color32 s) {
  uint32_t sa = s.a;
  if (sa == 0) return;
  if (sa == 255) {
    d = s;
    return;
  }
  uint32_t da = d.a;
  uint32_t inv = 255 - sa;
  if (da == 255) {
    d.r = static_cast<uint8_t>(Div255(s.r * sa + d.r * inv));
    d.g = static_cast<uint8_t>(Div255(s.g * sa + d.g * inv));
    d.b = static_cast<uint8_t>(Div255(s.b * sa + d.b * inv));
    return;
  }
  if (da == 0) {
    d = s;
    return;
  }
  uint32_t dw = da * inv;    // destination weight, scale 255*255
  uint32_t sw = sa * 255;    // source weight, same scale
  uint32_t total = sw + dw;  // out alpha * 255
  uint32_t half = total / 2;
  d.r = static_cast<uint8_t>((s.r * sw + d.r * dw + half) / total);
  d.g = static_cast<uint8_t>((s.g * sw + d.g * dw + half) / total);
  d.b = static_cast<uint8_t>((s.b * sw + d.b * dw + half) / total);
  d.a = static_cast<uint8_t>(Div255(total));
}

// Tint then blend one texel; the SSE2 form computes exactly what
// ApplyTint + Blend compute, four channels at a time.
#if defined(__SSE2__)
inline __m128i Div255x(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

struct TintVec {
  explicit TintVec(const Tint& t)
      : lanes(_mm_setr_epi16(short(t.r), short(t.g), short(t.b), short(t.a), 0, 0, 0, 0)) {}
  __m128i lanes;
};

inline void TintBlend(Color32& d, Color32 texel, const Tint& tint, const TintVec& tv) {
  if (d.a != 255) {  // translucent targets: the exact general form
    Blend(d, ApplyTint(texel, tint, false));
    return;
  }
  // Over an opaque pixel Div255(s*a + d*(255-a)) is exact for every a,
  // including 0 (keeps d) and 255 (takes s), so no branches are needed.
  const __m128i zero = _mm_setzero_si128();
  __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(texel))), zero);
  s = Div255x(_mm_mullo_epi16(s, tv.lanes));
  __m128i a = _mm_shufflelo_epi16(s, 0xFF);
  __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  __m128i dv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(d))), zero);
  __m128i mixed = Div255x(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(dv, inv)));
  d = std::bit_cast<Color32>(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero))) |
                             0xFF000000u);
}
#else
struct TintVec {
  explicit TintVec(const Tint&) {}
};
inline void TintBlend(Color32& d, Color32 texel, const Tint& tint, const TintVec&) {
  Blend(d, ApplyTint(texel, tint, false));
}
#endif

constexpr int64_t kOne = 65536;

inline int64_t ToFixed(double v) { return static_cast<int64_t>(std::llround(v * double(kOne))); }

// Columns whose centre X = col + 0.5 satisfies 0 <= k*X + m < 1; [lo, hi).
inline void SolveSpan(double k, double m, int* lo, int* hi) {
  if (k == 0) {
    if (!(m >= 0 && m < 1)) *hi = *lo;
    return;
  }
  double x0 = -m / k, x1 = (1 - m) / k;
  if (k < 0) std::swap(x0, x1);
  // col + 0.5 >= x0  and  col + 0.5 < x1
  double c0 = std::ceil(x0 - 0.5), c1 = std::ceil(x1 - 0.5);
  if (c0 > double(*lo)) *lo = c0 > double(*hi) ? *hi : int(c0);
  if (c1 < double(*hi)) *hi = c1 < double(*lo) ? *lo : int(c1);
}

struct Setup {
  // unit coordinates from device centre coords
  double ua, ub, uc;  // u = ua*X + ub*Yd + uc
  double va, vb, vc;
  // storage texel coordinates from device centre coords
  double sa, sb, sc;  // s = sa*X + sb*Yd + sc
  double ta, tb, tc;
  int x_min, x_max, row_min, row_max;  // texel clamp, storage rows
};

void DrawSolid(Texture2D& target, const DrawItem& item, const Setup& st, int c0, int c1, int r0,
               int r1) {
  Color32 src = Color32::FromColor(item.color);
  if (src.a == 0) return;
  for (int r = r0; r < r1; ++r) {
    double yd = r + 0.5;
    int lo = c0, hi = c1;
    SolveSpan(st.ua, st.ub * yd + st.uc, &lo, &hi);
    SolveSpan(st.va, st.vb * yd + st.vc, &lo, &hi);
    Color32* row = target.row(r);
    if (src.a == 255) {
      std::fill(row + lo, row + hi, src);
    } else {
      for (int x = lo; x < hi; ++x) Blend(row[x], src);
    }
  }
}

// Alpha-weighted mean of four texels with 8-bit fractions (fx, fy in 0..256).
// Written without arrays: packing texels into one makes the compiler spill and
// reload them (a store-forwarding stall on every pixel).
inline Color32 Bilerp(Color32 p0, Color32 p1, Color32 p2, Color32 p3, uint32_t fx, uint32_t fy) {
  const uint32_t w0 = (256 - fx) * (256 - fy), w1 = fx * (256 - fy), w2 = (256 - fx) * fy,
                 w3 = fx * fy;
  if (p0.a == p1.a && p0.a == p2.a && p0.a == p3.a) {
    // Equal alphas cancel out of the weighted mean below: same result, no division.
    if (p0.a == 0) return {};
#if defined(__SSE2__)
    // In two steps, exactly the same sums: across with 8-bit weights (fits 16
    // bits), then down in 32 bits.
    const __m128i zero = _mm_setzero_si128();
    auto pair = [&zero](Color32 a, Color32 b) {
      return _mm_unpacklo_epi8(
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(a))),
                             _mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(b)))),
          zero);
    };
    const __m128i wx = _mm_setr_epi16(short(256 - fx), short(256 - fx), short(256 - fx),
                                      short(256 - fx), short(fx), short(fx), short(fx), short(fx));
    __m128i top = _mm_mullo_epi16(pair(p0, p1), wx);
    top = _mm_add_epi16(top, _mm_srli_si128(top, 8));
    __m128i bottom = _mm_mullo_epi16(pair(p2, p3), wx);
    bottom = _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8));
    const __m128i v = _mm_unpacklo_epi64(top, bottom);
    const __m128i wy = _mm_setr_epi16(short(256 - fy), short(256 - fy), short(256 - fy),
                                      short(256 - fy), short(fy), short(fy), short(fy), short(fy));
    const __m128i lo = _mm_mullo_epi16(v, wy), hi = _mm_mulhi_epu16(v, wy);
    __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
    Color32 out = std::bit_cast<Color32>(uint32_t(_mm_cvtsi128_si32(bytes)));
    out.a = p0.a;
    return out;
#else
    uint32_t r = 32768 + w0 * p0.r + w1 * p1.r + w2 * p2.r + w3 * p3.r;
    uint32_t g = 32768 + w0 * p0.g + w1 * p1.g + w2 * p2.g + w3 * p3.g;
    uint32_t b = 32768 + w0 * p0.b + w1 * p1.b + w2 * p2.b + w3 * p3.b;
    return Color32(static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(g >> 16),
                   static_cast<uint8_t>(b >> 16), p0.a);
#endif
  }
  // Sums fit 32 bits: weights total 65536, so r <= 65536 * 255 * 255 + a / 2 < 2^32.
  const uint32_t a0 = w0 * p0.a, a1 = w1 * p1.a, a2 = w2 * p2.a, a3 = w3 * p3.a;
  const uint32_t a = a0 + a1 + a2 + a3;
  if (a == 0) return {};
  const uint32_t half = a / 2;
  uint32_t r = half + a0 * p0.r + a1 * p1.r + a2 * p2.r + a3 * p3.r;
  uint32_t g = half + a0 * p0.g + a1 * p1.g + a2 * p2.g + a3 * p3.g;
  uint32_t b = half + a0 * p0.b + a1 * p1.b + a2 * p2.b + a3 * p3.b;
  // floor(n / a) through one reciprocal, corrected to the exact quotient.
  const double inv = 1.0 / double(a);
  auto quotient = [a, inv](uint32_t n) {
    uint32_t q = static_cast<uint32_t>(double(n) * inv);
    if (uint64_t(q) * a > n) {
      --q;
    } else if (uint64_t(q + 1) * a <= n) {
      ++q;
    }
    return static_cast<uint8_t>(q);
  };
  return Color32(quotient(r), quotient(g), quotient(b), static_cast<uint8_t>((a + 32768) >> 16));
}

// One axis of a bilinear sample: the two texel indices and the fraction.
struct BilinearTap {
  int i0, i1;
  uint32_t f;
};
inline BilinearTap Tap(int64_t s, int lo, int hi) {
  s -= kOne / 2;  // texel centres sit at i + 0.5
  int64_t i = s >> 16;
  return {static_cast<int>(std::clamp<int64_t>(i, lo, hi)),
          static_cast<int>(std::clamp<int64_t>(i + 1, lo, hi)),
          static_cast<uint32_t>((s & 0xFFFF) >> 8)};
}

inline Color32 SampleBilinear(const Texture2D& tex, const Setup& st, int64_t s, int64_t t) {
  BilinearTap tx = Tap(s, st.x_min, st.x_max), ty = Tap(t, st.row_min, st.row_max);
  const Color32* row0 = tex.row(ty.i0);
  const Color32* row1 = tex.row(ty.i1);
  return Bilerp(row0[tx.i0], row0[tx.i1], row1[tx.i0], row1[tx.i1], tx.f, ty.f);
}

inline void Put(Color32& d, Color32 texel, const Tint& tint, const TintVec& tv, bool grey) {
  if (grey) {
    Blend(d, ApplyTint(texel, tint, true));
  } else {
    TintBlend(d, texel, tint, tv);
  }
}

void DrawTextured(Texture2D& target, const DrawItem& item, const Setup& st, int c0, int c1, int r0,
                  int r1) {
  const Texture2D& tex = *item.texture;
  Color32 tint8 = Color32::FromColor(item.color);
  if (tint8.a == 0) return;
  Tint tint{tint8.r, tint8.g, tint8.b, tint8.a, tint8 == Color32(255, 255, 255, 255)};
  const bool grey = item.greyscale;
  const TintVec tint_vec(tint);
  const bool bilinear = item.filter == FilterMode::kBilinear;
  const bool axis_aligned = st.sb == 0 && st.ta == 0;
  std::vector<int> columns;       // texel column per target column (axis-aligned nearest)
  std::vector<BilinearTap> taps;  // the same for bilinear
  int columns_origin = 0;
  if (axis_aligned && bilinear) {
    int lo = c0, hi = c1;
    SolveSpan(st.ua, st.uc, &lo, &hi);
    columns_origin = lo;
    taps.resize(size_t(std::max(0, hi - lo)));
    int64_t s = ToFixed(st.sa * (lo + 0.5) + st.sc), ds = ToFixed(st.sa);
    for (BilinearTap& tap : taps) {
      tap = Tap(s, st.x_min, st.x_max);
      s += ds;
    }
  }
  if (axis_aligned && !bilinear) {
    int lo = c0, hi = c1;
    SolveSpan(st.ua, st.uc, &lo, &hi);  // u does not depend on the row here
    columns_origin = lo;
    columns.resize(size_t(std::max(0, hi - lo)));
    int64_t s = ToFixed(st.sa * (lo + 0.5) + st.sc), ds = ToFixed(st.sa);
    for (int& c : columns) {
      c = static_cast<int>(std::clamp<int64_t>(s >> 16, st.x_min, st.x_max));
      s += ds;
    }
  }
  for (int r = r0; r < r1; ++r) {
    double yd = r + 0.5;
    int lo = c0, hi = c1;
    SolveSpan(st.ua, st.ub * yd + st.uc, &lo, &hi);
    SolveSpan(st.va, st.vb * yd + st.vc, &lo, &hi);
    if (lo >= hi) continue;
    Color32* drow = target.row(r);
    // Rows of a sprite are a target stride apart, which the hardware doesn't
    // prefetch; ask for a few rows ahead while this one is drawn.
    if (r + 4 < r1) {
      const Color32* ahead = target.row(r + 4);
      for (int x = lo; x < hi; x += 16) __builtin_prefetch(ahead + x, 1);
      __builtin_prefetch(ahead + hi - 1, 1);
    }
    if (!columns.empty() || (axis_aligned && !bilinear)) {
      int64_t t = ToFixed(st.tb * yd + st.tc);
      int trow = static_cast<int>(std::clamp<int64_t>(t >> 16, st.row_min, st.row_max));
      const Color32* srow = tex.row(trow);
      const int* cols = columns.data() - columns_origin;
      if (!grey) {
        for (int x = lo; x < hi; ++x) TintBlend(drow[x], srow[cols[x]], tint, tint_vec);
      } else {
        for (int x = lo; x < hi; ++x) Blend(drow[x], ApplyTint(srow[cols[x]], tint, grey));
      }
      continue;
    }
    if (axis_aligned && bilinear) {
      BilinearTap ty =
          Tap(ToFixed(st.ta * (lo + 0.5) + st.tb * yd + st.tc), st.row_min, st.row_max);
      const Color32* row0 = tex.row(ty.i0);
      const Color32* row1 = tex.row(ty.i1);
      const BilinearTap* cols = taps.data() - columns_origin;
      for (int x = lo; x < hi; ++x) {
        const BilinearTap& tx = cols[x];
        Put(drow[x], Bilerp(row0[tx.i0], row0[tx.i1], row1[tx.i0], row1[tx.i1], tx.f, ty.f), tint,
            tint_vec, grey);
      }
      continue;
    }
    double xc = lo + 0.5;
    int64_t s = ToFixed(st.sa * xc + st.sb * yd + st.sc), ds = ToFixed(st.sa);
    int64_t t = ToFixed(st.ta * xc + st.tb * yd + st.tc), dt = ToFixed(st.ta);
    if (bilinear) {
      for (int x = lo; x < hi; ++x, s += ds, t += dt) {
        Put(drow[x], SampleBilinear(tex, st, s, t), tint, tint_vec, grey);
      }
    } else {
      for (int x = lo; x < hi; ++x, s += ds, t += dt) {
        int tx = static_cast<int>(std::clamp<int64_t>(s >> 16, st.x_min, st.x_max));
        int ty = static_cast<int>(std::clamp<int64_t>(t >> 16, st.row_min, st.row_max));
        Put(drow[x], tex.row(ty)[tx], tint, tint_vec, grey);
      }
    }
  }
}

// Draws the part of `item` that falls in storage rows [band_lo, band_hi). Every pixel depends only
// on its own row and column, so bands drawn apart give the same bytes as one whole draw.
void DrawRows(Texture2D& target, const DrawItem& item, int band_lo, int band_hi) {
  const int W = target.width(), H = target.height();
  if (W == 0 || H == 0) return;
  const Affine2D& m = item.transform;
  for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
    if (!std::isfinite(v)) return;
  }
  double det = double(m.a) * m.d - double(m.b) * m.c;
  if (det == 0 || !std::isfinite(det)) return;
  if (item.texture && (item.texture->width() == 0 || item.texture->height() == 0)) return;
  if (item.texture && (item.source.width <= 0 || item.source.height <= 0)) return;

  // Device area: the quad's bounding box, the target, and the clip.
  double xs[4], ys[4];
  const double cu[4] = {0, 1, 0, 1}, cv[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    xs[i] = m.a * cu[i] + m.c * cv[i] + m.tx;
    ys[i] = m.b * cu[i] + m.d * cv[i] + m.ty;
  }
  double bx0 = *std::min_element(xs, xs + 4), bx1 = *std::max_element(xs, xs + 4);
  double by0 = *std::min_element(ys, ys + 4), by1 = *std::max_element(ys, ys + 4);
  RectInt area{0, 0, W, H};
  if (item.clip_enabled) area = RectInt::Intersect(area, item.clip);
  if (area.empty()) return;
  // up-space rows [area.y, area.y_max) -> storage rows [H - y_max, H - y)
  int c0 = std::max(area.x, int(std::max(-1.0, std::floor(std::min(bx0, double(W))))));
  int c1 = std::min(area.x_max(), int(std::min(double(W) + 1, std::ceil(std::max(bx1, -1.0)))));
  int up0 = std::max(area.y, int(std::max(-1.0, std::floor(std::min(by0, double(H))))));
  int up1 = std::min(area.y_max(), int(std::min(double(H) + 1, std::ceil(std::max(by1, -1.0)))));
  if (c0 >= c1 || up0 >= up1) return;
  int r0 = std::max(H - up1, band_lo), r1 = std::min(H - up0, band_hi);
  if (r0 >= r1) return;

  // Inverse: up-space -> unit square; Yup = H - Yd.
  double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);
  Setup st{};
  st.ua = ia;
  st.ub = -ic;
  st.uc = ic * H + itx;
  st.va = ib;
  st.vb = -id;
  st.vc = id * H + ity;
  if (!item.texture) {
    DrawSolid(target, item, st, c0, c1, r0, r1);
    return;
  }
  const Texture2D& tex = *item.texture;
  const double TH = tex.height();
  const Rect& src = item.source;
  st.sa = src.width * st.ua;
  st.sb = src.width * st.ub;
  st.sc = src.x + src.width * st.uc;
  st.ta = -src.height * st.va;
  st.tb = -src.height * st.vb;
  st.tc = TH - src.y - src.height * st.vc;
  st.x_min = std::clamp(int(std::floor(src.x)), 0, tex.width() - 1);
  st.x_max = std::clamp(int(std::ceil(src.x + src.width)) - 1, st.x_min, tex.width() - 1);
  st.row_min = std::clamp(int(TH - std::ceil(src.y + src.height)), 0, tex.height() - 1);
  st.row_max = std::clamp(int(TH - 1 - std::floor(src.y)), st.row_min, tex.height() - 1);
  DrawTextured(target, item, st, c0, c1, r0, r1);
}

// Worker threads that draw row bands of one target at a time. The caller draws bands too and
// returns once every band is done, so a pass still ends before the next one starts.
class BandPool {
 public:
  static BandPool& Get() {
    static BandPool pool;
    return pool;
  }
  ~BandPool() { Resize(0); }

  int threads() {
    std::lock_guard<std::mutex> run(run_mutex_);
    return int(workers_.size()) + 1;
  }
  void SetThreads(int threads) {
    std::lock_guard<std::mutex> run(run_mutex_);
    Resize(std::max(threads, 1) - 1);
  }

  // Calls draw(band) for every band in [0, bands), spread over the workers and the caller.
  void Run(int bands, const std::function<void(int)>& draw) {
    std::lock_guard<std::mutex> run(run_mutex_);
    if (workers_.empty() || bands < 2) {
      for (int b = 0; b < bands; ++b) draw(b);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &draw;
      bands_ = bands;
      next_.store(0, std::memory_order_relaxed);
      busy_ = int(workers_.size());
      ++generation_;
    }
    start_.notify_all();
    Work(draw, bands);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  BandPool() {
    unsigned cores = std::thread::hardware_concurrency();
    Resize(int(std::clamp(cores, 1u, 8u)) - 1);
  }

  void Work(const std::function<void(int)>& draw, int bands) {
    for (int b = next_.fetch_add(1, std::memory_order_relaxed); b < bands;
         b = next_.fetch_add(1, std::memory_order_relaxed)) {
      draw(b);
    }
  }

  // `seen`: the run count when the worker was made (it may start running after later runs began).
  void Loop(uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      const std::function<void(int)>* job = job_;
      int bands = bands_;
      lock.unlock();
      Work(*job, bands);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  // Called with run_mutex_ held (or from the constructor/destructor).
  void Resize(int workers) {
    if (int(workers_.size()) == workers) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    stop_ = false;
    for (int i = 0; i < workers; ++i) {
      workers_.emplace_back([this, seen = generation_] { Loop(seen); });
    }
  }

  std::mutex run_mutex_;  // one run at a time
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

// Small draws are not worth waking the workers for.
constexpr int64_t kMinPixelsToSplit = 256 * 256;
constexpr int kMinBandRows = 16;

}  // namespace

int Rasteriser::Threads() { return BandPool::Get().threads(); }
void Rasteriser::SetThreads(int threads) { BandPool::Get().SetThreads(threads); }

void Rasteriser::Clear(Texture2D& target, Color color) { target.Fill(Color32::FromColor(color)); }

void Rasteriser::Draw(Texture2D& target, const DrawItem& item) {
  DrawRows(target, item, 0, target.height());
  target.MarkChanged();
}

void Rasteriser::DrawItems(Texture2D& target, std::span<const DrawItem> items) {
  if (items.empty()) return;
  const int H = target.height();
  BandPool& pool = BandPool::Get();
  const int threads = pool.threads();
  if (threads < 2 || items.size() < 2 || int64_t(target.width()) * H < kMinPixelsToSplit) {
    for (const DrawItem& item : items) DrawRows(target, item, 0, H);
  } else {
    // A few bands per thread, so one crowded band does not keep the others waiting.
    const int rows = std::max(kMinBandRows, (H + threads * 4 - 1) / (threads * 4));
    const int bands = (H + rows - 1) / rows;
    pool.Run(bands, [&](int band) {
      const int lo = band * rows, hi = std::min(H, lo + rows);
      for (const DrawItem& item : items) DrawRows(target, item, lo, hi);
    });
  }
  target.MarkChanged();
}

void Rasteriser::RunPass(Texture2D& target, const DrawPass& pass) {
  if (pass.clear) Clear(target, pass.clear_color);
  DrawItems(target, pass.items);
}

void Rasteriser::RenderTargets(const DrawList& list) {
  for (const DrawPass& pass : list.passes()) {
    if (pass.target) RunPass(*pass.target, pass);
  }
}

void Rasteriser::Render(const DrawList& list, Texture2D* screen) {
  if (screen && list.screen_width() > 0 && list.screen_height() > 0 &&
      (screen->width() != list.screen_width() || screen->height() != list.screen_height())) {
    screen->Reinitialize(list.screen_width(), list.screen_height());
  }
  for (const DrawPass& pass : list.passes()) {
    if (pass.target) {
      RunPass(*pass.target, pass);
    } else if (screen) {
      RunPass(*screen, pass);
    }
  }
}

void Rasteriser::Blit(const Texture2D& source, Texture2D& target, FilterMode filter) {
  const int W = target.width(), H = target.height();
  const int SW = source.width(), SH = source.height();
  // Onto itself the sizes agree, and an equal-size blit is the identity.
  if (W == 0 || H == 0 || &source == &target) return;
  if (SW == 0 || SH == 0) {
    target.Fill(Color32{});
    return;
  }
  // Both store the top row first, so storage rows map straight onto each other.
  // Centre of pixel i in source texels, 16.16: (i + 0.5) * S / D.
  auto centre = [](int i, int s, int d) { return (int64_t{2 * i + 1} * s * kOne) / (2 * d); };
  const bool bilinear = filter == FilterMode::kBilinear;
  std::vector<BilinearTap> columns(static_cast<size_t>(W));
  for (int x = 0; x < W; ++x) {
    int64_t s = centre(x, SW, W);
    columns[size_t(x)] = bilinear ? Tap(s, 0, SW - 1)
                                  : BilinearTap{int(std::clamp<int64_t>(s >> 16, 0, SW - 1)), 0, 0};
  }
  for (int r = 0; r < H; ++r) {
    int64_t t = centre(r, SH, H);
    Color32* out = target.row(r);
    if (bilinear) {
      BilinearTap ty = Tap(t, 0, SH - 1);
      const Color32* row0 = source.row(ty.i0);
      const Color32* row1 = source.row(ty.i1);
      for (int x = 0; x < W; ++x) {
        const BilinearTap& tx = columns[size_t(x)];
        out[x] = Bilerp(row0[tx.i0], row0[tx.i1], row1[tx.i0], row1[tx.i1], tx.f, ty.f);
      }
    } else {
      const Color32* row = source.row(int(std::clamp<int64_t>(t >> 16, 0, SH - 1)));
      for (int x = 0; x < W; ++x) out[x] = row[columns[size_t(x)].i0];
    }
  }
  target.MarkChanged();
}

}  // namespace engine
