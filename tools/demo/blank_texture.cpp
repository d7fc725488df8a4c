// snaplore-demo-texture: writes the blank album texture of the demo game folder, a
// plain parchment-coloured, uncompressed 24-bit Windows BMP (bottom-up rows, each
// padded to four bytes), the way the game's own textures are stored.
//
//   snaplore-demo-texture OUT.bmp [WIDTH HEIGHT]     (default 512 x 512)
//
// The file is written beside its final name and renamed into place, so a failed
// run never leaves a half-written texture behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Parchment: a warm, light yellow-brown.
constexpr std::uint8_t kRed = 0xE3, kGreen = 0xD3, kBlue = 0xA8;
constexpr int kMaxSide = 16384;

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> BlankBmp(int width, int height) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
  const std::uint32_t headerBytes = 14 + 40;
  std::vector<std::uint8_t> out;
  out.reserve(headerBytes + imageBytes);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  PutLe(out, headerBytes + imageBytes, 4);
  PutLe(out, 0, 4);  // reserved
  PutLe(out, headerBytes, 4);
  // BITMAPINFOHEADER
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);  // positive: bottom-up
  PutLe(out, 1, 2);                                   // planes
  PutLe(out, 24, 2);                                  // bits per pixel
  PutLe(out, 0, 4);                                   // BI_RGB
  PutLe(out, imageBytes, 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = 0; y < height; ++y) {
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x, written += 3) {
      out.push_back(kBlue);
      out.push_back(kGreen);
      out.push_back(kRed);
    }
    for (; written < rowBytes; ++written) out.push_back(0);
  }
  return out;
}

bool ParseSide(const char* text, int& side) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > kMaxSide) return false;
  side = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 512, height = 512;
  if ((argc != 2 && argc != 4) || (argc == 4 && (!ParseSide(argv[2], width) || !ParseSide(argv[3], height)))) {
    std::fprintf(stderr, "usage: snaplore-demo-texture OUT.bmp [WIDTH HEIGHT]  (sides 1 to %d)\n", kMaxSide);
    return 2;
  }
  const std::string path = argv[1];
  const std::string temporary = path + ".part";
  const std::vector<std::uint8_t> bmp = BlankBmp(width, height);

  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "snaplore-demo-texture: cannot write %s\n", temporary.c_str());
    return 1;
  }
  const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "snaplore-demo-texture: cannot write %s\n", temporary.c_str());
    return 1;
  }
  // rename() replaces the old file in one step on POSIX; Windows' C library will not
  // replace, so there the old texture goes first.
  bool placed = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!placed) {
    std::remove(path.c_str());
    placed = std::rename(temporary.c_str(), path.c_str()) == 0;
  }
  if (!placed) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "snaplore-demo-texture: cannot put %s in place\n", path.c_str());
    return 1;
  }
  return 0;
}
