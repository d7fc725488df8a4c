#pragma once
// A picture in memory: width x height colour values, rows from the top, each
// colour in the Windows colour-reference layout (red in bits 0-7, green 8-15,
// blue 16-23, the top byte 0).
#include <cstdint>
#include <vector>

namespace snaplore::pictures {

using Colour = std::uint32_t;

// The largest picture the pipeline reads, makes or writes: at most 16384 pixels on
// a side and 2^28 pixels in all (1 GiB of colour values). Anything larger is
// refused before memory for it is asked for.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 28;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // row-major, top row first

  Colour At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace snaplore::pictures
