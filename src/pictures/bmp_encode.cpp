// The one BMP form that is written: 24 bits, bottom-up, 40-byte header.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "pictures/bmp.h"
#include "pictures/thread_priority.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#include <tmmintrin.h>
#define SNAPLORE_BMP_SSSE3 1
#endif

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

// One row's colours as blue, green, red bytes, from dst on.
void EncodeRow(const Colour* src, int w, unsigned char* dst) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels make three 32-bit words of blue, green, red bytes.
    for (; x + 4 <= w; x += 4) {
      const std::uint32_t p0 = Bgr(src[x]), p1 = Bgr(src[x + 1]), p2 = Bgr(src[x + 2]),
                          p3 = Bgr(src[x + 3]);
      const std::uint32_t words[3] = {p0 | (p1 << 24), (p1 >> 8) | (p2 << 16),
                                      (p2 >> 16) | (p3 << 8)};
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

#ifdef SNAPLORE_BMP_SSSE3
// EncodeRow with one byte shuffle per four pixels. Each step stores 16 bytes
// of which the last 4 belong to the next pixels, written again by the next
// step; so the steps stop 16 bytes before the row's end and the plain loop
// does the rest: nothing is written outside the row.
__attribute__((target("ssse3"))) void EncodeRowShuffled(const Colour* src, int w,
                                                        unsigned char* dst) {
  // Little-endian colours hold red, green, blue, top byte: picked as blue,
  // green, red for each of the four, the last 4 bytes unused.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  for (; 3 * static_cast<std::size_t>(x) + 16 <= 3 * static_cast<std::size_t>(w); x += 4) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * static_cast<std::size_t>(x)),
                     _mm_shuffle_epi8(c, order));
  }
  EncodeRow(src + x, w - x, dst + 3 * static_cast<std::size_t>(x));
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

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
  // Every byte is written below, the row padding too: a buffer kept from an
  // earlier picture of the same size is not cleared first (nor a new one in
  // one step).
  ResizeGivingWay(out, offset + dataSize);
  out[0] = 'B';
  out[1] = 'M';
  // A picture within the limits is at most 768 MiB + 54 bytes: it fits 32 bits.
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 6, 0);  // reserved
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
  Put32(out, 46, 0);  // no palette
  Put32(out, 50, 0);
  auto* data = reinterpret_cast<unsigned char*>(out.data() + offset);
  const std::size_t used = static_cast<std::size_t>(w) * 3;
#ifdef SNAPLORE_BMP_SSSE3
  const bool shuffled = std::endian::native == std::endian::little && HasSsse3();
#endif
  for (int r = 0; r < h; ++r) {
    const Colour* src = picture.pixels.data() + static_cast<std::size_t>(h - 1 - r) * w;
    unsigned char* dst = data + stride * static_cast<std::size_t>(r);
#ifdef SNAPLORE_BMP_SSSE3
    if (shuffled) {
      EncodeRowShuffled(src, w, dst);
    } else {
      EncodeRow(src, w, dst);
    }
#else
    EncodeRow(src, w, dst);
#endif
    std::memset(dst + used, 0, stride - used);
    // Some tens of microseconds of rows between two looks for a game's thread
    // waiting for the processor, where this thread converts beside one.
    if (r % 128 == 127) GiveWayInBackground();
  }
}

}  // namespace snaplore::pictures
