// The area-averaging resampler: checks the sizes and picks the path.
//
// Two paths give the same bytes: the exact floating-point path
// (area_resampler_exact.cpp), which does the arithmetic of the definition in
// area_resampler.h operation for operation, and the integer fast path
// (area_resampler_fast.cpp, with its 16-bit-lane form and the x86 kernels in
// area_resampler_x86.cpp), taken only where it is provably exact.
#include "pictures/area_resampler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/area_resampler_shared.h"
#include "pictures/thread_priority.h"
#include "pictures/worker_pool.h"

namespace snaplore::pictures {

void SplitRGB(Colour colour, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  red = static_cast<std::uint8_t>(colour & 0xFF);
  green = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  blue = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

namespace resampler {

unsigned RoundAndLimit(double q) {
  if (!(q > 0.0)) return 0;  // also a NaN, which a valid footprint never gives
  if (q >= 255.0) return 255;
  const double f = std::floor(q);
  const double d = q - f;  // exact
  unsigned r = static_cast<unsigned>(f);
  if (d > 0.5 || (d == 0.5 && (r & 1u) != 0)) ++r;
  return std::min(r, 255u);
}

}  // namespace resampler

using namespace resampler;

namespace {

// How long woken threads look for the rows before they sleep again.
constexpr std::chrono::microseconds kWakeAhead{200};

int ThreadCount(const ResizeOptions& options, int rows) {
  int n = options.threads;
  if (n <= 0) n = WorkerCount();
  // A thread should have a few dozen rows of its own to be worth waking.
  return std::max(1, std::min(n, rows / 32));
}

}  // namespace

ResizeWorkspace::ResizeWorkspace() : kept_(std::make_unique<Kept>()) {}
ResizeWorkspace::~ResizeWorkspace() = default;

Picture BitmapToPicture(int width, int height, std::vector<Colour> pixels) {
  Picture p;
  if (!SizeWithinLimits(width, height) || pixels.size() != static_cast<std::size_t>(width) * height)
    return p;
  p.width = width;
  p.height = height;
  p.pixels = std::move(pixels);
  return p;
}

bool ResizeUsesFastPath(int sourceWidth, int sourceHeight, int width, int height) {
  if (!SizeWithinLimits(sourceWidth, sourceHeight) || !SizeWithinLimits(width, height))
    return false;
  FastPlan plan;
  return MakeFastPlan(sourceWidth, sourceHeight, width, height, plan);
}

ResizePath ResizePathFor(int sourceWidth, int sourceHeight, int width, int height) {
  if (!SizeWithinLimits(sourceWidth, sourceHeight) || !SizeWithinLimits(width, height))
    return ResizePath::Exact;
  FastPlan plan;
  if (!MakeFastPlan(sourceWidth, sourceHeight, width, height, plan)) return ResizePath::Exact;
  if (!plan.narrow) return ResizePath::Fast;
  return plan.byShift ? ResizePath::NarrowShift : ResizePath::NarrowDivide;
}

namespace {

Status CheckTarget(int width, int height) {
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
  return Status::Ok();
}

Status CheckSource(const PictureRows& source) {
  if (source.top == nullptr || !SizeWithinLimits(source.width, source.height)) {
    return Status::Fail("Cannot resize a picture of " + std::to_string(source.width) + " x " +
                        std::to_string(source.height) + " pixels: it is not a valid picture.");
  }
  return Status::Ok();
}

// A picture of width x height to compute: every target pixel is written, so a
// result that already holds as many colour values (a caller resampling again
// and again) lends its storage, where it may.
Picture Storage(Picture& result, int width, int height, bool lend) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  Picture out;
  out.width = width;
  out.height = height;
  if (lend && result.pixels.size() == count) {
    out.pixels.swap(result.pixels);
  } else {
    ResizeGivingWay(out.pixels, count);
  }
  return out;
}

// The fast path's kernel for the job's plan.
void RunFastPath(const RingJob& job) {
#ifdef SNAPLORE_NARROW_SSE2
  if (job.p.narrow) {
    ResizeNarrow(job);
  } else if (job.p.across16) {
    ResizeAcross16(job);
  } else {
    ResizeFast(job);
  }
#else
  ResizeFast(job);
#endif
}

// Whether two plans run the same kernel.
bool SameKernel(const FastPlan& a, const FastPlan& b) {
  return a.narrow == b.narrow && a.across16 == b.across16;
}

// Resamples source into out and, where given, into half (out's sides halved):
// both in one ring pass where the fast path applies to both with the same
// kernel, else one after the other.
void Resample(const PictureRows& source, Picture& out, Picture* half,
              const ResizeOptions& options) {
  const int threads = ThreadCount(options, out.height);
  // The threads wake while the plan is found or made: a wake-up takes longer
  // than the plan, and both longer than a thread's share of a small picture.
  if (threads > 1) PrewakeWorkers(threads, kWakeAhead);
  ResizeWorkspace::Kept fresh;  // used only without a workspace
  ResizeWorkspace::Kept& kept = options.workspace != nullptr ? options.workspace->Memory() : fresh;
  const auto planFor = [&](const Picture& target) -> const FastPlan* {
    return options.exactPathOnly
               ? nullptr
               : kept.PlanFor(source.width, source.height, target.width, target.height);
  };
  const FastPlan* plan = planFor(out);
  const FastPlan* halfPlan = half != nullptr ? planFor(*half) : nullptr;
  const bool together = plan != nullptr && halfPlan != nullptr && SameKernel(*plan, *halfPlan);
  if (plan != nullptr) {
    RunFastPath({source, out, *plan, together ? half : nullptr, together ? halfPlan : nullptr,
                 threads, options.wideVectors, kept.ring});
  } else {
    ResizeExact(source, out, threads);
  }
  if (half == nullptr || together) return;
  if (halfPlan != nullptr) {
    RunFastPath({source, *half, *halfPlan, nullptr, nullptr, ThreadCount(options, half->height),
                 options.wideVectors, kept.ring});
  } else {
    ResizeExact(source, *half, ThreadCount(options, half->height));
  }
}

Status ResizeRows(const PictureRows& source, int width, int height, Picture& result,
                  const ResizeOptions& options, bool lend) {
  if (Status s = CheckTarget(width, height); !s) return s;
  if (Status s = CheckSource(source); !s) return s;
  Picture out = Storage(result, width, height, lend);
  Resample(source, out, nullptr, options);
  result = BitmapToPicture(width, height, std::move(out.pixels));
  return Status::Ok();
}

}  // namespace

Status ResizePicture(const Picture& source, int width, int height, Picture& result,
                     const ResizeOptions& options) {
  if (!SizeWithinLimits(source.width, source.height) ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
    if (Status s = CheckTarget(width, height); !s) return s;
    return Status::Fail("Cannot resize a picture of " + std::to_string(source.width) + " x " +
                        std::to_string(source.height) + " pixels with " +
                        std::to_string(source.pixels.size()) +
                        " colour values: it is not a valid picture.");
  }
  return ResizeRows(RowsOf(source), width, height, result, options, &result != &source);
}

Status ResizePicture(const PictureRows& source, int width, int height, Picture& result,
                     const ResizeOptions& options) {
  return ResizeRows(source, width, height, result, options, true);
}

Status ResizePictureAndHalf(const PictureRows& source, int width, int height, Picture& result,
                            Picture& half, const ResizeOptions& options) {
  if (width % 2 != 0 || height % 2 != 0) {
    return Status::Fail("Cannot resize a picture to " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels and its half: both sides must be even.");
  }
  if (Status s = CheckTarget(width, height); !s) return s;
  if (Status s = CheckSource(source); !s) return s;
  Picture out = Storage(result, width, height, true);
  Picture halfOut = Storage(half, width / 2, height / 2, true);
  Resample(source, out, &halfOut, options);
  result = BitmapToPicture(width, height, std::move(out.pixels));
  half = BitmapToPicture(width / 2, height / 2, std::move(halfOut.pixels));
  return Status::Ok();
}

}  // namespace snaplore::pictures
