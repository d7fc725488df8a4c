#pragma once
// A picture in memory: width x height colour values, rows from the top, each
// colour in the Windows colour-reference layout (red in bits 0-7, green 8-15,
// blue 16-23, the top byte 0).
#include <cstdint>
#include <vector>

namespace snaplore::pictures {

using Colour = std::uint32_t;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // row-major, top row first

  Colour At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace snaplore::pictures
