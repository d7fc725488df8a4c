#include "screenshot.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace standin {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// 5 x 7 digits, one row per byte, the top row first, bit 4 the leftmost column.
constexpr std::array<std::array<std::uint8_t, 7>, 11> kGlyphs{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // -
}};

constexpr std::array<Rgb, 6> kBands{{
    {0xC0, 0x30, 0x30},
    {0xD8, 0x90, 0x20},
    {0xD0, 0xC8, 0x40},
    {0x40, 0x98, 0x48},
    {0x38, 0x68, 0xB8},
    {0x78, 0x48, 0xA0},
}};

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string ScreenshotBmp(int width, int height, int number) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
  // Vertical colour bands, shaded from top to bottom.
  for (int y = 0; y < height; ++y) {
    const int shade = 160 + (95 * y) / height;
    for (int x = 0; x < width; ++x) {
      const Rgb band = kBands[static_cast<std::size_t>(x) * kBands.size() / width];
      pixels[static_cast<std::size_t>(y) * width + x] = {
          static_cast<std::uint8_t>(band.r * shade / 255),
          static_cast<std::uint8_t>(band.g * shade / 255),
          static_cast<std::uint8_t>(band.b * shade / 255)};
    }
  }
  // The number, white on a black box, centred, half the picture high.
  const std::string digits = std::to_string(number);
  const int glyphs = static_cast<int>(digits.size());
  const int columns = glyphs * 6 - 1;
  int scale = height / 2 / 7;
  if (scale * (columns + 2) > width) scale = width / (columns + 2);
  if (scale < 1) scale = 1;
  const int boxW = (columns + 2) * scale, boxH = 9 * scale;
  const int left = (width - boxW) / 2, top = (height - boxH) / 2;
  for (int y = 0; y < boxH; ++y) {
    for (int x = 0; x < boxW; ++x) {
      const int px = left + x, py = top + y;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const int gx = x / scale - 1, gy = y / scale - 1;
      bool on = false;
      if (gx >= 0 && gy >= 0 && gy < 7 && gx < columns && gx % 6 != 5) {
        const char c = digits[static_cast<std::size_t>(gx / 6)];
        const auto& glyph = kGlyphs[c == '-' ? 10 : static_cast<std::size_t>(c - '0')];
        on = (glyph[static_cast<std::size_t>(gy)] >> (4 - gx % 6)) & 1;
      }
      pixels[static_cast<std::size_t>(py) * width + px] = on ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    }
  }

  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
  std::string out;
  out.reserve(54 + imageBytes);
  out += "BM";
  PutLe(out, 54 + imageBytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);  // positive: bottom-up
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, imageBytes, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<std::size_t>(y) * width + x];
      out.push_back(static_cast<char>(c.b));
      out.push_back(static_cast<char>(c.g));
      out.push_back(static_cast<char>(c.r));
      written += 3;
    }
    for (; written < rowBytes; ++written) out.push_back('\0');
  }
  return out;
}

}  // namespace standin
