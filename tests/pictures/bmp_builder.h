#pragma once
// Builds BMP files byte by byte for the decoder tests, in any of the forms the
// decoder reads, including malformed ones.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snaplore::pictures::testing {

struct BmpFields {
  std::uint32_t headerSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t planes = 1;
  std::uint16_t bpp = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks;    // written inside the header (>= 52) or after it (40)
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB each
  std::uint32_t colorsUsed = 0;
  std::string pixels;                       // the pixel data, as stored
  std::optional<std::uint32_t> fileSize;    // default: the true size
  std::optional<std::uint32_t> dataOffset;  // default: right after the tables
  std::optional<std::uint32_t> imageSize;   // default: pixels.size() when compressed, else 0
};

inline void Add16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Add32(std::string& s, std::uint32_t v) {
  Add16(s, v & 0xFFFF);
  Add16(s, v >> 16);
}

inline std::string BuildBmp(const BmpFields& b) {
  std::string h;  // info header, from its size field on
  Add32(h, b.headerSize);
  if (b.headerSize == 12) {
    Add16(h, static_cast<std::uint32_t>(b.width));
    Add16(h, static_cast<std::uint32_t>(b.height));
    Add16(h, b.planes);
    Add16(h, b.bpp);
  } else {
    Add32(h, static_cast<std::uint32_t>(b.width));
    Add32(h, static_cast<std::uint32_t>(b.height));
    Add16(h, b.planes);
    Add16(h, b.bpp);
    Add32(h, b.compression);
    Add32(h, b.imageSize.value_or(b.compression == 1 || b.compression == 2
                                      ? static_cast<std::uint32_t>(b.pixels.size())
                                      : 0));
    Add32(h, 2835);
    Add32(h, 2835);
    Add32(h, b.colorsUsed);
    Add32(h, 0);
    if (b.headerSize > 40) {
      for (std::size_t i = 0; i < 4; ++i) Add32(h, i < b.masks.size() ? b.masks[i] : 0);
    }
    h.resize(b.headerSize, '\0');
  }
  std::string tables;
  if (b.headerSize == 40) {
    for (std::uint32_t m : b.masks) Add32(tables, m);
  }
  for (std::uint32_t c : b.palette) {
    tables += static_cast<char>(c & 0xFF);
    tables += static_cast<char>((c >> 8) & 0xFF);
    tables += static_cast<char>((c >> 16) & 0xFF);
    if (b.headerSize != 12) tables += '\0';
  }
  const std::uint32_t offset =
      b.dataOffset.value_or(static_cast<std::uint32_t>(14 + h.size() + tables.size()));
  std::string body = h + tables;
  if (14 + body.size() < offset && offset < (1u << 20))
    body.resize(offset - 14, '\0');  // an absurd offset stays absurd
  body += b.pixels;
  std::string f = "BM";
  Add32(f, b.fileSize.value_or(static_cast<std::uint32_t>(14 + body.size())));
  Add32(f, 0);
  Add32(f, offset);
  return f + body;
}

// Pixel rows as stored: each row padded to 4 bytes.
inline std::string Rows(const std::vector<std::string>& rows) {
  std::string out;
  for (std::string r : rows) {
    while (r.size() % 4 != 0) r += '\0';
    out += r;
  }
  return out;
}

inline std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

}  // namespace snaplore::pictures::testing
