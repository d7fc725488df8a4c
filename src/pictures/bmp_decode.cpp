// The BMP decoder. Every length and offset taken from the file is checked against
// the bytes present before it is used; sizes are computed in 64 bits.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/bmp.h"
#include "pictures/worker_pool.h"
#include "files/path_sentence.h"

namespace snaplore::pictures {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
std::int32_t I32(std::string_view b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

Colour Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// One colour channel described by a bit mask: where it sits and how it widens
// to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  unsigned Get(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    // Repeat the bits until 8 are filled: the top of the range maps to 255.
    unsigned out = 0;
    int filled = 0;
    while (filled < 8) {
      out = (out << bits) | v;
      filled += bits;
    }
    return out >> (filled - 8);
  }
};

// False when the mask is not one contiguous run of bits.
bool MakeChannel(std::uint32_t mask, Channel& c) {
  c = {};
  c.mask = mask;
  if (mask == 0) return true;
  while (((mask >> c.shift) & 1u) == 0) ++c.shift;
  std::uint32_t run = mask >> c.shift;
  while (c.bits < 32 && ((run >> c.bits) & 1u) != 0) ++c.bits;
  return c.bits == 32 || (run >> c.bits) == 0;
}

class Decoder {
 public:
  Decoder(std::string_view bytes, std::string_view name, const BmpLimits& limits,
          std::vector<Colour>&& storage = {})
      : b_(bytes), name_(name), limits_(limits) {
    picture_.pixels = std::move(storage);
  }

  BmpRead Run();
  // Run, leaving the rows of a 24-bit uncompressed file in its bytes.
  BmpRows RunToRows();

 private:
  BmpRead Fail(const std::string& why) const {
    BmpRead r;
    r.kind = BmpRead::Kind::Failed;
    r.problem = files::CannotSentence("read", name_, why);
    return r;
  }
  BmpRead NotYet(std::uint64_t needed) const {
    BmpRead r;
    r.kind = BmpRead::Kind::Incomplete;
    r.problem = files::PathSentence({}, name_,
                                    "is not complete yet: it holds " + std::to_string(b_.size()) +
                                        " bytes of " + std::to_string(needed) + ".");
    return r;
  }
  // The file ends before `needed` bytes: still being written when its own header
  // promises more bytes than are there, malformed otherwise.
  BmpRead Short(std::uint64_t needed, const std::string& what) const {
    if (declaredSize_ > b_.size()) return NotYet(declaredSize_ > needed ? declaredSize_ : needed);
    return Fail(what + " ends past the end of the file (" + std::to_string(needed) +
                " bytes needed, " + std::to_string(b_.size()) + " present)");
  }

  // The steps of Run over the headers; each gives the result when the file is
  // not read any further.
  std::optional<BmpRead> ReadFileHeader();
  std::optional<BmpRead> ReadDimensions();
  std::optional<BmpRead> CheckCompression();
  std::optional<BmpRead> ReadColourMasks();
  std::optional<BmpRead> ReadPalette();

  std::optional<BmpRead> ReadHeaders();
  std::uint64_t Stride() const {
    return (std::uint64_t{static_cast<std::uint32_t>(width_)} * bpp_ + 31) / 32 * 4;
  }
  BmpRead DecodeUncompressed();
  bool DecodeRow(const unsigned char* row, int r, std::size_t w, std::string& why);
  BmpRead DecodeRle();
  bool PaletteColour(std::uint32_t index, Colour& out, std::string& why) const;

  std::string_view b_;
  std::string_view name_;
  BmpLimits limits_;
  std::uint64_t declaredSize_ = 0;
  std::uint32_t dataOffset_ = 0;
  std::uint32_t headerSize_ = 0;
  bool core_ = false;   // the OS/2 1.x header of 12 bytes
  bool os2v2_ = false;  // the OS/2 2.x header of 64 bytes
  std::uint64_t headersEnd_ = 0;
  std::uint64_t tablesEnd_ = 0;  // past the colour masks and the palette
  int width_ = 0;
  int height_ = 0;
  bool topDown_ = false;
  int bpp_ = 0;
  std::uint32_t compression_ = kRgb;
  std::uint32_t imageSize_ = 0;
  std::vector<Colour> palette_;
  std::array<Channel, 3> channels_{};  // red, green, blue
  Picture picture_;
};

// Each step reads its part of the headers, or says why the file is not read.
std::optional<BmpRead> Decoder::ReadHeaders() {
  for (auto step : {&Decoder::ReadFileHeader, &Decoder::ReadDimensions, &Decoder::CheckCompression,
                    &Decoder::ReadColourMasks, &Decoder::ReadPalette}) {
    if (std::optional<BmpRead> stop = (this->*step)()) return stop;
  }
  return std::nullopt;
}

BmpRead Decoder::Run() {
  if (std::optional<BmpRead> stop = ReadHeaders()) return std::move(*stop);
  if (compression_ == kRle8 || compression_ == kRle4) return DecodeRle();
  return DecodeUncompressed();
}

BmpRows Decoder::RunToRows() {
  BmpRows out;
  if (std::optional<BmpRead> stop = ReadHeaders()) {
    out.read = std::move(*stop);
    return out;
  }
  if (compression_ == kRgb && bpp_ == 24) {
    // The checks of DecodeUncompressed, which are all a 24-bit file can fail.
    const std::uint64_t stride = Stride();
    const std::uint64_t needed = dataOffset_ + stride * static_cast<std::uint64_t>(height_);
    if (b_.size() < needed) {
      out.read = Short(needed, "its pixel data");
      return out;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(b_.data()) + dataOffset_;
    const auto step = static_cast<std::ptrdiff_t>(stride);
    out.rows.layout = PictureRows::Layout::Bgr24;
    out.rows.top = topDown_ ? data : data + step * (height_ - 1);
    out.rows.stride = topDown_ ? step : -step;
    out.rows.width = width_;
    out.rows.height = height_;
    out.read.kind = BmpRead::Kind::Loaded;
    out.read.picture.pixels = std::move(picture_.pixels);  // the storage, given back unused
    return out;
  }
  out.read = compression_ == kRle8 || compression_ == kRle4 ? DecodeRle() : DecodeUncompressed();
  if (out.read.loaded()) out.rows = RowsOf(out.read.picture);
  return out;
}

// "BM", the file's declared size, the pixel data offset and the header's kind.
std::optional<BmpRead> Decoder::ReadFileHeader() {
  if (b_.empty()) return NotYet(kFileHeaderSize);
  if (b_[0] != 'B' || (b_.size() >= 2 && b_[1] != 'M')) {
    return Fail("it is not a BMP file (it does not begin with \"BM\")");
  }
  if (b_.size() < kFileHeaderSize + 4) return NotYet(kFileHeaderSize + 4);
  declaredSize_ = U32(b_, 2);
  dataOffset_ = U32(b_, 10);
  headerSize_ = U32(b_, 14);
  core_ = headerSize_ == 12;
  os2v2_ = headerSize_ == 64;
  if (!(core_ || os2v2_ || headerSize_ == 40 || headerSize_ == 52 || headerSize_ == 56 ||
        headerSize_ == 108 || headerSize_ == 124)) {
    return Fail("its header size " + std::to_string(headerSize_) + " is not one of a BMP file");
  }
  headersEnd_ = kFileHeaderSize + headerSize_;
  if (b_.size() < headersEnd_) return Short(headersEnd_, "its header");
  return std::nullopt;
}

// Width, height and row order, planes, bits per pixel, compression; the size
// limits.
std::optional<BmpRead> Decoder::ReadDimensions() {
  std::int64_t rawHeight = 0;
  int planes = 0;
  if (core_) {
    width_ = U16(b_, 18);
    rawHeight = U16(b_, 20);
    planes = U16(b_, 22);
    bpp_ = U16(b_, 24);
  } else {
    width_ = I32(b_, 18);
    rawHeight = I32(b_, 22);
    planes = U16(b_, 26);
    bpp_ = U16(b_, 28);
    compression_ = U32(b_, 30);
    imageSize_ = U32(b_, 34);
  }
  if (planes != 1) {
    return Fail("it has " + std::to_string(planes) + " colour planes; a BMP has exactly 1");
  }
  if (width_ <= 0) return Fail("its width is " + std::to_string(width_) + " pixels");
  if (rawHeight == 0) return Fail("its height is 0 pixels");
  topDown_ = rawHeight < 0;
  const std::int64_t height = topDown_ ? -rawHeight : rawHeight;
  if (width_ > limits_.maxSide || height > limits_.maxSide ||
      static_cast<std::int64_t>(width_) * height > limits_.maxPixels) {
    return Fail("it is " + std::to_string(width_) + " x " + std::to_string(height) +
                " pixels, more than the " + std::to_string(limits_.maxSide) +
                " pixels a side and " + std::to_string(limits_.maxPixels) +
                " pixels in all that are read");
  }
  height_ = static_cast<int>(height);
  return std::nullopt;
}

// The compressions that are read, each with the bits per pixel it allows.
std::optional<BmpRead> Decoder::CheckCompression() {
  if (os2v2_ && compression_ != kRgb && compression_ != kRle8 && compression_ != kRle4) {
    return Fail("it uses OS/2 compression " + std::to_string(compression_) + ", which is not read");
  }
  switch (compression_) {
    case kRgb:
      if (bpp_ != 1 && bpp_ != 4 && bpp_ != 8 && bpp_ != 16 && bpp_ != 24 && bpp_ != 32) {
        return Fail("it has " + std::to_string(bpp_) + " bits per pixel, which a BMP cannot have");
      }
      break;
    case kRle8:
    case kRle4:
      if (bpp_ != (compression_ == kRle8 ? 8 : 4)) {
        return Fail("it is RLE" + std::to_string(compression_ == kRle8 ? 8 : 4) +
                    " compressed with " + std::to_string(bpp_) + " bits per pixel");
      }
      if (topDown_) return Fail("it is RLE compressed with top-down rows, which a BMP cannot be");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (core_) return Fail("its OS/2 header cannot have bit fields");
      if (bpp_ != 16 && bpp_ != 32) {
        return Fail("it has bit fields with " + std::to_string(bpp_) + " bits per pixel");
      }
      break;
    case kJpeg: return Fail("it holds a JPEG image; only uncompressed and RLE BMP files are read");
    case kPng: return Fail("it holds a PNG image; only uncompressed and RLE BMP files are read");
    default:
      return Fail("its compression " + std::to_string(compression_) + " is not one that is read");
  }
  return std::nullopt;
}

// Colour masks: inside the newer headers, after the 40-byte one; the fixed ones
// of 16 and 32 bits per pixel otherwise.
std::optional<BmpRead> Decoder::ReadColourMasks() {
  tablesEnd_ = headersEnd_;
  std::uint32_t masks[3] = {0, 0, 0};
  if (compression_ == kBitFields || compression_ == kAlphaBitFields) {
    std::uint64_t at = kFileHeaderSize + 40;
    if (headerSize_ == 40) {
      tablesEnd_ += compression_ == kAlphaBitFields ? 16 : 12;
      if (b_.size() < tablesEnd_) return Short(tablesEnd_, "its colour masks");
    }
    for (int c = 0; c < 3; ++c) masks[c] = U32(b_, static_cast<std::size_t>(at + 4 * c));
    if (bpp_ == 16 && ((masks[0] | masks[1] | masks[2]) >> 16) != 0) {
      return Fail("its colour masks reach beyond its 16 bits per pixel");
    }
  } else if (bpp_ == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp_ == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  for (int c = 0; c < 3; ++c) {
    if (!MakeChannel(masks[c], channels_[c])) {
      return Fail("its colour mask " + std::to_string(masks[c]) + " is not one run of bits");
    }
  }
  return std::nullopt;
}

// The palette of 1 to 8 bits per pixel, and the pixel data offset past all the
// tables.
std::optional<BmpRead> Decoder::ReadPalette() {
  if (bpp_ <= 8) {
    const std::uint32_t full = 1u << bpp_;
    std::uint32_t count = full;
    if (!core_) {
      const std::uint32_t used = U32(b_, 46);
      if (used != 0 && used < full) count = used;
    }
    const std::uint32_t entry = core_ ? 3 : 4;
    std::uint64_t paletteEnd = tablesEnd_ + std::uint64_t{count} * entry;
    if (dataOffset_ < paletteEnd) {
      // Some writers store fewer entries than the header's count; take those that
      // lie before the pixel data, as long as there is at least one.
      const std::uint64_t fit = dataOffset_ > tablesEnd_ ? (dataOffset_ - tablesEnd_) / entry : 0;
      if (fit == 0)
        return Fail("its pixel data offset " + std::to_string(dataOffset_) +
                    " lies inside its header");
      count = static_cast<std::uint32_t>(fit);
      paletteEnd = tablesEnd_ + std::uint64_t{count} * entry;
    }
    if (b_.size() < paletteEnd) return Short(paletteEnd, "its palette");
    palette_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(tablesEnd_ + std::uint64_t{i} * entry);
      palette_[i] = Rgb(static_cast<unsigned char>(b_[at + 2]),
                        static_cast<unsigned char>(b_[at + 1]), static_cast<unsigned char>(b_[at]));
    }
    tablesEnd_ += std::uint64_t{count} * entry;
  }
  if (dataOffset_ < tablesEnd_) {
    return Fail("its pixel data offset " + std::to_string(dataOffset_) + " lies inside its header");
  }
  return std::nullopt;
}

bool Decoder::PaletteColour(std::uint32_t index, Colour& out, std::string& why) const {
  if (index >= palette_.size()) {
    why = "a pixel uses palette index " + std::to_string(index) + " of a palette of " +
          std::to_string(palette_.size()) + " colours";
    return false;
  }
  out = palette_[index];
  return true;
}

BmpRead Decoder::DecodeUncompressed() {
  const std::uint64_t stride = Stride();
  const std::uint64_t needed = dataOffset_ + stride * static_cast<std::uint64_t>(height_);
  if (b_.size() < needed) return Short(needed, "its pixel data");

  picture_.width = width_;
  picture_.height = height_;
  // Every pixel is written below, so storage of the right size is taken as it is.
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  if (picture_.pixels.size() != count) {
    picture_.pixels.clear();
    picture_.pixels.resize(count);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(b_.data());
  const std::size_t w = static_cast<std::size_t>(width_);
  // Rows are independent: large pictures are decoded on several threads. The
  // failure reported is the one of the first failing row in the file, whatever
  // the thread count.
  std::mutex failureMutex;
  int failedRow = height_;
  std::string failure;
  auto decodeRows = [&](int rFirst, int rLast) {
    std::string why;
    for (int r = rFirst; r < rLast; ++r) {
      if (!DecodeRow(data + dataOffset_ + stride * static_cast<std::uint64_t>(r), r, w, why)) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (r < failedRow) {
          failedRow = r;
          failure = why;
        }
        return;
      }
    }
  };
  const std::int64_t pixels = static_cast<std::int64_t>(width_) * height_;
  const int threads = pixels >= (std::int64_t{1} << 18)
                          ? (limits_.threads > 0 ? limits_.threads : WorkerCount())
                          : 1;
  ForEachRowRange(height_, threads, decodeRows);
  if (failedRow < height_) return Fail(failure);
  BmpRead r;
  r.kind = BmpRead::Kind::Loaded;
  r.picture = std::move(picture_);
  return r;
}

bool Decoder::DecodeRow(const unsigned char* row, int r, std::size_t w, std::string& why) {
  const int y = topDown_ ? r : height_ - 1 - r;
  Colour* out = picture_.pixels.data() + static_cast<std::size_t>(y) * w;
  switch (bpp_) {
    case 24: BgrToColours(row, static_cast<int>(w), out); return true;
    case 32:
      for (std::size_t x = 0; x < w; ++x) {
        const unsigned char* p = row + 4 * x;
        const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
        out[x] = Rgb(channels_[0].Get(v), channels_[1].Get(v), channels_[2].Get(v));
      }
      return true;
    case 16:
      for (std::size_t x = 0; x < w; ++x) {
        const unsigned char* p = row + 2 * x;
        const std::uint32_t v = p[0] | (p[1] << 8);
        out[x] = Rgb(channels_[0].Get(v), channels_[1].Get(v), channels_[2].Get(v));
      }
      return true;
    default: {  // 1, 4 or 8 bits with a palette, most significant bits first
      const int perByte = 8 / bpp_;
      const unsigned mask = (1u << bpp_) - 1;
      for (std::size_t x = 0; x < w; ++x) {
        const unsigned char byte = row[x / perByte];
        const int shift = 8 - bpp_ * (static_cast<int>(x % perByte) + 1);
        if (!PaletteColour((byte >> shift) & mask, out[x], why)) return false;
      }
      return true;
    }
  }
}

// RLE8 and RLE4, bottom-up. Runs that pass the end of a row are cut at it, and a
// delta or row end that passes the last row ends the image, as Windows draws
// them; a stream that stops without its end marker leaves the rest black.
BmpRead Decoder::DecodeRle() {
  std::uint64_t end = b_.size();
  if (imageSize_ != 0) {
    const std::uint64_t declaredEnd = std::uint64_t{dataOffset_} + imageSize_;
    if (declaredEnd > b_.size()) return Short(declaredEnd, "its compressed pixel data");
    end = declaredEnd;
  }
  if (dataOffset_ > end) return Short(dataOffset_, "its compressed pixel data");
  const bool four = compression_ == kRle4;

  picture_.width = width_;
  picture_.height = height_;
  picture_.pixels.assign(static_cast<std::size_t>(width_) * height_, 0);
  const auto* data = reinterpret_cast<const unsigned char*>(b_.data());
  std::uint64_t at = dataOffset_;
  std::int64_t x = 0;
  std::int64_t row = 0;  // from the bottom
  std::string why;
  auto put = [&](std::uint32_t index) -> bool {
    if (x < width_ && row < height_) {
      Colour c;
      if (!PaletteColour(index, c, why)) return false;
      picture_.pixels[static_cast<std::size_t>(height_ - 1 - row) * width_ + x] = c;
    }
    ++x;
    return true;
  };
  bool ended = false;
  while (!ended && row < height_) {
    if (at + 2 > end) {
      if (declaredSize_ > b_.size()) return NotYet(declaredSize_);
      break;
    }
    const unsigned count = data[at];
    const unsigned value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of count pixels
      for (unsigned k = 0; k < count; ++k) {
        const unsigned index = four ? ((k % 2 == 0) ? value >> 4 : value & 0x0F) : value;
        if (!put(index)) return Fail(why);
      }
      continue;
    }
    switch (value) {
      case 0:  // end of row
        x = 0;
        ++row;
        break;
      case 1:  // end of image
        ended = true;
        break;
      case 2:  // delta
        if (at + 2 > end) {
          if (declaredSize_ > b_.size()) return NotYet(declaredSize_);
          ended = true;
          break;
        }
        x += data[at];
        row += data[at + 1];
        at += 2;
        break;
      default: {  // value literal pixels, padded to a 16-bit boundary
        const std::uint64_t bytes = four ? (value + 1) / 2 : value;
        const std::uint64_t padded = (bytes + 1) / 2 * 2;
        if (at + padded > end && at + bytes > end) {
          if (declaredSize_ > b_.size()) return NotYet(declaredSize_);
          return Fail("its compressed pixel data is cut short inside a literal run");
        }
        for (unsigned k = 0; k < value; ++k) {
          const unsigned char byte = data[at + (four ? k / 2 : k)];
          const unsigned index = four ? ((k % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte;
          if (!put(index)) return Fail(why);
        }
        at += padded;
      }
    }
  }
  BmpRead r;
  r.kind = BmpRead::Kind::Loaded;
  r.picture = std::move(picture_);
  return r;
}

}  // namespace

BmpRead DecodeBmp(std::string_view bytes, std::string_view name, const BmpLimits& limits) {
  return Decoder(bytes, name, limits).Run();
}

BmpRead DecodeBmp(std::string_view bytes, std::string_view name, const BmpLimits& limits,
                  std::vector<Colour>&& storage) {
  return Decoder(bytes, name, limits, std::move(storage)).Run();
}

BmpRows ReadBmpRows(std::string_view bytes, std::string_view name, const BmpLimits& limits,
                    std::vector<Colour>&& storage) {
  return Decoder(bytes, name, limits, std::move(storage)).RunToRows();
}

}  // namespace snaplore::pictures
