/*
 * Turns the bytes of a PNG into a Picture, or into a reason for refusing them. The zlib reader
 * walks the chunks and gathers the image data, inflates them in one go, then undoes the row
 * filters from top to bottom, because a row may be predicted from the one above. A failure leaves
 * through Fail with an empty picture, so a partly decoded one is never returned.
 */
#include "png_reader.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef SNAPLORE_TEST_LIBPNG
#include <png.h>
#endif

namespace snaplore::pictures::testing {
namespace {

// Big-endian, and the caller must have checked that four bytes follow. Without the unsigned char
// casts a byte of 0x80 or more could be sign-extended.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
         static_cast<unsigned char>(b[at + 3]);
}

PngRead Fail(std::string why) { return {{}, std::move(why)}; }

// Picks the neighbour nearest to a + b - c; ties go to a, then b. With a = 10, b = 40, c = 20 the
// estimate is 30, the distances are 20, 10 and 10, and b wins.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

PngRead ReadPngWithZlib(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0)
    return Fail("no PNG signature");
  std::size_t at = 8;
  int width = 0, height = 0, channels = 0;
  std::string packed;
  bool ended = false, first = true;
  while (!ended) {
    // The 12 bytes are length, type and CRC. This check must come first, or the subtraction in the
    // next one could wrap around.
    if (at + 12 > bytes.size()) return Fail("the file ends inside a chunk");
    const std::uint32_t length = U32(bytes, at);
    if (length > bytes.size() - at - 12) return Fail("a chunk longer than the file");
    const std::string type = bytes.substr(at + 4, 4);
    const std::string data = bytes.substr(at + 8, length);
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
    if (crc != U32(bytes, at + 8 + length)) return Fail("bad CRC in chunk " + type);
    at += 12 + length;
    // Also refuses a second IHDR, since first is false by then.
    if (first != (type == "IHDR")) return Fail("IHDR is not the first chunk");
    first = false;
    if (type == "IHDR") {
      if (length != 13) return Fail("IHDR of the wrong length");
      width = static_cast<int>(U32(data, 0));
      height = static_cast<int>(U32(data, 4));
      const int depth = static_cast<unsigned char>(data[8]),
                colourType = static_cast<unsigned char>(data[9]);
      if (depth != 8 || (colourType != 2 && colourType != 6) || data[10] != 0 || data[11] != 0 ||
          data[12] != 0) {
        return Fail("not 8-bit RGB, or interlaced");
      }
      channels = colourType == 2 ? 3 : 4;
      // A size that turned negative in the cast to int fails here too. The upper limit keeps the
      // buffer size below 2^32.
      if (width < 1 || height < 1 || width > 16384 || height > 16384) return Fail("bad size");
    } else if (type == "IDAT") {
      // The IDAT chunks are pieces of a single zlib stream, so they are joined before inflating.
      packed += data;
    } else if (type == "IEND") {
      ended = true;
    }
  }
  if (at != bytes.size()) return Fail("bytes after IEND");
  const std::size_t stride = static_cast<std::size_t>(width) * channels;
  // Each row has a filter byte in front. The one spare byte lets data that are a byte too long
  // inflate and then fail the size check.
  std::vector<unsigned char> raw((stride + 1) * height + 1);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK) {
    return Fail("the image data do not inflate");
  }
  if (rawSize != (stride + 1) * height) return Fail("the image data have the wrong size");

  std::vector<unsigned char> prev(stride, 0), row(stride);
  PngRead r;
  r.picture.width = width;
  r.picture.height = height;
  r.picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = raw.data() + (stride + 1) * y;
    const int filter = in[0];
    for (std::size_t i = 0; i < stride; ++i) {
      // Neighbours are a whole pixel apart, so red is predicted from red; left of the row they
      // count as 0.
      const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
      const int b = prev[i];
      const int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return Fail("unknown row filter");
      }
      // The sum wraps modulo 256: 200 + 100 gives 44.
      row[i] = static_cast<unsigned char>(in[1 + i] + predicted);
    }
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row.data() + static_cast<std::size_t>(x) * channels;
      r.picture.pixels[static_cast<std::size_t>(y) * width + x] = p[0] | (p[1] << 8) | (p[2] << 16);
    }
    // The finished row becomes the one above; the old buffer is fully overwritten next time.
    prev.swap(row);
  }
  return r;
}

#ifdef SNAPLORE_TEST_LIBPNG
PngRead ReadPngWithLibpng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return Fail(image.message);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which the 3 * i indexing below relies on.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return Fail(image.message);
  PngRead r;
  r.picture.width = static_cast<int>(image.width);
  r.picture.height = static_cast<int>(image.height);
  r.picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < r.picture.pixels.size(); ++i) {
    r.picture.pixels[i] = rgb[3 * i] | (rgb[3 * i + 1] << 8) | (rgb[3 * i + 2] << 16);
  }
  return r;
}
#endif

}  // namespace snaplore::pictures::testing
