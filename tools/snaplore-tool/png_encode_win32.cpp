// PNG encoding with zlib: the image data deflated by zlib, in the chunks that
// the PNG format lays down (signature, IHDR, IDAT, IEND, each with its CRC-32).
#include <zlib.h>

#include <cstdint>
#include <string_view>

#include "png_file.h"

namespace snaplore::tool {
namespace {

void PutU32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type).append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  PutU32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::string EncodePng(const pictures::Picture& picture) {
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    return {};
  }
  // Each row: filter type 0 (none), then red, green and blue of every pixel.
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(picture.width);
  std::string raw(rowBytes * picture.height, '\0');
  for (int y = 0; y < picture.height; ++y) {
    char* row = raw.data() + rowBytes * y;
    for (int x = 0; x < picture.width; ++x) {
      const pictures::Colour c = picture.At(x, y);
      row[1 + 3 * x] = static_cast<char>(c & 0xFF);
      row[2 + 3 * x] = static_cast<char>((c >> 8) & 0xFF);
      row[3 + 3 * x] = static_cast<char>((c >> 16) & 0xFF);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(packedSize);

  std::string header;
  PutU32(header, static_cast<std::uint32_t>(picture.width));
  PutU32(header, static_cast<std::uint32_t>(picture.height));
  header +=
      std::string_view("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace

  std::string out("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace snaplore::tool
