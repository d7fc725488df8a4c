// The area-averaging resampler.
//
// Two paths give the same bytes.
//
// The exact path does the floating-point arithmetic of the definition in
// mod_image.h operation for operation: per target pixel, columns outer and rows
// inner, weight = hc * vc, sum += channel * weight, quotient = sum / area, round
// half to even, limit to 255. Per-axis values (footprint edges, coverages, spans)
// are computed once per column and row with the same expressions the definition
// uses, which gives the same doubles as computing them per pixel.
//
// The fast path works in integers. It is taken only when it is provably exact:
//
//   Let an axis map N source pixels to T target pixels with s = fl(N / T). Call
//   the axis dyadic when s * 2^k is an integer S for some k <= 24 and S * T ==
//   N * 2^k, i.e. s is exactly N / T = S / 2^k. (Every source size to 512 or 1024
//   is dyadic: T is a power of two.) Then, with N * 2^k < 2^53:
//   - the edges x0 = x * s and x1 = (x + 1) * s are x*S / 2^k and (x+1)*S / 2^k:
//     integers below 2^53 over 2^k, so the products are exact doubles;
//   - trunc(x0), "x1 is whole" and trunc(x1) are then exact decisions, and no
//     index reaches N (x1 <= T * s = N exactly), so nothing is skipped;
//   - every coverage ((i0 + 1) - x0, x1 - trunc(x1), x1 - x0, or 1) is the exact
//     length of an overlap: a multiple of 2^-k in [0, 1], representable, and IEEE
//     subtraction of two exact values whose difference is representable is
//     exact. The integer weight H_i = coverage * 2^k = min(X1, (i+1)2^k) -
//     max(X0, i*2^k) with X0 = x*S, X1 = X0 + S;
//   - the span x1 - x0 is exactly s; the coverages of one footprint sum to S/2^k.
//   With both axes dyadic (kx, ky): a weight hc * vc = H_i V_j / 2^(kx+ky) with
//   H_i V_j <= Sx Sy; a term c * w has numerator c H_i V_j <= 255 Sx Sy; every
//   partial sum of a footprint, in any order, has a numerator between 0 and the
//   full sum's, at most 255 Sx Sy. When 255 Sx Sy < 2^53 all of these are
//   representable, so every product and every addition is exact: the double sum
//   equals the integer sum Σ c H_i V_j scaled by 2^-(kx+ky), whatever the order
//   of summation. The area sx * sy = Sx Sy / 2^(kx+ky) is exact too, and the
//   quotient fl(sum / area) = fl(n / d) with the integers n = Σ c H_i V_j and
//   d = Sx Sy (scaling both by a power of two changes no rounding).
//   So the definition's result is f(n) = limit255(round_half_even(fl(n / d))),
//   which the fast path computes from n summed in integers, separably (rows
//   first, then columns: integer addition is associative). f is non-decreasing
//   in n (fl of a correctly rounded division and the rounding are both
//   monotone), so f(n) = max{ r : t_r <= n } with t_r = min{ n : f(n) >= r }.
//   The thresholds t_r are found once per call by bisection on f itself,
//   evaluated in doubles exactly as the definition does, and each target channel
//   is then looked up from them (through a table of f for every n when 255 d is
//   below 2^21): no floating-point rounding argument beyond monotonicity is
//   needed.
// Where even the widest sum 255 d stays below 2^16, the fast path runs in its
// narrow form (ResizeNarrow below): the same integer sums in 16-bit lanes and
// the rounding of f(n) by exact integer arithmetic instead of thresholds; the
// proof of that rounding is next to the code.
// The packed accumulators of the fast path hold three channels in 21-bit fields
// of one 64-bit integer; that is taken only when every field's sum stays below
// 2^21 (255 Sx < 2^21 across, 255 Sx Sy < 2^21 for the whole footprint; wider
// sums are kept per channel in 64 bits).
#include "pictures/mod_image.h"

#include "pictures/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SNAPLORE_NARROW_SSE2 1
#endif
#if defined(SNAPLORE_NARROW_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define SNAPLORE_NARROW_AVX2 1
#endif

namespace snaplore::pictures {

void SplitRGB(Colour colour, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  red = static_cast<std::uint8_t>(colour & 0xFF);
  green = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  blue = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

namespace {

bool SizeWithinLimits(int w, int h) {
  return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
         static_cast<std::int64_t>(w) * h <= kMaxPicturePixels;
}

// Round half to even, then limit to 255. q is a quotient of non-negative values.
unsigned RoundAndLimit(double q) {
  if (!(q > 0.0)) return 0;  // also a NaN, which a valid footprint never gives
  if (q >= 255.0) return 255;
  const double f = std::floor(q);
  const double d = q - f;  // exact
  unsigned r = static_cast<unsigned>(f);
  if (d > 0.5 || (d == 0.5 && (r & 1u) != 0)) ++r;
  return std::min(r, 255u);
}

int ThreadCount(const ResizeOptions& options, int rows) {
  int n = options.threads;
  if (n <= 0) n = WorkerCount();
  // A thread should have a few dozen rows of its own to be worth waking.
  return std::max(1, std::min(n, rows / 32));
}

// Runs body(first, last) over [0, rows) split into contiguous parts, four per
// thread (of 16 rows at least), taken in turn. Each part writes only its own
// target rows, and a part starts its ring of source rows afresh.
template <typename Body>
void ForRowRanges(int rows, int threads, const Body& body) {
  if (threads <= 1) {
    body(0, rows);
    return;
  }
  ForEachRowRange(rows, threads, body, 4, 16);
}

// ---------------------------------------------------------------------------
// Exact path.

struct ExactAxis {
  std::vector<int> first;    // per target index: first tap
  std::vector<int> count;    // taps
  std::vector<int> index;    // source index of each tap
  std::vector<double> cov;   // coverage of each tap
  std::vector<double> span;  // x1 - x0 per target index
};

ExactAxis BuildExactAxis(int source, int target) {
  ExactAxis a;
  a.first.resize(static_cast<std::size_t>(target));
  a.count.resize(static_cast<std::size_t>(target));
  a.span.resize(static_cast<std::size_t>(target));
  const double s = static_cast<double>(source) / static_cast<double>(target);
  for (int x = 0; x < target; ++x) {
    const double x0 = static_cast<double>(x) * s;
    const double x1 = static_cast<double>(x + 1) * s;
    const double w0 = std::trunc(x0);
    const double w1 = std::trunc(x1);
    const bool whole1 = x1 == w1;
    const std::int64_t i0 = static_cast<std::int64_t>(w0);
    const std::int64_t t1 = static_cast<std::int64_t>(w1);
    const std::int64_t last = whole1 ? t1 - 1 : t1;
    a.first[static_cast<std::size_t>(x)] = static_cast<int>(a.index.size());
    for (std::int64_t i = i0; i <= last; ++i) {
      if (i >= source) break;  // only ever past the far edge, with a coverage near 0
      const bool isFirst = i == i0;
      const bool holdsX1 = !whole1 && i == t1;
      double c;
      if (isFirst && holdsX1) {
        c = x1 - x0;
      } else if (isFirst) {
        c = (w0 + 1.0) - x0;
      } else if (holdsX1) {
        c = x1 - w1;
      } else {
        c = 1.0;
      }
      a.index.push_back(static_cast<int>(i));
      a.cov.push_back(c);
    }
    a.count[static_cast<std::size_t>(x)] = static_cast<int>(a.index.size()) - a.first[static_cast<std::size_t>(x)];
    a.span[static_cast<std::size_t>(x)] = x1 - x0;
  }
  return a;
}

void ResizeExact(const Picture& src, Picture& dst, int threads) {
  const ExactAxis ax = BuildExactAxis(src.width, dst.width);
  const ExactAxis ay = BuildExactAxis(src.height, dst.height);
  const std::size_t sw = static_cast<std::size_t>(src.width);
  const std::size_t tw = static_cast<std::size_t>(dst.width);
  // Every target pixel is computed on its own, so the order in which target
  // pixels are visited (here row by row, for the caches) changes no value; the
  // order within one footprint is the definition's.
  ForRowRanges(dst.height, threads, [&](int yFirst, int yLast) {
    for (int y = yFirst; y < yLast; ++y) {
      const int rf = ay.first[static_cast<std::size_t>(y)];
      const int rn = ay.count[static_cast<std::size_t>(y)];
      for (int x = 0; x < dst.width; ++x) {
        const int cf = ax.first[static_cast<std::size_t>(x)];
        const int cn = ax.count[static_cast<std::size_t>(x)];
        double sr = 0.0, sg = 0.0, sb = 0.0;
        for (int ci = cf; ci < cf + cn; ++ci) {
          const double hc = ax.cov[static_cast<std::size_t>(ci)];
          const Colour* column = src.pixels.data() + ax.index[static_cast<std::size_t>(ci)];
          for (int ri = rf; ri < rf + rn; ++ri) {
            const double w = hc * ay.cov[static_cast<std::size_t>(ri)];
            const Colour c = column[static_cast<std::size_t>(ay.index[static_cast<std::size_t>(ri)]) * sw];
            sr += static_cast<double>(c & 0xFF) * w;
            sg += static_cast<double>((c >> 8) & 0xFF) * w;
            sb += static_cast<double>((c >> 16) & 0xFF) * w;
          }
        }
        const double area = ax.span[static_cast<std::size_t>(x)] * ay.span[static_cast<std::size_t>(y)];
        dst.pixels[static_cast<std::size_t>(y) * tw + static_cast<std::size_t>(x)] =
            PackRGB(RoundAndLimit(sr / area), RoundAndLimit(sg / area), RoundAndLimit(sb / area));
      }
    }
  });
}

// ---------------------------------------------------------------------------
// Fast path.

struct DyadicAxis {
  bool ok = false;
  std::uint64_t S = 0;  // footprint length in units of 2^-k
  std::vector<int> first, count, index;
  std::vector<std::uint32_t> weight;  // coverage * 2^k
  int maxTaps = 0;
  std::vector<int> paddedIndex;             // maxTaps per target index
  std::vector<std::uint32_t> paddedWeight;
};

DyadicAxis BuildDyadicAxis(int source, int target) {
  DyadicAxis a;
  const double s = static_cast<double>(source) / static_cast<double>(target);
  int k = 0;
  for (; k <= 24; ++k) {
    const double v = std::ldexp(s, k);
    if (v == std::floor(v)) break;
  }
  if (k > 24) return a;
  a.S = static_cast<std::uint64_t>(std::ldexp(s, k));
  if (a.S * static_cast<std::uint64_t>(target) != static_cast<std::uint64_t>(source) << k) return a;
  a.first.resize(static_cast<std::size_t>(target));
  a.count.resize(static_cast<std::size_t>(target));
  for (int x = 0; x < target; ++x) {
    const std::uint64_t X0 = static_cast<std::uint64_t>(x) * a.S;
    const std::uint64_t X1 = X0 + a.S;
    const std::uint64_t i0 = X0 >> k;
    const std::uint64_t last = (X1 - 1) >> k;
    a.first[static_cast<std::size_t>(x)] = static_cast<int>(a.index.size());
    for (std::uint64_t i = i0; i <= last; ++i) {
      const std::uint64_t lo = std::max(X0, i << k);
      const std::uint64_t hi = std::min(X1, (i + 1) << k);
      a.index.push_back(static_cast<int>(i));
      a.weight.push_back(static_cast<std::uint32_t>(hi - lo));
    }
    const int n = static_cast<int>(a.index.size()) - a.first[static_cast<std::size_t>(x)];
    a.count[static_cast<std::size_t>(x)] = n;
    a.maxTaps = std::max(a.maxTaps, n);
  }
  // The same taps, maxTaps for every target index: the extra ones repeat the
  // last source index with weight 0 and add nothing.
  a.paddedIndex.resize(static_cast<std::size_t>(target) * a.maxTaps);
  a.paddedWeight.resize(static_cast<std::size_t>(target) * a.maxTaps);
  for (int x = 0; x < target; ++x) {
    const int f = a.first[static_cast<std::size_t>(x)];
    const int n = a.count[static_cast<std::size_t>(x)];
    for (int t = 0; t < a.maxTaps; ++t) {
      const std::size_t at = static_cast<std::size_t>(x) * a.maxTaps + t;
      a.paddedIndex[at] = a.index[static_cast<std::size_t>(f + std::min(t, n - 1))];
      a.paddedWeight[at] = t < n ? a.weight[static_cast<std::size_t>(f + t)] : 0;
    }
  }
  a.ok = true;
  return a;
}

constexpr int kField = 21;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kField) - 1;
constexpr std::uint64_t kFieldLimit = std::uint64_t{1} << kField;

inline std::uint64_t Spread(Colour c) {
  return (c & 0xFFu) | (static_cast<std::uint64_t>(c & 0xFF00u) << (kField - 8)) |
         (static_cast<std::uint64_t>(c & 0xFF0000u) << (2 * kField - 16));
}

struct FastPlan {
  DyadicAxis ax, ay;
  bool packedVertical = false;
  std::uint64_t d = 0;            // Sx * Sy
  std::vector<std::uint64_t> t;   // thresholds t_0..t_255, t_256 = max
  double inverse = 0.0;           // 1 / d, for a first guess only
  std::vector<std::uint8_t> table;  // f(n) for every n, when 255 d < 2^21
  bool narrow = false;            // 255 d < 2^16: 16-bit lanes, see ResizeNarrow
  std::uint16_t magic = 0;        // min(2^16 - 1, floor(2^16 / d)), narrow only
  // Narrow, d odd: rhe(n / d) = floor((n + bias) * mul / 2^(16 + shift)).
  bool byShift = false;
  std::uint16_t bias = 0, mul = 0;
  int shift = 0;
  // Narrow, two taps across: the first of two adjacent source columns read for
  // each target column, and the lane weights of both (4 + 4 per column).
  std::vector<int> start2;
  std::vector<std::uint16_t> weight2;
};

bool MakeFastPlan(int sw, int sh, int tw, int th, FastPlan& plan) {
  plan.ax = BuildDyadicAxis(sw, tw);
  if (!plan.ax.ok) return false;
  plan.ay = BuildDyadicAxis(sh, th);
  if (!plan.ay.ok) return false;
  const std::uint64_t sx = plan.ax.S, sy = plan.ay.S;
  if (255 * sx >= kFieldLimit) return false;          // packed rows
  const std::uint64_t d = sx * sy;                     // < 2^21 * 2^38, no overflow
  if (sy >= (std::uint64_t{1} << 38) || 255 * d >= (std::uint64_t{1} << 53)) return false;
  plan.d = d;
  plan.packedVertical = 255 * d < kFieldLimit;
#ifdef SNAPLORE_NARROW_SSE2
  plan.narrow = 255 * d < (std::uint64_t{1} << 16);
  plan.magic = static_cast<std::uint16_t>(std::min<std::uint64_t>(65535, 65536 / d));
  if (plan.narrow) {
    if (d % 2 == 1 && 255 * d + (d - 1) / 2 < 65536) {
      const std::uint64_t aMax = 255 * d + (d - 1) / 2;
      for (int extra = 0; extra < 16; ++extra) {
        const std::uint64_t p2 = std::uint64_t{1} << (16 + extra);
        const std::uint64_t m = (p2 + d - 1) / d;
        if (m >= 65536) break;
        if ((m * d - p2) * aMax < p2) {
          plan.byShift = true;
          plan.bias = static_cast<std::uint16_t>((d - 1) / 2);
          plan.mul = static_cast<std::uint16_t>(m);
          plan.shift = extra;
          break;
        }
      }
    }
    if (plan.ax.maxTaps == 2 && sw >= 2) {
      plan.start2.resize(static_cast<std::size_t>(tw));
      plan.weight2.assign(static_cast<std::size_t>(tw) * 8, 0);
      for (int x = 0; x < tw; ++x) {
        const int f = plan.ax.first[static_cast<std::size_t>(x)];
        const int n = plan.ax.count[static_cast<std::size_t>(x)];
        const int i0 = plan.ax.index[static_cast<std::size_t>(f)];
        const int at = std::min(i0, sw - 2);
        plan.start2[static_cast<std::size_t>(x)] = at;
        for (int t = 0; t < n; ++t) {
          const int lane = plan.ax.index[static_cast<std::size_t>(f + t)] - at;  // 0 or 1
          for (int c = 0; c < 4; ++c) {
            plan.weight2[static_cast<std::size_t>(x) * 8 + static_cast<std::size_t>(lane) * 4 + c] =
                static_cast<std::uint16_t>(plan.ax.weight[static_cast<std::size_t>(f + t)]);
          }
        }
      }
    }
    return true;  // needs neither thresholds nor table
  }
#endif
  plan.inverse = 1.0 / static_cast<double>(d);
  // f(n) as the definition computes it: n / d as doubles (both exact), rounded.
  const double dd = static_cast<double>(d);
  auto f = [dd](std::uint64_t n) { return RoundAndLimit(static_cast<double>(n) / dd); };
  const std::uint64_t nMax = 255 * d;
  plan.t.assign(257, nMax + 1);
  plan.t[0] = 0;
  for (unsigned r = 1; r <= 255; ++r) {
    std::uint64_t lo = plan.t[r - 1], hi = nMax + 1;  // f(hi) >= r by convention
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (f(mid) >= r) hi = mid; else lo = mid + 1;
    }
    plan.t[r] = lo;
  }
  if (plan.packedVertical) {
    plan.table.resize(static_cast<std::size_t>(nMax + 1));
    for (unsigned r = 0; r <= 255; ++r) {
      std::fill(plan.table.begin() + static_cast<std::ptrdiff_t>(plan.t[r]),
                plan.table.begin() + static_cast<std::ptrdiff_t>(std::min(plan.t[r + 1], nMax + 1)),
                static_cast<std::uint8_t>(r));
    }
  }
  return true;
}

inline unsigned Lookup(const FastPlan& p, std::uint64_t n) {
  // A first guess within one of the answer, then a step to it.
  std::uint64_t g = static_cast<std::uint64_t>(static_cast<double>(n) * p.inverse + 0.5);
  unsigned r = static_cast<unsigned>(std::min<std::uint64_t>(g, 255));
  while (r < 255 && n >= p.t[r + 1]) ++r;
  while (r > 0 && n < p.t[r]) --r;
  return r;
}

// Horizontal sums of one source row for every target column, Taps taps each
// (0: the axis's own count, known at run time only). The taps of a column are
// consecutive source columns from its first; `spread` holds the row's colours in
// 21-bit fields, with maxTaps zeros behind the row for the padding taps.
template <int Taps>
void HorizontalRow(const std::uint64_t* spread, std::uint64_t* out, const DyadicAxis& ax, int tw) {
  const int taps = Taps > 0 ? Taps : ax.maxTaps;
  const int* first = ax.first.data();
  const std::uint32_t* wt = ax.paddedWeight.data();
  for (int x = 0; x < tw; ++x) {
    const std::uint64_t* e = spread + ax.index[static_cast<std::size_t>(first[x])];
    std::uint64_t s = 0;
    for (int t = 0; t < taps; ++t) s += std::uint64_t{wt[t]} * e[t];
    out[x] = s;
    wt += taps;
  }
}

using RowFunction = void (*)(const std::uint64_t*, std::uint64_t*, const DyadicAxis&, int);

RowFunction PickHorizontal(int taps) {
  switch (taps) {
    case 1: return HorizontalRow<1>;
    case 2: return HorizontalRow<2>;
    case 3: return HorizontalRow<3>;
    case 4: return HorizontalRow<4>;
    case 5: return HorizontalRow<5>;
    case 6: return HorizontalRow<6>;
    case 8: return HorizontalRow<8>;
    case 9: return HorizontalRow<9>;
    default: return HorizontalRow<0>;
  }
}

// One target row from the horizontal sums of its R source rows, packed fields
// throughout, each channel looked up in the plan's table.
template <int R>
void VerticalRowPacked(const std::uint64_t* const* h, const std::uint64_t* v, const std::uint8_t* f,
                       Colour* line, int tw) {
  for (int x = 0; x < tw; ++x) {
    std::uint64_t n = 0;
    for (int r = 0; r < R; ++r) n += v[r] * h[r][x];
    line[x] = PackRGB(f[n & kFieldMask], f[(n >> kField) & kFieldMask], f[n >> (2 * kField)]);
  }
}

void ResizeFast(const Picture& src, Picture& dst, const FastPlan& p, int threads) {
  const int tw = dst.width;
  const std::size_t sw = static_cast<std::size_t>(src.width);
  const RowFunction horizontal = PickHorizontal(p.ax.maxTaps);
  ForRowRanges(dst.height, threads, [&](int yFirst, int yLast) {
    // Horizontal sums of source rows, kept in a ring: the rows that target rows
    // need only move forward, and no target row needs more than maxTaps.
    const int ring = p.ay.maxTaps;
    std::vector<std::uint64_t> rows(static_cast<std::size_t>(ring) * tw);
    std::vector<std::uint64_t> spread(sw + static_cast<std::size_t>(p.ax.maxTaps), 0);
    std::vector<const std::uint64_t*> h(static_cast<std::size_t>(ring));
    std::vector<std::uint64_t> v(static_cast<std::size_t>(ring));
    std::vector<std::uint64_t> acc(static_cast<std::size_t>(tw) * (p.packedVertical ? 1 : 3));
    std::int64_t have = -1;  // highest source row in the ring
    for (int y = yFirst; y < yLast; ++y) {
      const int rf = p.ay.first[static_cast<std::size_t>(y)];
      const int rn = p.ay.count[static_cast<std::size_t>(y)];
      const int jFirst = p.ay.index[static_cast<std::size_t>(rf)];
      const int jLast = p.ay.index[static_cast<std::size_t>(rf + rn - 1)];
      for (std::int64_t j = std::max<std::int64_t>(have + 1, jFirst); j <= jLast; ++j) {
        const Colour* in = src.pixels.data() + static_cast<std::size_t>(j) * sw;
        // A local bound: the stores could otherwise alias the captured width,
        // which keeps the compiler from vectorizing the loop.
        const std::size_t count = sw;
        std::uint64_t* to = spread.data();
        for (std::size_t i = 0; i < count; ++i) to[i] = Spread(in[i]);
        horizontal(spread.data(), rows.data() + static_cast<std::size_t>(j % ring) * tw, p.ax, tw);
      }
      have = std::max<std::int64_t>(have, jLast);
      Colour* line = dst.pixels.data() + static_cast<std::size_t>(y) * tw;
      for (int r = 0; r < rn; ++r) {
        h[static_cast<std::size_t>(r)] =
            rows.data() + static_cast<std::size_t>(p.ay.index[static_cast<std::size_t>(rf + r)] % ring) * tw;
        v[static_cast<std::size_t>(r)] = p.ay.weight[static_cast<std::size_t>(rf + r)];
      }
      if (p.packedVertical && rn <= 4) {
        switch (rn) {
          case 1: VerticalRowPacked<1>(h.data(), v.data(), p.table.data(), line, tw); break;
          case 2: VerticalRowPacked<2>(h.data(), v.data(), p.table.data(), line, tw); break;
          case 3: VerticalRowPacked<3>(h.data(), v.data(), p.table.data(), line, tw); break;
          default: VerticalRowPacked<4>(h.data(), v.data(), p.table.data(), line, tw); break;
        }
      } else if (p.packedVertical) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int r = rf; r < rf + rn; ++r) {
          const std::uint64_t weight = p.ay.weight[static_cast<std::size_t>(r)];
          const std::uint64_t* row = rows.data() + static_cast<std::size_t>(p.ay.index[static_cast<std::size_t>(r)] % ring) * tw;
          for (int x = 0; x < tw; ++x) acc[static_cast<std::size_t>(x)] += weight * row[x];
        }
        const std::uint8_t* f = p.table.data();
        for (int x = 0; x < tw; ++x) {
          const std::uint64_t n = acc[static_cast<std::size_t>(x)];
          line[x] = PackRGB(f[n & kFieldMask], f[(n >> kField) & kFieldMask], f[n >> (2 * kField)]);
        }
      } else {
        std::fill(acc.begin(), acc.end(), 0);
        for (int r = rf; r < rf + rn; ++r) {
          const std::uint64_t weight = p.ay.weight[static_cast<std::size_t>(r)];
          const std::uint64_t* row = rows.data() + static_cast<std::size_t>(p.ay.index[static_cast<std::size_t>(r)] % ring) * tw;
          for (int x = 0; x < tw; ++x) {
            const std::uint64_t hx = row[x];
            std::uint64_t* a = acc.data() + 3 * static_cast<std::size_t>(x);
            a[0] += weight * (hx & kFieldMask);
            a[1] += weight * ((hx >> kField) & kFieldMask);
            a[2] += weight * (hx >> (2 * kField));
          }
        }
        for (int x = 0; x < tw; ++x) {
          const std::uint64_t* a = acc.data() + 3 * static_cast<std::size_t>(x);
          line[x] = PackRGB(Lookup(p, a[0]), Lookup(p, a[1]), Lookup(p, a[2]));
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------
// Narrow fast path: the fast path's integer sums in 16-bit lanes, rounded by an
// exact integer division instead of a table. Taken when 255 d < 2^16, d = Sx Sy
// (for instance 1280 x 720 to 512 or 1024: d = 225).
//
// Lanes. A source pixel becomes four 16-bit fields r, g, b, 0 of one 64-bit
// word. A horizontal sum per channel is at most 255 Sx <= 255 d < 2^16 and a
// footprint's sum n = sum_j V_j h_j at most 255 d < 2^16; every partial sum and
// every product V_j h_j lies between 0 and its full sum. So no field carries
// into the next, and 16-bit lane arithmetic (products taken modulo 2^16) gives
// the integers n of the fast path exactly, in any order.
//
// Rounding. The definition's result for n is f(n) = limit255(rhe(fl(n / d))),
// rhe = round half to even. Write n = q d + r, 0 <= r < d. For every integer m,
// n / d - (m + 1/2) = (2n - (2m + 1) d) / (2d) is either 0 or at least 1/(2d) >=
// 2^-17 away from 0, and n / d - m either 0 or at least 1/d away; the spacing of
// doubles below 256 is at most 2^-45. fl is monotone and leaves the
// representable values m and m + 1/2 fixed, so fl(n / d) lies on the same side
// of every m and every m + 1/2 as n / d itself, or on it. Hence
// rhe(fl(n / d)) = rhe(n / d) = q + [2r > d or (2r = d and q odd)], and as
// n <= 255 d this is at most 255: the limit never acts.
// q itself: with M = min(2^16 - 1, floor(2^16 / d)) (M >= 1 since d <= 257),
// 2^16 / d - 1 < M <= 2^16 / d, so n/d - 1 < n M / 2^16 <= n/d (n < 2^16), and
// q0 = floor(n M / 2^16) (the high half of a 16 x 16-bit product) is q or
// q - 1: r0 = n - q0 d lies in [0, 2d) and one step (r0 >= d: q0 + 1, r0 - d)
// gives q and r. Every value here stays below 2^16; 2r0 < 4d <= 1028 fits a
// signed 16-bit compare.
// Odd d, the shorter form. No n / d is a tie (2n = (2m + 1) d would make an
// even number odd), so rhe(n / d) = floor(n / d + 1/2) = floor(a / d) with the
// integer a = n + (d - 1) / 2 (a + 1/2 never reaches the next multiple of d).
// With M = ceil(2^(16+s) / d) < 2^16 and e = M d - 2^(16+s) (0 <= e < d):
// a M / 2^(16+s) = a / d + a e / (d 2^(16+s)), and when e * aMax < 2^(16+s)
// (aMax = 255 d + (d - 1) / 2 < 2^16, both checked when the plan is made) the
// added term is below 1/d, while a / d lies at least 1/d below the next integer:
// floor(a M / 2^(16+s)) = floor(a / d). The high half of the 16 x 16-bit
// product shifted right by s is exactly that floor. Where no s in 0..15
// qualifies, the division with a correction step above runs instead.

#ifdef SNAPLORE_NARROW_SSE2

// The 16-bit fields of a source colour; the top byte is dropped.
inline std::uint64_t Spread16(Colour c) {
  return (c & 0xFFu) | (static_cast<std::uint64_t>(c & 0xFF00u) << 8) |
         (static_cast<std::uint64_t>(c & 0xFF0000u) << 16);
}

// The constants of one rounding, broadcast to every lane.
struct NarrowRounding {
  std::uint16_t d, dLess1, magic, bias, mul;
  int shift;
};

inline __m128i RoundedQuotient(__m128i n, const NarrowRounding& k) {
  const __m128i d = _mm_set1_epi16(static_cast<short>(k.d));
  const __m128i one = _mm_set1_epi16(1);
  __m128i q = _mm_mulhi_epu16(n, _mm_set1_epi16(static_cast<short>(k.magic)));
  __m128i r = _mm_sub_epi16(n, _mm_mullo_epi16(q, d));
  const __m128i big = _mm_cmpgt_epi16(r, _mm_set1_epi16(static_cast<short>(k.dLess1)));
  q = _mm_sub_epi16(q, big);
  r = _mm_sub_epi16(r, _mm_and_si128(big, d));
  const __m128i twice = _mm_add_epi16(r, r);
  const __m128i odd = _mm_cmpeq_epi16(_mm_and_si128(q, one), one);
  const __m128i up = _mm_or_si128(_mm_cmpgt_epi16(twice, d), _mm_and_si128(_mm_cmpeq_epi16(twice, d), odd));
  return _mm_sub_epi16(q, up);
}

// n already holds the bias (the accumulators start from it).
inline __m128i ShiftedQuotient(__m128i biased, const NarrowRounding& k) {
  return _mm_srl_epi16(_mm_mulhi_epu16(biased, _mm_set1_epi16(static_cast<short>(k.mul))),
                       _mm_cvtsi32_si128(k.shift));
}

// One target row, 4 pixels a step, from the horizontal sums h[0..R) (rows padded
// with zeros to a multiple of 8 pixels) and the vertical weights v. R = 0: rn.
template <int R, bool Shift>
void VerticalRowNarrow(const std::uint64_t* const* h, const std::uint16_t* v, int rn, const NarrowRounding& k,
                       Colour* line, int tw) {
  const int rows = R > 0 ? R : rn;
  const __m128i start = _mm_set1_epi16(static_cast<short>(Shift ? k.bias : 0));
  for (int x = 0; x < tw; x += 4) {
    __m128i n0 = start, n1 = start;
    for (int r = 0; r < rows; ++r) {
      const __m128i wr = _mm_set1_epi16(static_cast<short>(v[r]));
      const __m128i* p = reinterpret_cast<const __m128i*>(h[r] + x);
      n0 = _mm_add_epi16(n0, _mm_mullo_epi16(_mm_loadu_si128(p), wr));
      n1 = _mm_add_epi16(n1, _mm_mullo_epi16(_mm_loadu_si128(p + 1), wr));
    }
    const __m128i packed = Shift ? _mm_packus_epi16(ShiftedQuotient(n0, k), ShiftedQuotient(n1, k))
                                 : _mm_packus_epi16(RoundedQuotient(n0, k), RoundedQuotient(n1, k));
    if (x + 4 <= tw) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), packed);
    } else {
      alignas(16) Colour tail[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(tail), packed);
      std::copy(tail, tail + (tw - x), line + x);
    }
  }
}

using NarrowRowFunction = void (*)(const std::uint64_t* const*, const std::uint16_t*, int, const NarrowRounding&,
                                   Colour*, int);

// Horizontal sums of one source row when no target column has more than two
// taps: each column reads the two adjacent colours from start2[x] (one 64-bit
// load) and weighs them lane by lane; one tap has weight 0 where a column has one.
void HorizontalRowNarrow2(const Colour* in, std::uint64_t* out, const int* start, const std::uint16_t* w, int tw) {
  const __m128i low3 = _mm_set1_epi32(0x00FFFFFF);
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 2 <= tw; x += 2) {
    const __m128i ca = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + start[x]));
    const __m128i cb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + start[x + 1]));
    const __m128i c = _mm_and_si128(_mm_unpacklo_epi64(ca, cb), low3);
    const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * x)));
    const __m128i b = _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * x + 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)));
  }
  for (; x < tw; ++x) {
    const std::uint16_t* wx = w + 8 * x;
    out[x] = wx[0] * Spread16(in[start[x]]) + wx[4] * Spread16(in[start[x] + 1]);
  }
}

#ifdef SNAPLORE_NARROW_AVX2
// The vertical steps on 256-bit registers, 8 pixels a step, for processors that
// have them.
template <int R, bool Shift>
__attribute__((target("avx2"))) void VerticalRowNarrow256(const std::uint64_t* const* h, const std::uint16_t* v,
                                                          int rn, const NarrowRounding& k, Colour* line, int tw) {
  const int rows = R > 0 ? R : rn;
  const __m256i d = _mm256_set1_epi16(static_cast<short>(k.d));
  const __m256i dLess1 = _mm256_set1_epi16(static_cast<short>(k.dLess1));
  const __m256i magic = _mm256_set1_epi16(static_cast<short>(k.magic));
  const __m256i mul = _mm256_set1_epi16(static_cast<short>(k.mul));
  const __m128i shift = _mm_cvtsi32_si128(k.shift);
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i start = _mm256_set1_epi16(static_cast<short>(Shift ? k.bias : 0));
  auto quotient = [&](__m256i n) __attribute__((target("avx2"))) {
    if constexpr (Shift) {
      return _mm256_srl_epi16(_mm256_mulhi_epu16(n, mul), shift);
    } else {
      __m256i q = _mm256_mulhi_epu16(n, magic);
      __m256i r = _mm256_sub_epi16(n, _mm256_mullo_epi16(q, d));
      const __m256i big = _mm256_cmpgt_epi16(r, dLess1);
      q = _mm256_sub_epi16(q, big);
      r = _mm256_sub_epi16(r, _mm256_and_si256(big, d));
      const __m256i twice = _mm256_add_epi16(r, r);
      const __m256i odd = _mm256_cmpeq_epi16(_mm256_and_si256(q, one), one);
      const __m256i up =
          _mm256_or_si256(_mm256_cmpgt_epi16(twice, d), _mm256_and_si256(_mm256_cmpeq_epi16(twice, d), odd));
      return _mm256_sub_epi16(q, up);
    }
  };
  int x = 0;
  for (; x + 8 <= tw; x += 8) {
    __m256i n0 = start, n1 = start;
    for (int r = 0; r < rows; ++r) {
      const __m256i wr = _mm256_set1_epi16(static_cast<short>(v[r]));
      const __m256i* p = reinterpret_cast<const __m256i*>(h[r] + x);
      n0 = _mm256_add_epi16(n0, _mm256_mullo_epi16(_mm256_loadu_si256(p), wr));
      n1 = _mm256_add_epi16(n1, _mm256_mullo_epi16(_mm256_loadu_si256(p + 1), wr));
    }
    // packus works within 128-bit halves (pixels 0-1 4-5 | 2-3 6-7); the
    // permutation puts the pixels back in order.
    const __m256i packed = _mm256_packus_epi16(quotient(n0), quotient(n1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  if (x < tw) {
    const std::uint64_t* rest[64];
    for (int r = 0; r < rows; ++r) rest[r] = h[r] + x;
    VerticalRowNarrow<0, Shift>(rest, v, rows, k, line + x, tw - x);
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

template <bool Shift>
NarrowRowFunction PickVerticalNarrow(int rn, bool wide) {
#ifdef SNAPLORE_NARROW_AVX2
  if (wide && HasAvx2() && rn <= 64) {
    switch (rn) {
      case 1: return VerticalRowNarrow256<1, Shift>;
      case 2: return VerticalRowNarrow256<2, Shift>;
      case 3: return VerticalRowNarrow256<3, Shift>;
      default: return VerticalRowNarrow256<0, Shift>;
    }
  }
#endif
  switch (rn) {
    case 1: return VerticalRowNarrow<1, Shift>;
    case 2: return VerticalRowNarrow<2, Shift>;
    case 3: return VerticalRowNarrow<3, Shift>;
    default: return VerticalRowNarrow<0, Shift>;
  }
}

void ResizeNarrow(const Picture& src, Picture& dst, const FastPlan& p, int threads, bool wide) {
  const int tw = dst.width;
  const std::size_t stride = (static_cast<std::size_t>(tw) + 7) & ~std::size_t{7};  // zeros behind each row
  const std::size_t sw = static_cast<std::size_t>(src.width);
  const RowFunction horizontal = PickHorizontal(p.ax.maxTaps);
  const bool twoTaps = !p.start2.empty();
  NarrowRounding k;
  k.d = static_cast<std::uint16_t>(p.d);
  k.dLess1 = static_cast<std::uint16_t>(p.d - 1);
  k.magic = p.magic;
  k.bias = p.bias;
  k.mul = p.mul;
  k.shift = p.shift;
  ForRowRanges(dst.height, threads, [&](int yFirst, int yLast) {
    const int ring = p.ay.maxTaps;
    std::vector<std::uint64_t> rows(static_cast<std::size_t>(ring) * stride, 0);
    std::vector<std::uint64_t> spread(twoTaps ? 0 : sw + static_cast<std::size_t>(p.ax.maxTaps), 0);
    std::vector<const std::uint64_t*> h(static_cast<std::size_t>(ring));
    std::vector<std::uint16_t> v(static_cast<std::size_t>(ring));
    std::int64_t have = -1;  // highest source row in the ring
    for (int y = yFirst; y < yLast; ++y) {
      const int rf = p.ay.first[static_cast<std::size_t>(y)];
      const int rn = p.ay.count[static_cast<std::size_t>(y)];
      const int jFirst = p.ay.index[static_cast<std::size_t>(rf)];
      const int jLast = p.ay.index[static_cast<std::size_t>(rf + rn - 1)];
      for (std::int64_t j = std::max<std::int64_t>(have + 1, jFirst); j <= jLast; ++j) {
        const Colour* in = src.pixels.data() + static_cast<std::size_t>(j) * sw;
        std::uint64_t* row = rows.data() + static_cast<std::size_t>(j % ring) * stride;
        if (twoTaps) {
          HorizontalRowNarrow2(in, row, p.start2.data(), p.weight2.data(), tw);
          continue;
        }
        std::uint64_t* to = spread.data();
        const __m128i low3 = _mm_set1_epi32(0x00FFFFFF);
        const __m128i zero = _mm_setzero_si128();
        std::size_t i = 0;
        for (; i + 4 <= sw; i += 4) {
          const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), low3);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(c, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 2), _mm_unpackhi_epi8(c, zero));
        }
        for (; i < sw; ++i) to[i] = Spread16(in[i]);
        horizontal(spread.data(), row, p.ax, tw);
      }
      have = std::max<std::int64_t>(have, jLast);
      for (int r = 0; r < rn; ++r) {
        h[static_cast<std::size_t>(r)] =
            rows.data() + static_cast<std::size_t>(p.ay.index[static_cast<std::size_t>(rf + r)] % ring) * stride;
        v[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(p.ay.weight[static_cast<std::size_t>(rf + r)]);
      }
      const NarrowRowFunction vertical = p.byShift ? PickVerticalNarrow<true>(rn, wide) : PickVerticalNarrow<false>(rn, wide);
      vertical(h.data(), v.data(), rn, k, dst.pixels.data() + static_cast<std::size_t>(y) * tw, tw);
    }
  });
}

#endif  // SNAPLORE_NARROW_SSE2

}  // namespace

Picture BitmapToPicture(int width, int height, std::vector<Colour> pixels) {
  Picture p;
  if (!SizeWithinLimits(width, height) || pixels.size() != static_cast<std::size_t>(width) * height) return p;
  p.width = width;
  p.height = height;
  p.pixels = std::move(pixels);
  return p;
}

bool ResizeUsesFastPath(int sourceWidth, int sourceHeight, int width, int height) {
  if (!SizeWithinLimits(sourceWidth, sourceHeight) || !SizeWithinLimits(width, height)) return false;
  FastPlan plan;
  return MakeFastPlan(sourceWidth, sourceHeight, width, height, plan);
}

ResizePath ResizePathFor(int sourceWidth, int sourceHeight, int width, int height) {
  if (!SizeWithinLimits(sourceWidth, sourceHeight) || !SizeWithinLimits(width, height)) return ResizePath::Exact;
  FastPlan plan;
  if (!MakeFastPlan(sourceWidth, sourceHeight, width, height, plan)) return ResizePath::Exact;
  if (!plan.narrow) return ResizePath::Fast;
  return plan.byShift ? ResizePath::NarrowShift : ResizePath::NarrowDivide;
}

Status ResizePicture(const Picture& source, int width, int height, Picture& result,
                     const ResizeOptions& options) {
  if (width < 1 || height < 1) {
    return Status::Fail("Cannot resize a picture to " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels: both sides must be at least 1.");
  }
  if (!SizeWithinLimits(width, height)) {
    return Status::Fail("Cannot resize a picture to " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels: that is more than " +
                        std::to_string(kMaxPictureSide) + " pixels a side or " +
                        std::to_string(kMaxPicturePixels) + " pixels in all.");
  }
  if (!SizeWithinLimits(source.width, source.height) ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
    return Status::Fail("Cannot resize a picture of " + std::to_string(source.width) + " x " +
                        std::to_string(source.height) + " pixels with " +
                        std::to_string(source.pixels.size()) + " colour values: it is not a valid picture.");
  }
  // Every target pixel is written, so a result that already holds as many
  // colour values (a caller resampling again and again) lends its storage.
  const std::size_t count = static_cast<std::size_t>(width) * height;
  Picture out;
  out.width = width;
  out.height = height;
  if (&result != &source && result.pixels.size() == count) {
    out.pixels.swap(result.pixels);
  } else {
    out.pixels.resize(count);
  }
  const int threads = ThreadCount(options, height);
  FastPlan plan;
  if (!options.exactPathOnly && MakeFastPlan(source.width, source.height, width, height, plan)) {
#ifdef SNAPLORE_NARROW_SSE2
    if (plan.narrow) {
      ResizeNarrow(source, out, plan, threads, options.wideVectors);
    } else {
      ResizeFast(source, out, plan, threads);
    }
#else
    (void)options.wideVectors;
    ResizeFast(source, out, plan, threads);
#endif
  } else {
    ResizeExact(source, out, threads);
  }
  result = BitmapToPicture(width, height, std::move(out.pixels));
  return Status::Ok();
}

}  // namespace snaplore::pictures
