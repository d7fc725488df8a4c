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
#include "pictures/thread_priority.h"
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
void ResizeExact(const PictureRows& src, Picture& dst, int threads);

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
  // byteColumns24: the same for rows of 24-bit pixels read from a file's bytes.
  int byteQuads = 0, byteColumns = 0, byteColumns24 = 0;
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

// One source row as the kernels read it: its colour values, made from a 24-bit
// row's bytes into the worker's own row on first use, and the 24-bit bytes
// themselves where the source has them (kernels that read those need no
// colour values).
class SourceRow {
 public:
  SourceRow(const PictureRows& rows, int y, Colour* scratch)
      : bytes_(rows.Row(y)),
        width_(rows.width),
        bgr_(rows.layout == PictureRows::Layout::Bgr24),
        scratch_(scratch) {}

  const unsigned char* Bgr() const { return bgr_ ? bytes_ : nullptr; }
  const Colour* Colours() const {
    if (!bgr_) return reinterpret_cast<const Colour*>(bytes_);
    if (!made_) {
      BgrToColours(bytes_, width_, scratch_);
      made_ = true;
    }
    return scratch_;
  }
  int Width() const { return width_; }

 private:
  const unsigned char* bytes_;
  int width_;
  bool bgr_;
  Colour* scratch_;
  mutable bool made_ = false;
};

struct RingStorage;

// One ring pass: the source, the target and its plan, and, where the half of
// the target is made in the same pass, that half (half->width and height the
// target's halves) and its plan, of the same kind as the target's.
struct RingJob {
  const PictureRows& src;
  Picture& dst;
  const FastPlan& p;
  Picture* half;
  const FastPlan* halfPlan;
  int threads;
  bool wide;  // 256-bit steps where the processor has them
  RingStorage& kept;
};

// The integer fast path in 21-bit fields (area_resampler_fast.cpp).
void ResizeFast(const RingJob& job);

#ifdef SNAPLORE_NARROW_SSE2
// The fast path in 16-bit lanes (area_resampler_x86.cpp), where plan.narrow.
void ResizeNarrow(const RingJob& job);
// The fast path with sums across in 16-bit lanes and down in 32-bit lanes
// (area_resampler_x86.cpp), where plan.across16.
void ResizeAcross16(const RingJob& job);
#endif

// How the half's sums across of a source row come from the target's own (see
// ForEachRingRow): the half's footprint across is the union of two of the
// target's, so its sum is the sum of theirs scaled to its units, exactly: halved
// where the target's units are fractions of a pixel (the half's are then twice
// as large and its S the same), taken as it is where they are whole pixels (the
// half's S twice the target's). None: the plans are not those of a target and
// its half.
enum class HalfSums { None, Sum, Halve };
HalfSums HalfSumsOf(const FastPlan& target, const FastPlan& half);

// The storage of ForEachRingRow's workers, kept between calls: one block per
// worker, and the row pointers of each worker's target rows.
struct RingStorage {
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks;
  std::size_t words = 0;  // of every block
  std::vector<const std::uint64_t*> sums;

  // Blocks of at least `words` words for `count` workers, and `pointers` row
  // pointers for each; what they held is left as it was.
  void Reserve(std::size_t count, std::size_t wordsEach, std::size_t pointers) {
    if (wordsEach > words) {
      blocks.clear();
      words = wordsEach;
    }
    while (blocks.size() < count) blocks.emplace_back(new std::uint64_t[words]);
    if (sums.size() < count * pointers) sums.resize(count * pointers);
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
    for (int i = 0; i < 2; ++i) {
      Plan& p = plans[i];
      if (p.made && p.sw == sw && p.sh == sh && p.tw == tw && p.th == th) {
        older = 1 - i;  // a plan asked for next does not take this one's place
        return p.fast ? &p.plan : nullptr;
      }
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

// A target of a ring pass: its axis down, its rows, and the words of its sums
// across of one source row (zeros behind the target width).
struct RingTarget {
  const DyadicAxis* ay;
  int rows;
  std::size_t stride;
};

// The ring of rows, for one target, or for a target and its half (count 2:
// the half's rows are half the target's, and its footprints down are the
// unions of two of the target's). The work goes in units: a target row, or a
// row of the half with the two target rows inside its footprint. Units are
// split into parts over the threads (four per thread, 16 units at least; a
// thread without work takes half of another part's units not yet started, 4 at
// least); each part borrows a worker made with makePart(scratch) and runs its
// units in order. scratch: scratchWords words of the worker's own, zero when
// the worker is made.
// A unit needs the sums across of its source rows (the outer axis's taps: the
// half's, or the one target's): the worker makes them, for every target, with
// part.SourceRow(in, slot) (in: the source row; slot: the targets' strides
// words in turn, zero behind each target's width), and each target row from
// them with part.TargetRow(t, y, h, v, rn) (t: the target; h: its rn rows'
// sums; v: their weights). Source rows only move forward from one unit to the
// next and no unit needs more than the outer axis's maxTaps of them (a target
// row's lie inside its unit's), so every source row's sums are made once per
// part and kept in a ring of that many slots: each source row is read once for
// every target.
inline constexpr int kUnitsBetweenYields = 8;

template <typename MakePart>
void ForEachRingRow(const PictureRows& src, const RingTarget* targets, int count, int threads,
                    std::size_t scratchWords, RingStorage& kept, const MakePart& makePart) {
  // At most one worker per thread: each part borrows a free one, made by the
  // first part that finds its place empty, on that part's thread. The storage
  // of every worker comes from `kept`, allocated here before the threads start
  // where it is short: threads that allocate at once queue for the heap (under
  // Wine, for longer than the rows take). Each worker zeroes its own block.
  // Nothing of a part's work carries over: the ring's rows are made afresh
  // from the part's first unit, and the zeros behind the target widths are
  // never written.
  using Part = decltype(makePart(static_cast<std::uint64_t*>(nullptr)));
  struct Worker {
    Part part;
    std::uint64_t* rows;
    Colour* colours;  // a row's colour values, made from 24-bit bytes
    const std::uint64_t** h[2];
  };
  const RingTarget& outer = targets[count - 1];
  const std::size_t ring = static_cast<std::size_t>(outer.ay->maxTaps);
  std::size_t slot = 0, pointers = 0;
  for (int t = 0; t < count; ++t) {
    slot += targets[t].stride;
    pointers += static_cast<std::size_t>(targets[t].ay->maxTaps);
  }
  const std::size_t colourWords =
      src.layout == PictureRows::Layout::Bgr24 ? (static_cast<std::size_t>(src.width) + 1) / 2 : 0;
  const std::size_t words = ring * slot + colourWords + scratchWords;
  const std::size_t workers = static_cast<std::size_t>(std::max(1, threads));
  kept.Reserve(workers, words, pointers);
  const auto makeWorker = [&](std::uint64_t* own, const std::uint64_t** h) {
    std::fill(own, own + words, std::uint64_t{0});
    Worker w{makePart(own + ring * slot + colourWords),
             own,
             reinterpret_cast<Colour*>(own + ring * slot),
             {h, nullptr}};
    if (count == 2) w.h[1] = h + targets[0].ay->maxTaps;
    return w;
  };
  std::vector<std::optional<Worker>> made(workers);
  std::vector<std::atomic<bool>> busy(workers);
  const int units = outer.rows;
  ForEachSharedRowRange(
      units, threads,
      [&](RowClaim& claim) {
        std::size_t at = workers;
        for (std::size_t i = 0; i < workers && at == workers; ++i) {
          if (!busy[i].exchange(true, std::memory_order_acquire)) at = i;
        }
        // Only if more parts run at once than threads: storage of its own.
        std::unique_ptr<std::uint64_t[]> spare;
        std::vector<const std::uint64_t*> spareSums;
        std::optional<Worker> own;
        if (at == workers) {
          spare.reset(new std::uint64_t[words]);
          spareSums.resize(pointers);
          own.emplace(makeWorker(spare.get(), spareSums.data()));
        } else if (!made[at]) {
          made[at].emplace(makeWorker(kept.blocks[at].get(), kept.sums.data() + at * pointers));
        }
        Worker& w = at == workers ? *own : *made[at];
        const auto slotOf = [&](int j) {
          return w.rows + static_cast<std::size_t>(j) % ring * slot;
        };
        const auto targetRow = [&](int t, int y) {
          const DyadicAxis& ay = *targets[t].ay;
          const int rf = ay.first[static_cast<std::size_t>(y)];
          const int rn = ay.count[static_cast<std::size_t>(y)];
          const std::size_t offset = t == 0 ? 0 : targets[0].stride;
          for (int r = 0; r < rn; ++r)
            w.h[t][r] = slotOf(ay.index[static_cast<std::size_t>(rf + r)]) + offset;
          w.part.TargetRow(t, y, w.h[t], ay.weight.data() + rf, rn);
        };
        std::int64_t have = -1;  // highest source row in the ring
        for (int u = 0; claim.Next(u);) {
          const DyadicAxis& ay = *outer.ay;
          const int rf = ay.first[static_cast<std::size_t>(u)];
          const int rn = ay.count[static_cast<std::size_t>(u)];
          const int jFirst = ay.index[static_cast<std::size_t>(rf)];
          const int jLast = ay.index[static_cast<std::size_t>(rf + rn - 1)];
          for (std::int64_t j = std::max<std::int64_t>(have + 1, jFirst); j <= jLast; ++j) {
            const SourceRow in(src, static_cast<int>(j), w.colours);
            w.part.SourceRow(in, slotOf(static_cast<int>(j)));
          }
          have = std::max<std::int64_t>(have, jLast);
          if (count == 1) {
            targetRow(0, u);
          } else {
            for (int y = 2 * u; y < std::min(2 * u + 2, targets[0].rows); ++y) targetRow(0, y);
            targetRow(1, u);
          }
          // Some tens of microseconds of work between two looks for a game's
          // thread waiting for the processor, where this thread converts
          // beside one.
          if (u % kUnitsBetweenYields == kUnitsBetweenYields - 1) GiveWayInBackground();
        }
        if (at != workers) busy[at].store(false, std::memory_order_release);
      },
      4, 16, 4);
}

// A ring pass of one kernel, for the target and, where the job has it, its
// half. Kernel: made as Kernel(plan, picture, scratch, wide) for each target;
// Kernel::Stride(width) and Kernel::ScratchWords(plan, sourceWidth, width) give
// the words it needs; kernel.Sums(in, row) makes a source row's sums across,
// kernel.TargetRow(y, h, v, rn) a target row, and Kernel::HalfFrom(sums, half,
// width, how) the half's sums across from the target's (HalfSums), width the
// half's.
template <typename Kernel>
void RunRing(const RingJob& job) {
  const int sw = job.src.width;
  const HalfSums derive = job.half != nullptr ? HalfSumsOf(job.p, *job.halfPlan) : HalfSums::None;
  RingTarget targets[2] = {{&job.p.ay, job.dst.height, Kernel::Stride(job.dst.width)}, {}};
  std::size_t own = Kernel::ScratchWords(job.p, sw, job.dst.width), halfOwn = 0;
  if (job.half != nullptr) {
    targets[1] = {&job.halfPlan->ay, job.half->height, Kernel::Stride(job.half->width)};
    halfOwn = Kernel::ScratchWords(*job.halfPlan, sw, job.half->width);
  }
  struct Part {
    Kernel target;
    std::optional<Kernel> half;
    HalfSums derive;     // how the half's sums come from the target's, if they do
    std::size_t offset;  // of the half's sums in a slot
    int halfWidth;

    void SourceRow(const resampler::SourceRow& in, std::uint64_t* slot) {
      target.Sums(in, slot);
      if (!half) return;
      if (derive != HalfSums::None) {
        Kernel::HalfFrom(slot, slot + offset, halfWidth, derive);
      } else {
        half->Sums(in, slot + offset);
      }
    }
    void TargetRow(int t, int y, const std::uint64_t* const* h, const std::uint32_t* v, int rn) {
      (t == 0 ? target : *half).TargetRow(y, h, v, rn);
    }
  };
  ForEachRingRow(job.src, targets, job.half != nullptr ? 2 : 1, job.threads, own + halfOwn,
                 job.kept, [&](std::uint64_t* scratch) {
                   Part part{Kernel(job.p, job.dst, scratch, job.wide), std::nullopt, derive,
                             targets[0].stride, job.half != nullptr ? job.half->width : 0};
                   if (job.half != nullptr)
                     part.half.emplace(*job.halfPlan, *job.half, scratch + own, job.wide);
                   return part;
                 });
}

}  // namespace snaplore::pictures::resampler
