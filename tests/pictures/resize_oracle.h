/*
 * Computes each target pixel as the mean of the source pixels under its footprint, weighted by the
 * area covered. Resize scales the target pixel's edges into source coordinates, sums the channels
 * that Split takes apart, and divides by the footprint's area before RoundLimit. The target sides
 * must be at least 1, as they are divisors.
 */
#pragma once
// The resampler written out plainly, one target pixel at a time, as the reference
// that the production resampler must match byte for byte. Kept deliberately
// naive: no precomputation, no fast path, no threads.
#include <cmath>
#include <cstdint>

#include "pictures/picture.h"

namespace snaplore::pictures::oracle {

inline void Split(Colour c, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  r = static_cast<std::uint8_t>(c & 0xFF);
  g = static_cast<std::uint8_t>((c >> 8) & 0xFF);
  b = static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

// Only the upper end is clamped, since sums of bytes with non-negative weights don't fall below 0.
inline long RoundLimit(double q) {
  long v = static_cast<long>(std::nearbyint(q));  // default mode: half to even
  return v > 255 ? 255 : v;
}

inline Picture Resize(const Picture& src, int width, int height) {
  Picture dst;
  dst.width = width;
  dst.height = height;
  dst.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const int W = src.width;
  const int H = src.height;
  const double sx = static_cast<double>(W) / width;
  const double sy = static_cast<double>(H) / height;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      // For 3 pixels to 2, sx is 1.5: target 0 spans 0 to 1.5 and weighs source 0 by 1 and source
      // 1 by 0.5.
      const double x0 = x * sx, x1 = (x + 1) * sx;
      const double y0 = y * sy, y1 = (y + 1) * sy;
      double sumR = 0, sumG = 0, sumB = 0;
      const long iFirst = static_cast<long>(x0);
      // The right edge is exclusive: x1 = 3 ends at pixel 2, x1 = 1.5 at pixel 1.
      const long iLast = (x1 == std::trunc(x1)) ? static_cast<long>(x1) - 1 : static_cast<long>(x1);
      const long jFirst = static_cast<long>(y0);
      const long jLast = (y1 == std::trunc(y1)) ? static_cast<long>(y1) - 1 : static_cast<long>(y1);
      for (long i = iFirst; i <= iLast; ++i) {
        // Rounding in (x + 1) * sx may push the last edge just past W, which would name a column
        // outside the source.
        if (i >= W) continue;
        double hc;
        const bool first = i == iFirst;
        const bool holdsX1 = x1 != std::trunc(x1) && i == static_cast<long>(x1);
        // The footprint lies inside one source pixel, as when 3 go to 5 and target 2 spans 1.2 to
        // 1.8.
        if (first && holdsX1) hc = x1 - x0;
        else if (first) hc = std::trunc(x0) + 1 - x0;
        else if (holdsX1) hc = x1 - std::trunc(x1);
        else hc = 1;
        for (long j = jFirst; j <= jLast; ++j) {
          if (j >= H) continue;
          double vc;
          const bool top = j == jFirst;
          const bool holdsY1 = y1 != std::trunc(y1) && j == static_cast<long>(y1);
          if (top && holdsY1) vc = y1 - y0;
          else if (top) vc = std::trunc(y0) + 1 - y0;
          else if (holdsY1) vc = y1 - std::trunc(y1);
          else vc = 1;
          const double weight = hc * vc;
          std::uint8_t r, g, b;
          Split(src.At(static_cast<int>(i), static_cast<int>(j)), r, g, b);
          sumR += r * weight;
          sumG += g * weight;
          sumB += b * weight;
        }
      }
      // Uses the same rounded edges as the weights, so both carry the same error.
      const double area = (x1 - x0) * (y1 - y0);
      const long r = RoundLimit(sumR / area);
      const long g = RoundLimit(sumG / area);
      const long b = RoundLimit(sumB / area);
      dst.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<Colour>(r + 256 * g + 65536 * b);
    }
  }
  return dst;
}

}  // namespace snaplore::pictures::oracle
