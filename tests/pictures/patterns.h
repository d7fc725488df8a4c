#pragma once
// Source pictures for the resampler tests.
#include <cstdint>
#include <random>
#include <string>

#include "pictures/picture.h"

namespace snaplore::pictures::testing {

enum class Pattern { Random, TwoValued, SmallValued };

inline const char* PatternName(Pattern p) {
  switch (p) {
    case Pattern::Random: return "random";
    case Pattern::TwoValued: return "0/255";
    case Pattern::SmallValued: return "small";
  }
  return "?";
}

// Random: every channel 0-255. Two-valued: each channel 0 or 255. Small-valued:
// each channel 0-3, where sums land on halves often. The top byte is random too:
// it must never reach a channel.
inline Picture MakePattern(int w, int h, Pattern p, std::uint32_t seed) {
  Picture pic;
  pic.width = w;
  pic.height = h;
  pic.pixels.resize(static_cast<std::size_t>(w) * h);
  std::mt19937 rng(seed * 2654435761u + static_cast<std::uint32_t>(w * 31 + h));
  for (auto& c : pic.pixels) {
    std::uint32_t v = rng();
    switch (p) {
      case Pattern::Random: break;
      case Pattern::TwoValued:
        v = ((v & 1u) ? 0xFFu : 0u) | ((v & 2u) ? 0xFF00u : 0u) | ((v & 4u) ? 0xFF0000u : 0u) |
            (v & 0xFF000000u);
        break;
      case Pattern::SmallValued: v = (v & 0xFF030303u); break;
    }
    c = v;
  }
  return pic;
}

inline Picture Row(std::initializer_list<Colour> colours) {
  Picture p;
  p.width = static_cast<int>(colours.size());
  p.height = 1;
  p.pixels = colours;
  return p;
}

}  // namespace snaplore::pictures::testing
