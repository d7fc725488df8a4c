// The BMP decoder on every form it reads, on malformed and unfinished files, and
// the writer's exact layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_builder.h"
#include "pictures/bmp.h"
#include "pictures/area_resampler.h"
#include "patterns.h"

namespace snaplore::pictures {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::Rows;

// The picture most cases encode, 3 x 2, top row first.
const Colour A = PackRGB(255, 0, 0), B = PackRGB(0, 255, 0), C = PackRGB(0, 0, 255);
// D has three different channel values, so a decoder that swaps red and blue is caught on it as
// well as on A and C.
const Colour D = PackRGB(10, 20, 30), E = PackRGB(255, 255, 255), F = PackRGB(0, 0, 0);
const std::vector<Colour> kSix = {A, B, C, D, E, F};
// The colours of kSix in the same index order, but with red in bits 16 to 23, where a Colour has
// blue. BuildBmp writes the low byte first, so A, 0xFF0000 here, is stored as 00 00 FF.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF,
                                             0x0A141E, 0xFFFFFF, 0x000000};

// A Colour keeps red in its low byte and blue in bits 16 to 23, so the highest channel goes out
// first to give the file's order: D becomes the bytes 30, 20, 10.
std::string Bgr(Colour c) {
  return Bytes({static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>(c & 0xFF)});
}
// The row is left unpadded; callers pass it through Rows, which brings the 9 bytes of three pixels
// to 12.
std::string Row24(std::initializer_list<Colour> cs) {
  std::string s;
  for (Colour c : cs) s += Bgr(c);
  return s;
}
std::string Row32(std::initializer_list<Colour> cs, int top) {
  std::string s;
  for (Colour c : cs) s += Bgr(c) + Bytes({top});
  return s;
}
// Low byte first, as BMP stores its numbers: 0x7C00 becomes 00 7C.
std::string Row16(std::initializer_list<std::uint32_t> vs) {
  std::string s;
  for (std::uint32_t v : vs) s += Bytes({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8)});
  return s;
}

// Compression, masks, palette and colorsUsed keep their defaults, so a caller that needs them sets
// them afterwards on the returned value.
BmpFields Shape(std::uint32_t header, int bpp, std::string pixels, int width = 3, int height = 2) {
  BmpFields s;
  s.headerSize = header;
  s.bpp = static_cast<std::uint16_t>(bpp);
  s.width = width;
  s.height = height;
  s.pixels = std::move(pixels);
  return s;
}

// The expected pixels are in top-down order whatever the sign of shape.height, so one list serves
// both storage orders.
struct FormCase {
  const char* name;
  BmpFields shape;
  std::vector<Colour> want;  // top row first
};

std::vector<FormCase> FormCases() {
  std::vector<FormCase> cases;
  // A positive height stores the bottom row first, hence D, E, F ahead of A, B, C.
  const std::string bottomUp24 = Rows({Row24({D, E, F}), Row24({A, B, C})});
  cases.push_back({"24-bit bottom-up", Shape(40, 24, bottomUp24), kSix});
  {
    BmpFields s = Shape(40, 24, Rows({Row24({A, B, C}), Row24({D, E, F})}));
    s.height = -2;
    cases.push_back({"24-bit top-down", s, kSix});
  }
  // With the 12-byte header BuildBmp writes width and height as 16-bit numbers and no compression
  // or colour count, so the decoder has to do without those fields.
  cases.push_back({"24-bit core header", Shape(12, 24, bottomUp24), kSix});
  cases.push_back({"24-bit V4 header", Shape(108, 24, bottomUp24), kSix});
  cases.push_back({"24-bit V5 header", Shape(124, 24, bottomUp24), kSix});
  cases.push_back({"24-bit OS/2 2 header", Shape(64, 24, bottomUp24), kSix});
  cases.push_back({"32-bit, top byte ignored",
                   Shape(40, 32, Rows({Row32({D, E, F}, 0x80), Row32({A, B, C}, 0xFF)})), kSix});
  {
    // Bit fields with the channels in the other byte order (red lowest in memory).
    BmpFields s = Shape(40, 32, "");
    // Compression 3 takes each channel from its mask. Red is now the lowest byte, and the fourth
    // byte, 0x11, lies outside all three masks, so it must not show in any colour.
    s.compression = 3;
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    auto rgbx = [](std::initializer_list<Colour> cs) {
      std::string r;
      for (Colour c : cs)
        r += Bytes({static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                    static_cast<int>((c >> 16) & 0xFF), 0x11});
      return r;
    };
    s.pixels = Rows({rgbx({D, E, F}), rgbx({A, B, C})});
    cases.push_back({"32-bit bit fields after a 40-byte header", s, kSix});
    // The pixels stay the same while the masks move: BuildBmp puts them behind a 40-byte header
    // but inside a larger one. At 56 bytes a fourth mask of 0 is written too; at 52 the resize to
    // the header size cuts that one off.
    s.headerSize = 56;
    cases.push_back({"32-bit bit fields inside a 56-byte header", s, kSix});
    s.headerSize = 52;
    cases.push_back({"32-bit bit fields inside a 52-byte header", s, kSix});
  }
  // 16 bits: 5-bit values widen by repeating their bits (31 -> 255, 16 -> 132, 1 -> 8).
  const std::vector<Colour> want16 = {PackRGB(255, 0, 0),     PackRGB(0, 255, 0),
                                      PackRGB(0, 0, 132),     PackRGB(8, 16, 24),
                                      PackRGB(255, 255, 255), PackRGB(0, 0, 0)};
  // The first stored value has red 1, green 2 and blue 3, which widen to 8, 16 and 24. 0x8000 sets
  // just the bit that belongs to no channel, so it must come out black.
  cases.push_back({"16-bit 555",
                   Shape(40, 16,
                         Rows({Row16({1u << 10 | 2u << 5 | 3u, 0x7FFF, 0x8000}),
                               Row16({0x7C00, 0x03E0, 0x0010})})),
                   want16});
  {
    // 565: green has 6 bits (63 -> 255, 32 -> 130).
    BmpFields s =
        Shape(40, 16, Rows({Row16({0xF800, 0x07E0, 0x001F}), Row16({0x0400, 0xFFFF, 0x0000})}));
    // 0x0400 is bit 10, the top bit of the green mask: shifted down by 5 it is 32, and 32 * 4 + 32
    // / 16 gives 130.
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    const std::vector<Colour> want = {
        PackRGB(0, 130, 0), E, F, PackRGB(255, 0, 0), PackRGB(0, 255, 0), PackRGB(0, 0, 255)};
    cases.push_back({"16-bit 565 bit fields after the header", s, want});
    s.headerSize = 124;
    cases.push_back({"16-bit 565 bit fields in a V5 header", s, want});
    // Compression 6 has four masks instead of three. Behind the 40-byte header they take 16 bytes,
    // so the pixel data begins at 14 + 40 + 16 = 70.
    s.compression = 6;
    s.headerSize = 40;
    s.masks = {0xF800, 0x07E0, 0x001F, 0};
    cases.push_back({"16-bit 565 alpha bit fields", s, want});
  }
  {
    BmpFields s = Shape(40, 8, Rows({Bytes({3, 4, 5}), Bytes({0, 1, 2})}));
    s.palette = kPalette;
    s.colorsUsed = 6;
    cases.push_back({"8-bit palette of 6", s, kSix});
    s.headerSize = 12;
    // The core header has no field for the number of colours, so an 8-bit file must carry all 256
    // entries. colorsUsed is still 6 here, but BuildBmp doesn't write it for this header.
    s.palette.resize(256, 0);
    cases.push_back({"8-bit core header, 3-byte palette", s, kSix});
  }
  {
    BmpFields s = Shape(40, 4, Rows({Bytes({0x34, 0x50}), Bytes({0x01, 0x20})}));
    s.palette = kPalette;
    // colorsUsed stays 0, which stands for the full 16 entries of a 4-bit picture. The filler
    // colour is used by no pixel, so it would show up if an index were read wrongly. The high half
    // of a byte is the left pixel: 0x34 0x50 gives 3, 4, 5 and one unused half.
    s.palette.resize(16, 0x123456);
    cases.push_back({"4-bit palette", s, kSix});
  }
  {
    // 1 bit: 10 pixels wide, so one row spans two bytes.
    BmpFields s = Shape(40, 1, Rows({Bytes({0x80, 0x40}), Bytes({0xAA, 0x80})}), 10, 2);
    s.palette = {0x000000, 0xFFFFFF};
    std::vector<Colour> want;
    want.reserve(20);
    // The top row is stored second: 0xAA 0x80 has its bits set at x = 0, 2, 4, 6 and 8. In the
    // bottom row, 0x80 sets x = 0 and 0x40 sets x = 9. The highest bit of a byte is its leftmost
    // pixel.
    for (int x = 0; x < 10; ++x) want.push_back((x % 2 == 0 && x < 9) ? E : F);
    for (int x = 0; x < 10; ++x) want.push_back(x == 0 || x == 9 ? E : F);
    cases.push_back({"1-bit palette", s, want});
  }
  {
    // RLE8: bottom row as three runs, top row as a literal run, then the end.
    BmpFields s = Shape(40, 8, Bytes({1, 3, 1, 4, 1, 5, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}));
    // The pairs 1,3 1,4 1,5 are runs of one pixel each and 0,0 ends the row. In the top row 0,3
    // announces three literal indices, 0 1 2, followed by a zero byte because literal runs are
    // padded to an even length. 0,1 ends the picture.
    s.compression = 1;
    s.palette = kPalette;
    s.colorsUsed = 6;
    cases.push_back({"RLE8", s, kSix});
    // A delta moves up to the top row at the second pixel; skipped pixels are black.
    s.pixels = Bytes({1, 3, 0, 2, 0, 1, 2, 1, 0, 1});
    // 1,3 puts D at the left of the bottom row, leaving the position at x = 1. 0,2,0,1 moves 0
    // across and 1 up, and 2,1 then writes B at x = 1 and 2 of the top row.
    cases.push_back({"RLE8 with a delta", s, {F, B, B, D, F, F}});
    // Missing end marker: the rest stays black. A run past the row end is cut.
    s.pixels = Bytes({5, 4});
    // The run asks for five pixels of index 4 in a row of three. The two left over are dropped and
    // must not run on into the top row, which therefore stays black.
    cases.push_back({"RLE8 run cut at the row end, no end marker", s, {F, F, F, E, E, E}});
  }
  {
    BmpFields s = Shape(40, 4, Bytes({0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1}));
    // In RLE4 a byte holds two indices. 0,3 with 0x34 0x50 is a literal run of 3, 4, 5; the run
    // 2,0x01 alternates between both halves and gives 0, 1; the run 1,0x20 uses the high half
    // alone and gives 2.
    s.compression = 2;
    s.palette = kPalette;
    s.colorsUsed = 6;
    cases.push_back({"RLE4", s, kSix});
  }
  return cases;
}

// The picture that rows hold, read row by row as the resampler reads them.
Picture PictureOfRows(const PictureRows& rows) {
  Picture p;
  p.width = rows.width;
  p.height = rows.height;
  // The cast comes before the multiplication so that the product is formed in size_t, not in int.
  p.pixels.resize(static_cast<std::size_t>(rows.width) * rows.height);
  for (int y = 0; y < rows.height; ++y) {
    Colour* line = p.pixels.data() + static_cast<std::size_t>(y) * rows.width;
    // Rows that lie in the file are three bytes per pixel and need converting; the other layout
    // already holds whole Colour values, which can be copied.
    if (rows.layout == PictureRows::Layout::Bgr24) {
      BgrToColours(rows.Row(y), rows.width, line);
    } else {
      const auto* from = reinterpret_cast<const Colour*>(rows.Row(y));
      std::copy(from, from + rows.width, line);
    }
  }
  return p;
}

// ReadBmpRows says what DecodeBmp says of the same bytes, and its rows hold the
// decoded picture: in the file's own bytes for a 24-bit uncompressed file (the
// storage given back untouched), in the decoded colour values otherwise.
void ExpectRowsAgree(std::string_view bytes, const BmpRead& decoded, const std::string& what) {
  // The storage is not empty, so that it has a buffer whose address can be recognised later. The
  // address is taken before the move, since the moved-from vector no longer owns that buffer.
  std::vector<Colour> storage(5, 0xDEADBEEFu);
  const Colour* lent = storage.data();
  const BmpRows r = ReadBmpRows(bytes, what, {}, std::move(storage));
  EXPECT_EQ(r.read.kind, decoded.kind) << what;
  EXPECT_EQ(r.read.problem, decoded.problem) << what;
  // A failed or unfinished read has no rows to compare, so the check ends with the kind and the
  // message.
  if (!decoded.loaded()) return;
  EXPECT_EQ(PictureOfRows(r.rows).pixels, decoded.picture.pixels) << what;
  const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
  // The top row's address tells where the rows live. For a bottom-up file it is the last row
  // stored, which is still inside the bytes. The bytes must outlive the rows, as the rows point
  // into them.
  const bool inBytes = r.rows.top >= first && r.rows.top < first + bytes.size();
  const bool bgr = r.rows.layout == PictureRows::Layout::Bgr24;
  EXPECT_EQ(inBytes, bgr) << what;
  if (bgr) {
    EXPECT_EQ(r.read.picture.pixels.data(), lent) << what << ": the storage comes back";
  } else {
    // Here the rows point into the pixels held by r itself, so they can be used just as long as
    // r.read keeps that buffer.
    EXPECT_EQ(r.rows.top, reinterpret_cast<const unsigned char*>(r.read.picture.pixels.data()))
        << what;
  }
}

TEST(DecodeBmp, ReadsEveryForm) {
  for (const FormCase& c : FormCases()) {
    const std::string bytes = BuildBmp(c.shape);
    const BmpRead r = DecodeBmp(bytes, c.name);
    ASSERT_EQ(r.kind, BmpRead::Kind::Loaded) << c.name << ": " << r.problem;
    EXPECT_EQ(r.picture.width, c.shape.width) << c.name;
    // The height decoded is positive also for a top-down file, where the header has it negative.
    EXPECT_EQ(r.picture.height, c.shape.height < 0 ? -c.shape.height : c.shape.height) << c.name;
    EXPECT_EQ(r.picture.pixels, c.want) << c.name;
    ExpectRowsAgree(bytes, r, c.name);
  }
}

// The 24-bit rows of files of every width (every row padding) both ways up,
// read where they lie: the top row first, each row a stride from the last.
TEST(ReadBmpRows, LeavesTwentyFourBitRowsInTheFileWithTheirPadding) {
  // These widths give all four paddings: 4 needs none, 1, 5 and 13 need one byte, 2 needs two, 3
  // and 7 need three.
  for (int width : {1, 2, 3, 4, 5, 7, 13}) {
    for (bool topDown : {false, true}) {
      Picture p = testing::MakePattern(width, 3, testing::Pattern::Random, 9);
      // A 24-bit file has no place for the top byte of a Colour, so it is cleared before the
      // picture serves as the expected result.
      for (Colour& c : p.pixels) c &= 0xFFFFFF;
      std::vector<std::string> rows;
      for (int y = 0; y < 3; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += Bgr(p.At(x, topDown ? y : 2 - y));
        rows.push_back(row);
      }
      BmpFields s = Shape(40, 24, Rows(rows), width, topDown ? -3 : 3);
      const std::string bytes = BuildBmp(s);
      const std::string what = std::to_string(width) + (topDown ? " top-down" : " bottom-up");
      const BmpRows r = ReadBmpRows(bytes, what, {}, {});
      ASSERT_EQ(r.read.kind, BmpRead::Kind::Loaded) << what << ": " << r.read.problem;
      // Rounds the row up to a multiple of 4: width 5 gives (15 + 3) / 4 * 4 = 16. The type is
      // signed because the stride is negated for bottom-up files, where the next row down lies
      // earlier in the file.
      const std::ptrdiff_t stride = (3 * width + 3) / 4 * 4;
      EXPECT_EQ(r.rows.stride, topDown ? stride : -stride) << what;
      // Offset 54 is the 14-byte file header plus the 40-byte info header. The row stored there is
      // the top one of a top-down file and the last of the three in a bottom-up one.
      EXPECT_EQ(r.rows.Row(topDown ? 0 : 2),
                reinterpret_cast<const unsigned char*>(bytes.data()) + 54)
          << what;
      EXPECT_EQ(PictureOfRows(r.rows).pixels, p.pixels) << what;
    }
  }
}

TEST(DecodeBmp, TruncatedPaletteTakesTheEntriesBeforeThePixels) {
  // The header announces 256 colours, but the pixel data begins after 6.
  BmpFields s = Shape(40, 8, Rows({Bytes({3, 4, 5}), Bytes({0, 1, 2})}));
  s.palette = kPalette;
  // colorsUsed is left at 0, which for 8 bits means 256 colours. The full table is built first so
  // that the header is right, and then cut down.
  s.palette.resize(256);
  std::string bytes = BuildBmp(s);
  // Move the pixels right behind the sixth entry and fix the offset.
  const std::size_t paletteAt = 14 + 40;
  const std::string pixels = s.pixels;
  // Keeps 54 bytes of headers and 24 of palette, then adds the 8 bytes of pixels, 86 bytes in all.
  bytes = bytes.substr(0, paletteAt + 6 * 4) + pixels;
  const std::uint32_t offset = static_cast<std::uint32_t>(paletteAt + 24);
  const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
  // Writes the new pixel offset, 78, at byte 10 and the new file size, 86, at byte 2, low byte
  // first. Without this the header would still describe the longer file, with pixels at 1078 and a
  // size of 1086.
  for (int i = 0; i < 4; ++i) {
    bytes[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    bytes[2 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  const BmpRead r = DecodeBmp(bytes, "short palette.bmp");
  ASSERT_EQ(r.kind, BmpRead::Kind::Loaded) << r.problem;
  EXPECT_EQ(r.picture.pixels, kSix);
}

// says is a fragment that the message must contain, so the rest of the wording can change without
// breaking a case.
struct BadCase {
  const char* name;
  std::string bytes;
  BmpRead::Kind kind;
  const char* says;
};

std::vector<BadCase> BadCases() {
  const BmpFields good = Shape(40, 24, Rows({Row24({D, E, F}), Row24({A, B, C})}));
  // Each call changes a fresh copy of the good picture, so no fault carries over from one case to
  // the next.
  auto with = [&](auto change) {
    BmpFields s = good;
    change(s);
    return BuildBmp(s);
  };
  std::vector<BadCase> cases;
  using K = BmpRead::Kind;
  cases.push_back({"not a BMP", "GIF89a and more bytes than a header", K::Failed,
                   "does not begin with \"BM\""});
  cases.push_back({"unknown header size", with([](BmpFields& s) { s.headerSize = 30; }), K::Failed,
                   "header size 30"});
  cases.push_back({"zero width", with([](BmpFields& s) { s.width = 0; }), K::Failed, "width is 0"});
  cases.push_back(
      {"negative width", with([](BmpFields& s) { s.width = -3; }), K::Failed, "width is -3"});
  cases.push_back(
      {"zero height", with([](BmpFields& s) { s.height = 0; }), K::Failed, "height is 0"});
  // The width is one past the limit, and the pixel data is far too short for it as well. The
  // expected message requires that the limit is reported ahead of the missing data.
  cases.push_back(
      {"too wide", with([](BmpFields& s) { s.width = 16385; }), K::Failed, "more than the 16384"});
  // The product of the two sides is about 4.6 * 10^18, far beyond 32 bits, so a size worked out in
  // int would overflow before it could be compared.
  cases.push_back({"too many pixels", with([](BmpFields& s) {
                     s.width = 0x7FFFFFFF;
                     s.height = -0x7FFFFFFF;
                   }),
                   K::Failed, "more than"});
  // The positive counterpart of INT32_MIN, 2147483648, doesn't fit in 32 signed bits, so the
  // height can't simply be negated in that type.
  cases.push_back({"most negative height", with([](BmpFields& s) { s.height = INT32_MIN; }),
                   K::Failed, "more than"});
  cases.push_back(
      {"7 bits per pixel", with([](BmpFields& s) { s.bpp = 7; }), K::Failed, "7 bits per pixel"});
  cases.push_back(
      {"two planes", with([](BmpFields& s) { s.planes = 2; }), K::Failed, "2 colour planes"});
  cases.push_back(
      {"JPEG inside", with([](BmpFields& s) { s.compression = 4; }), K::Failed, "JPEG"});
  cases.push_back({"PNG inside", with([](BmpFields& s) { s.compression = 5; }), K::Failed, "PNG"});
  cases.push_back({"unknown compression", with([](BmpFields& s) { s.compression = 11; }), K::Failed,
                   "compression 11"});
  cases.push_back(
      {"RLE8 at 24 bits", with([](BmpFields& s) { s.compression = 1; }), K::Failed, "RLE8"});
  cases.push_back({"RLE top-down", with([](BmpFields& s) {
                     s.compression = 1;
                     s.bpp = 8;
                     s.height = -2;
                     s.palette = {0};
                   }),
                   K::Failed, "top-down"});
  cases.push_back({"bit fields at 24 bits", with([](BmpFields& s) {
                     s.compression = 3;
                     s.masks = {1, 2, 4};
                   }),
                   K::Failed, "bit fields with 24"});
  // 0x0F0F is two groups of four bits with a gap between them. The masks don't overlap, so the gap
  // is the sole reason to refuse them.
  cases.push_back({"mask with a gap", with([](BmpFields& s) {
                     s.bpp = 32;
                     s.compression = 3;
                     s.masks = {0x0F0F, 0xF0, 0xF0000};
                   }),
                   K::Failed, "not one run of bits"});
  cases.push_back({"16-bit mask too wide", with([](BmpFields& s) {
                     s.bpp = 16;
                     s.compression = 3;
                     s.masks = {0x1F0000, 0x7E0, 0x1F};
                   }),
                   K::Failed, "beyond its 16 bits"});
  cases.push_back({"offset inside the header", with([](BmpFields& s) { s.dataOffset = 20; }),
                   K::Failed, "inside its header"});
  cases.push_back({"palette index out of range", with([](BmpFields& s) {
                     s.bpp = 8;
                     s.palette = {0, 0xFFFFFF};
                     s.colorsUsed = 2;
                     s.pixels = Rows({Bytes({0, 1, 5}), Bytes({0, 0, 0})});
                   }),
                   K::Failed, "palette index 5 of a palette of 2"});
  cases.push_back({"RLE palette index out of range", with([](BmpFields& s) {
                     s.bpp = 8;
                     s.compression = 1;
                     s.palette = {0, 0xFFFFFF};
                     s.colorsUsed = 2;
                     s.pixels = Bytes({2, 9, 0, 1});
                   }),
                   K::Failed, "palette index 9"});
  // The file size field defaults to the true size, 54 + 13 = 67, so the file claims to be whole
  // while the picture needs 24 bytes of pixels. That makes it malformed rather than unfinished;
  // the case "pixel data still coming" has the same pixels but a size field of 78.
  cases.push_back({"pixel data beyond a truthful-looking end",
                   with([](BmpFields& s) { s.pixels.resize(13); }), K::Failed,
                   "ends past the end of the file"});
  // BuildBmp leaves an offset this large unpadded, so the file has 78 bytes. The size field of 70
  // is already reached, which means that waiting for more data could not help.
  cases.push_back({"offset far past the end", with([](BmpFields& s) {
                     s.dataOffset = 0xFFFFFF00u;
                     s.fileSize = 70;
                   }),
                   K::Failed, "ends past the end of the file"});
  // Shorter than the header promises: the writer is not done yet.
  cases.push_back({"empty", "", K::Incomplete, "not complete yet"});
  cases.push_back({"one byte", "B", K::Incomplete, "not complete yet"});
  cases.push_back({"pixel data still coming", with([](BmpFields& s) {
                     s.fileSize = 78;
                     s.pixels.resize(13);
                   }),
                   K::Incomplete, "holds 67 bytes of 78"});
  // The size field is the whole file as promised: 54 bytes of headers, 4 of palette and 40 of RLE
  // data make 98, of which 60 are there.
  cases.push_back({"RLE still coming", with([](BmpFields& s) {
                     s.bpp = 8;
                     s.compression = 1;
                     s.palette = {0};
                     s.pixels = Bytes({1, 0});
                     s.imageSize = 40;
                     s.fileSize = 98;
                   }),
                   K::Incomplete, "not complete yet"});
  return cases;
}

TEST(DecodeBmp, RefusesMalformedFilesClearlyAndWaitsForUnfinishedOnes) {
  for (const BadCase& c : BadCases()) {
    const BmpRead r = DecodeBmp(c.bytes, "Shot 4.bmp");
    EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.problem;
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << c.name << ": " << r.problem;
    // The name on a line of its own.
    EXPECT_NE(("\n" + r.problem + "\n").find("\nShot 4.bmp\n"), std::string::npos)
        << c.name << ": " << r.problem;
    // A refused file must leave no partly decoded picture behind.
    EXPECT_TRUE(r.picture.pixels.empty()) << c.name;
    ExpectRowsAgree(c.bytes, r, "Shot 4.bmp");
  }
}

TEST(DecodeBmp, EveryPrefixOfAFileBeingWrittenIsIncomplete) {
  for (const FormCase& c : FormCases()) {
    const std::string whole = BuildBmp(c.shape);
    const bool rle = c.shape.compression == 1 || c.shape.compression == 2;
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // The prefix is a view of the same bytes, so the address checks in ExpectRowsAgree work on
      // it without a copy.
      const BmpRead r = DecodeBmp(std::string_view(whole).substr(0, n), c.name);
      ExpectRowsAgree(std::string_view(whole).substr(0, n), r, c.name);
      // Sits after ExpectRowsAgree, so that both readers are still compared on these last two
      // prefixes, whatever kind they give.
      if (rle && n >= whole.size() - 2) continue;  // only the end marker missing: readable
      EXPECT_EQ(r.kind, BmpRead::Kind::Incomplete)
          << c.name << " cut to " << n << ": " << r.problem;
    }
  }
}

TEST(DecodeBmp, HonoursACallersSmallerLimit) {
  const std::string bytes = BuildBmp(Shape(40, 24, Rows({Row24({D, E, F}), Row24({A, B, C})})));
  // The picture is 3 x 2, so a side limit of 2 and a pixel limit of 5 are each one too small.
  // Limits of exactly 3 and 6 let it through: both are inclusive.
  EXPECT_EQ(DecodeBmp(bytes, "x", BmpLimits{2, 100}).kind, BmpRead::Kind::Failed);
  EXPECT_EQ(DecodeBmp(bytes, "x", BmpLimits{100, 5}).kind, BmpRead::Kind::Failed);
  EXPECT_EQ(DecodeBmp(bytes, "x", BmpLimits{3, 6}).kind, BmpRead::Kind::Loaded);
}

// The bytes a file's header says its picture needs: what a reader takes of it.
TEST(BmpFileBytesNeeded, IsTheWholeFileOfEveryForm) {
  for (const FormCase& c : FormCases()) {
    const std::string whole = BuildBmp(c.shape);
    EXPECT_EQ(BmpFileBytesNeeded(whole, {}), whole.size()) << c.name;
  }
}

TEST(BmpFileBytesNeeded, LeavesMalformedOrHugeHeadersToTheDecoder) {
  BmpFields huge = Shape(40, 24, "", 16384, 16385);
  BmpFields rle = Shape(40, 8, Bytes({0, 1}), 64, 48);
  rle.compression = 1;
  rle.palette = {0};
  // Has to be set explicitly, because for RLE data the builder otherwise fills in the length of
  // the pixels, here 2.
  rle.imageSize = 0;  // no size given: the longest sensible stream
  const std::string rleHead = BuildBmp(rle);
  // The RLE sum allows each pixel a two-byte run of its own, each row a two-byte end and the
  // picture a two-byte end: 58 + 6144 + 96 + 2 = 6300. A result of 0 means that the header gives
  // no usable size.
  const struct {
    const char* name;
    std::string head;
    std::uint64_t needed;
  } cases[] = {
      {"not a BMP", "PK\x03\x04" + std::string(60, '\0'), 0},
      {"cut inside its header", BuildBmp(Shape(40, 24, "", 4, 4)).substr(0, 30), 0},
      {"more pixels than the limit", BuildBmp(huge), 0},
      {"RLE without a size", rleHead, 14 + 40 + 4 + 2 * 64 * 48 + 2 * 48 + 2},
  };
  for (const auto& c : cases) EXPECT_EQ(BmpFileBytesNeeded(c.head, {}), c.needed) << c.name;
}

TEST(DecodeBmp, HugeRleHeaderIsRefusedBeforeAllocating) {
  // The whole RLE stream is two bytes, so the size of the file gives no hint of the 268,451,840
  // pixels its header asks for.
  BmpFields s = Shape(40, 8, Bytes({0, 1}), 16384, 16385);
  s.compression = 1;
  s.palette = {0};
  const BmpRead r = DecodeBmp(BuildBmp(s), "huge.bmp");
  EXPECT_EQ(r.kind, BmpRead::Kind::Failed);
}

TEST(DecodeBmp, LargePicturesDecodeAlikeOnAnyNumberOfThreads) {
  // 600 x 600 is decoded on several threads; the failure named is the first in
  // the file's row order, whichever thread meets it.
  BmpFields s = Shape(40, 8, "", 600, 600);
  s.palette = {0x000000, 0xFFFFFF};
  s.colorsUsed = 2;
  std::vector<std::string> rows(600, std::string(600, '\1'));
  // Row 500 is set first but lies later in the file than row 100, so index 7 must be reported even
  // if the thread that meets the 9 is done sooner.
  rows[500][3] = 9;
  rows[100][7] = 7;
  s.pixels = Rows(rows);
  const std::string bad = BuildBmp(s);
  for (int threads : {1, 3, 16}) {
    const BmpRead r =
        DecodeBmp(bad, "big.bmp", BmpLimits{kMaxPictureSide, kMaxPicturePixels, threads});
    EXPECT_EQ(r.kind, BmpRead::Kind::Failed) << threads;
    EXPECT_NE(r.problem.find("palette index 7 "), std::string::npos)
        << threads << ": " << r.problem;
  }
  Picture p = testing::MakePattern(700, 500, testing::Pattern::Random, 3);
  for (Colour& c : p.pixels) c &= 0xFFFFFF;
  const std::string good = EncodeBmp(p);
  for (int threads : {1, 5, 16}) {
    const BmpRead r =
        DecodeBmp(good, "big.bmp", BmpLimits{kMaxPictureSide, kMaxPicturePixels, threads});
    ASSERT_EQ(r.kind, BmpRead::Kind::Loaded) << r.problem;
    EXPECT_EQ(r.picture.pixels, p.pixels) << threads;
  }
}

// ---------------------------------------------------------------------------
// Writing.

TEST(EncodeBmp, WritesA24BitBottomUpFileWithPaddedRows) {
  // The top byte set on C must not reach the file, which the comparison with the builder's bytes
  // would reveal.
  Picture p = BitmapToPicture(3, 2, {A, B, C | 0xFF000000u, D, E, F});
  const std::string bytes = EncodeBmp(p);
  const std::string want = BuildBmp(Shape(40, 24, Rows({Row24({D, E, F}), Row24({A, B, C})})));
  ASSERT_EQ(bytes.size(), 54u + 2 * 12u);
  // Same layout as the builder's, apart from the image size field (34) that the
  // writer fills in.
  EXPECT_EQ(bytes.substr(0, 34), want.substr(0, 34));
  // Two rows of 12 bytes. The builder leaves this field 0 for uncompressed data, which is why the
  // comparison goes on at byte 38, behind its four bytes.
  EXPECT_EQ(static_cast<unsigned char>(bytes[34]), 24u);
  EXPECT_EQ(bytes.substr(38), want.substr(38));
}

TEST(EncodeBmp, RoundTripsThroughTheDecoder) {
  // Widths below, at and past the four-pixel steps, with padded rows.
  for (auto [w, h] :
       {std::pair{1, 1}, {2, 3}, {5, 1}, {6, 2}, {7, 9}, {17, 3}, {512, 512}, {1030, 3}}) {
    Picture p = testing::MakePattern(w, h, testing::Pattern::Random, 11);
    // The encoded bytes are a temporary that is gone after this statement. That works with
    // DecodeBmp, whose picture holds its own pixels, but rows from ReadBmpRows could be left
    // pointing into freed memory.
    const BmpRead r = DecodeBmp(EncodeBmp(p), "round trip");
    ASSERT_EQ(r.kind, BmpRead::Kind::Loaded) << r.problem;
    for (Colour& c : p.pixels) c &= 0xFFFFFF;
    EXPECT_EQ(r.picture.pixels, p.pixels) << w << "x" << h;
  }
}

TEST(EncodeBmp, FillsABufferKeptFromAnEarlierPictureCompletely) {
  for (auto [w, h] : {std::pair{5, 3}, {7, 2}, {18, 4}}) {
    const Picture p = testing::MakePattern(w, h, testing::Pattern::Random, 5);
    const std::string fresh = EncodeBmp(p);
    // The filler is not zero, so a header or padding byte that the encoder skips would keep 0xAB
    // and show up in the comparison. The widths 5, 7 and 18 leave 1, 3 and 2 bytes of padding.
    std::string kept(fresh.size(), '\xAB');  // the same size: kept as it is
    EncodeBmpTo(p, kept);
    EXPECT_EQ(kept, fresh) << w << "x" << h;
    for (std::size_t at = 6; at < 10; ++at) EXPECT_EQ(kept[at], '\0') << "reserved byte " << at;
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
    for (int r = 0; r < h; ++r) {
      for (std::size_t at = static_cast<std::size_t>(w) * 3; at < stride; ++at) {
        EXPECT_EQ(kept[54 + r * stride + at], '\0') << "padding of row " << r;
      }
    }
  }
}

TEST(EncodeBmp, GivesNothingForAnInvalidPicture) {
  Picture p;
  EXPECT_TRUE(EncodeBmp(p).empty());
  p.width = 2;
  p.height = 2;
  // Three pixels where 2 x 2 needs four: encoding this would read past the end of the vector.
  p.pixels.resize(3);
  EXPECT_TRUE(EncodeBmp(p).empty());
}

// Files written by another program (ImageMagick), each beside the raw RGB bytes
// that program reads from it.
namespace files {

std::string ReadData(const std::string& name) {
  std::string path = std::string(PICTURES_TEST_DATA) + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that can't be opened comes back as an empty string, which the test below turns into a
  // failure with the file's name.
  if (f == nullptr) return {};
  std::string bytes;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

TEST(DecodeBmp, ReadsFilesOfAnotherWriterAsItDoes) {
  for (const char* name :
       {"rgb24", "v5_24", "argb32", "rgb555", "rgb565", "pal8", "pal4", "mono1", "rle8", "os2"}) {
    const std::string bmp = ReadData(std::string(name) + ".bmp");
    const std::string rgb = ReadData(std::string(name) + ".rgb");
    ASSERT_FALSE(bmp.empty()) << name;
    const BmpRead r = DecodeBmp(bmp, name);
    ASSERT_EQ(r.kind, BmpRead::Kind::Loaded) << name << ": " << r.problem;
    // Must hold before the loop, which reads three bytes of rgb for each pixel without checking
    // the length.
    ASSERT_EQ(rgb.size(), r.picture.pixels.size() * 3) << name;
    for (std::size_t i = 0; i < r.picture.pixels.size(); ++i) {
      // char may be signed, so a byte of 0xFF could arrive as -1; the casts keep each channel
      // between 0 and 255.
      const Colour want = PackRGB(static_cast<unsigned char>(rgb[3 * i]),
                                  static_cast<unsigned char>(rgb[3 * i + 1]),
                                  static_cast<unsigned char>(rgb[3 * i + 2]));
      ASSERT_EQ(r.picture.pixels[i], want) << name << " pixel " << i;
    }
  }
}

}  // namespace files

}  // namespace
}  // namespace snaplore::pictures
