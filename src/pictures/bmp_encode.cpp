// The one BMP form that is written: 24 bits, bottom-up, 40-byte header.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "pictures/bmp.h"

namespace snaplore::pictures {
namespace {

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// The bytes blue, green, red of a colour, as a little-endian word (top byte 0).
inline std::uint32_t Bgr(Colour c) {
  return ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16);
}

}  // namespace

std::string EncodeBmp(const Picture& picture) {
  std::string out;
  EncodeBmpTo(picture, out);
  return out;
}

void EncodeBmpTo(const Picture& picture, std::string& out) {
  const int w = picture.width;
  const int h = picture.height;
  if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide ||
      static_cast<std::int64_t>(w) * h > kMaxPicturePixels ||
      picture.pixels.size() != static_cast<std::size_t>(w) * h) {
    out.clear();
    return;
  }
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  const std::size_t dataSize = stride * static_cast<std::size_t>(h);
  const std::size_t offset = 14 + 40;
  out.assign(offset + dataSize, '\0');  // every byte not set below is 0
  out[0] = 'B';
  out[1] = 'M';
  // A picture within the limits is at most 768 MiB + 54 bytes: it fits 32 bits.
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, static_cast<std::uint32_t>(offset));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<std::uint32_t>(w));
  Put32(out, 22, static_cast<std::uint32_t>(h));
  Put16(out, 26, 1);   // planes
  Put16(out, 28, 24);  // bits per pixel
  Put32(out, 30, 0);   // uncompressed
  Put32(out, 34, static_cast<std::uint32_t>(dataSize));
  Put32(out, 38, 2835);  // 72 dots per inch
  Put32(out, 42, 2835);
  auto* data = reinterpret_cast<unsigned char*>(out.data() + offset);
  for (int r = 0; r < h; ++r) {
    const Colour* src = picture.pixels.data() + static_cast<std::size_t>(h - 1 - r) * w;
    unsigned char* dst = data + stride * static_cast<std::size_t>(r);
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four pixels make three 32-bit words of blue, green, red bytes.
      for (; x + 4 <= w; x += 4) {
        const std::uint32_t p0 = Bgr(src[x]), p1 = Bgr(src[x + 1]), p2 = Bgr(src[x + 2]), p3 = Bgr(src[x + 3]);
        const std::uint32_t words[3] = {p0 | (p1 << 24), (p1 >> 8) | (p2 << 16), (p2 >> 16) | (p3 << 8)};
        std::memcpy(dst, words, 12);
        dst += 12;
      }
    }
    for (; x < w; ++x) {
      const Colour c = src[x];
      dst[0] = static_cast<unsigned char>(c >> 16);
      dst[1] = static_cast<unsigned char>(c >> 8);
      dst[2] = static_cast<unsigned char>(c);
      dst += 3;
    }
  }
}

}  // namespace snaplore::pictures
