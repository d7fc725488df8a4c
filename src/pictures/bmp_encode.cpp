// The one BMP form that is written: 24 bits, bottom-up, 40-byte header.
#include <cstdint>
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

}  // namespace

std::string EncodeBmp(const Picture& picture) {
  const int w = picture.width;
  const int h = picture.height;
  if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide ||
      static_cast<std::int64_t>(w) * h > kMaxPicturePixels ||
      picture.pixels.size() != static_cast<std::size_t>(w) * h) {
    return {};
  }
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  const std::size_t dataSize = stride * static_cast<std::size_t>(h);
  const std::size_t offset = 14 + 40;
  std::string out(offset + dataSize, '\0');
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
    for (int x = 0; x < w; ++x) {
      const Colour c = src[x];
      dst[0] = static_cast<unsigned char>(c >> 16);
      dst[1] = static_cast<unsigned char>(c >> 8);
      dst[2] = static_cast<unsigned char>(c);
      dst += 3;
    }
  }
  return out;
}

}  // namespace snaplore::pictures
