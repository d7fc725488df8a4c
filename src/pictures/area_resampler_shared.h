#pragma once
// What the parts of the resampler share: size checks, the rounding of the
// definition, the row split over threads, the integer fast path's plan, and the
// ring of horizontal sums that both integer paths run their rows through.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "pictures/area_resampler.h"
#include "pictures/picture.h"
#include "pictures/worker_pool.h"

#if defined(__SSE2__) || defined(_M_X64)
#define SNAPLORE_NARROW_SSE2 1
#endif
#if defined(SNAPLORE_NARROW_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SNAPLORE_NARROW_AVX2 1
#endif

namespace snaplore::pictures::resampler {

inline bool SizeWithinLimits(int w, int h) {
  return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
         static_cast<std::int64_t>(w) * h <= kMaxPicturePixels;
}

// Round half to even, then limit to 255. q is a quotient of non-negative values.
unsigned RoundAndLimit(double q);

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

// The exact floating-point path (area_resampler_exact.cpp).
void ResizeExact(const Picture& src, Picture& dst, int threads);

// An axis whose scale is a dyadic fraction, in integer units of 2^-k
// (area_resampler_fast.cpp explains when that holds).
struct DyadicAxis {
  bool ok = false;
  std::uint64_t S = 0;  // footprint length in units of 2^-k
  std::vector<int> first, count, index;
  std::vector<std::uint32_t> weight;  // coverage * 2^k
  int maxTaps = 0;
  std::vector<int> paddedIndex;  // maxTaps per target index
  std::vector<std::uint32_t> paddedWeight;
};

DyadicAxis BuildDyadicAxis(int source, int target);

constexpr int kField = 21;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kField) - 1;
constexpr std::uint64_t kFieldLimit = std::uint64_t{1} << kField;

struct FastPlan {
  DyadicAxis ax, ay;
  bool packedVertical = false;
  std::uint64_t d = 0;              // Sx * Sy
  std::vector<std::uint64_t> t;     // thresholds t_0..t_255, t_256 = max
  double inverse = 0.0;             // 1 / d, for a first guess only
  std::vector<std::uint8_t> table;  // f(n) for every n, when 255 d < 2^21
  bool narrow = false;              // 255 d < 2^16: 16-bit lanes, see area_resampler_x86.cpp
  std::uint16_t magic = 0;          // min(2^16 - 1, floor(2^16 / d)), narrow only
  // Narrow, d odd: rhe(n / d) = floor((n + bias) * mul / 2^(16 + shift)).
  bool byShift = false;
  std::uint16_t bias = 0, mul = 0;
  int shift = 0;
  // Narrow, two taps across: the first of two adjacent source columns read for
  // each target column, and the lane weights of both (4 + 4 per column).
  std::vector<int> start2;
  std::vector<std::uint16_t> weight2;
  // The same taps by groups of four columns, for byte-pair products in 256-bit
  // steps, where every weight fits a signed byte (Sx <= 127): the number of
  // groups whose colours lie within four from start2 of the group's first and
  // third column; per group, the byte shuffle that pairs each column's first
  // and second colour channel by channel (r, g, b, then a zero pair), and the
  // two weights of each pair.
  int groups2 = 0;
  std::vector<std::uint8_t> groupShuffle2, groupWeight2;
  // Sums across from byte pairs in 256-bit steps (narrow with three taps or
  // more, or across16), where every weight is a signed byte (Sx <= 127) and no
  // column has more than 12 taps: byteQuads groups of four taps per column; the
  // first source column of each target column; per pair of target columns
  // (2i, 2i + 1) and group q, 32 bytes: the two columns' weights as byte pairs
  // (r, g, b, then a zero pair, for taps 4q and 4q + 1, then for 4q + 2 and
  // 4q + 3; zero past a column's taps); and how many target columns from the
  // first, a multiple of four, read all their colours inside the row.
  int byteQuads = 0, byteColumns = 0;
  std::vector<int> byteStart;
  std::vector<std::uint8_t> byteWeight;
  // Where every group repeats the shuffle and weights of the group groupPeriod2
  // (1 or 2) before it, with its colours groupStep2 further on: 0 otherwise.
  int groupPeriod2 = 0, groupStep2 = 0;
  // Sums across in 16-bit lanes and down in 32-bit lanes (ResizeAcross16,
  // area_resampler_x86.cpp): every sum across below 2^15, every weight down below
  // 2^15, 255 d < 2^21. pairTaps: the taps across rounded up to
  // even; pairWeight: pairTaps weights per target column, each in four 16-bit
  // lanes (zero for the padding taps).
  bool across16 = false;
  int pairTaps = 0;
  std::vector<std::uint64_t> pairWeight;
};

// Whether the integer fast path is exact for these sizes; fills its plan.
bool MakeFastPlan(int sw, int sh, int tw, int th, FastPlan& plan);

// Horizontal sums of one source row, its colours spread into 64-bit words
// (`spread`, with maxTaps zeros behind the row), for every target column.
using RowFunction = void (*)(const std::uint64_t*, std::uint64_t*, const DyadicAxis&, int);
RowFunction PickHorizontal(int taps);

struct RingStorage;

// The integer fast path in 21-bit fields (area_resampler_fast.cpp).
void ResizeFast(const Picture& src, Picture& dst, const FastPlan& p, int threads,
                RingStorage& kept);

#ifdef SNAPLORE_NARROW_SSE2
// The fast path in 16-bit lanes (area_resampler_x86.cpp).
void ResizeNarrow(const Picture& src, Picture& dst, const FastPlan& p, int threads, bool wide,
                  RingStorage& kept);
// The fast path with sums across in 16-bit lanes and down in 32-bit lanes
// (area_resampler_x86.cpp), where plan.across16.
void ResizeAcross16(const Picture& src, Picture& dst, const FastPlan& p, int threads, bool wide,
                    RingStorage& kept);
#endif

// The storage of ForEachRingRow's workers, kept between calls: one block per
// worker, and the row pointers and weights of each worker's target row.
struct RingStorage {
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks;
  std::size_t words = 0;  // of every block
  std::vector<const std::uint64_t*> sums;
  std::tuple<std::vector<std::uint16_t>, std::vector<std::uint32_t>, std::vector<std::uint64_t>>
      weights;

  // Blocks of at least `words` words for `count` workers, and ring entries of
  // row pointers and weights for each; what they held is left as it was.
  template <typename Weight>
  Weight* Reserve(std::size_t count, std::size_t wordsEach, std::size_t ring) {
    if (wordsEach > words) {
      blocks.clear();
      words = wordsEach;
    }
    while (blocks.size() < count) blocks.emplace_back(new std::uint64_t[words]);
    if (sums.size() < count * ring) sums.resize(count * ring);
    std::vector<Weight>& w = std::get<std::vector<Weight>>(weights);
    if (w.size() < count * ring) w.resize(count * ring);
    return w.data();
  }
};

}  // namespace snaplore::pictures::resampler

namespace snaplore::pictures {

struct ResizeWorkspace::Kept {
  resampler::RingStorage ring;
  // The plans of the last two sizes (a conversion alternates a texture and a
  // book art from screenshots of one size); fast: whether the fast path applies.
  struct Plan {
    int sw = 0, sh = 0, tw = 0, th = 0;
    bool made = false, fast = false;
    resampler::FastPlan plan;
  };
  Plan plans[2];
  int older = 0;

  // The kept plan for these sizes, made first where it is not kept; null where
  // the fast path does not apply.
  const resampler::FastPlan* PlanFor(int sw, int sh, int tw, int th) {
    for (Plan& p : plans) {
      if (p.made && p.sw == sw && p.sh == sh && p.tw == tw && p.th == th)
        return p.fast ? &p.plan : nullptr;
    }
    Plan& p = plans[older];
    older = 1 - older;
    p = Plan{sw, sh, tw, th, true, false, {}};
    p.fast = resampler::MakeFastPlan(sw, sh, tw, th, p.plan);
    return p.fast ? &p.plan : nullptr;
  }
};

}  // namespace snaplore::pictures

namespace snaplore::pictures::resampler {

// The ring of rows. Target rows are split into parts over the threads (four per
// thread, 16 rows at least; a thread without work takes half of another part's
// rows not yet started, 4 at least); each part borrows a worker made with
// makePart(scratch) and runs its target rows in order. scratch: scratchWords
// words of the worker's own, zero when the worker is made.
// A target row y needs the horizontal sums of its source rows ay.index[first ..
// first + count): the worker makes them with part.SourceRow(j, row) (row: stride
// words, zero behind the target width) and the target row from them with
// part.TargetRow(y, h, v, rn) (h: the rn rows' sums, v: their weights). Source
// rows only move forward from one target row to the next and no target row
// needs more than ay.maxTaps of them, so every source row's sums are made once
// per part and kept in a ring of ay.maxTaps rows.
template <typename Weight, typename MakePart>
void ForEachRingRow(const DyadicAxis& ay, int targetRows, int threads, std::size_t stride,
                    std::size_t scratchWords, RingStorage& kept, const MakePart& makePart) {
  // At most one worker per thread: each part borrows a free one, made by the
  // first part that finds its place empty, on that part's thread. The storage
  // of every worker comes from `kept`, allocated here before the threads start
  // where it is short: threads that allocate at once queue for the heap (under
  // Wine, for longer than the rows take). Each worker zeroes its own block.
  // Nothing of a part's work carries over: the ring's rows are made afresh
  // from the part's first target row, and the zeros behind the target width
  // are never written.
  using Part = decltype(makePart(static_cast<std::uint64_t*>(nullptr)));
  struct Worker {
    Part part;
    std::uint64_t* rows;
    const std::uint64_t** h;
    Weight* v;
  };
  const std::size_t ring = static_cast<std::size_t>(ay.maxTaps);
  const std::size_t words = ring * stride + scratchWords;
  const std::size_t count = static_cast<std::size_t>(std::max(1, threads));
  Weight* const weights = kept.Reserve<Weight>(count, words, ring);
  const auto makeWorker = [&](std::uint64_t* own, const std::uint64_t** h, Weight* v) {
    std::fill(own, own + words, std::uint64_t{0});
    return Worker{makePart(own + ring * stride), own, h, v};
  };
  std::vector<std::optional<Worker>> workers(count);
  std::vector<std::atomic<bool>> busy(count);
  ForEachSharedRowRange(
      targetRows, threads,
      [&](RowClaim& claim) {
        std::size_t at = count;
        for (std::size_t i = 0; i < count && at == count; ++i) {
          if (!busy[i].exchange(true, std::memory_order_acquire)) at = i;
        }
        // Only if more parts run at once than threads: storage of its own.
        std::unique_ptr<std::uint64_t[]> spare;
        std::vector<const std::uint64_t*> spareSums;
        std::vector<Weight> spareWeights;
        std::optional<Worker> own;
        if (at == count) {
          spare.reset(new std::uint64_t[words]);
          spareSums.resize(ring);
          spareWeights.resize(ring);
          own.emplace(makeWorker(spare.get(), spareSums.data(), spareWeights.data()));
        } else if (!workers[at]) {
          workers[at].emplace(
              makeWorker(kept.blocks[at].get(), kept.sums.data() + at * ring, weights + at * ring));
        }
        Worker& w = at == count ? *own : *workers[at];
        std::int64_t have = -1;  // highest source row in the ring
        for (int y = 0; claim.Next(y);) {
          const int rf = ay.first[static_cast<std::size_t>(y)];
          const int rn = ay.count[static_cast<std::size_t>(y)];
          const int jFirst = ay.index[static_cast<std::size_t>(rf)];
          const int jLast = ay.index[static_cast<std::size_t>(rf + rn - 1)];
          for (std::int64_t j = std::max<std::int64_t>(have + 1, jFirst); j <= jLast; ++j) {
            w.part.SourceRow(static_cast<int>(j),
                             w.rows + static_cast<std::size_t>(j) % ring * stride);
          }
          have = std::max<std::int64_t>(have, jLast);
          for (int r = 0; r < rn; ++r) {
            const std::size_t tap = static_cast<std::size_t>(rf) + static_cast<std::size_t>(r);
            w.h[r] = w.rows + static_cast<std::size_t>(ay.index[tap]) % ring * stride;
            w.v[r] = static_cast<Weight>(ay.weight[tap]);
          }
          w.part.TargetRow(y, w.h, w.v, rn);
        }
        if (at != count) busy[at].store(false, std::memory_order_release);
      },
      4, 16, 4);
}

}  // namespace snaplore::pictures::resampler
