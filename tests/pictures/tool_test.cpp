// snaplore-tool as the program's main runs it: every command's exit status and
// which stream it writes; resize, convert and the album contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/display_path.h"
#include "game/album_numbering.h"

#include "commands.h"
#include "contact_sheet.h"
#include "patterns.h"
#include "pictures/bmp.h"
#include "png_reader.h"
#include "resize_oracle.h"
#include "scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace snaplore::pictures {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::WriteFile;
using tool::Args;
using L = tool::SheetLayout;

// What one run of the tool leaves behind: its exit status and the whole text of each stream, kept
// apart so that a test can tell which of the two was written.
struct ToolRun {
  int code;
  std::string out, err;
};

ToolRun Tool(const game::Game& game, const Args& args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = tool::RunTool(game, args);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {code, std::move(out), ::testing::internal::GetCapturedStderr()};
}

std::string Joined(const Args& args) {
  std::string s;
  // The space goes in front of each argument once s holds text, so {"album", "5"} gives "album 5"
  // with no space at either end, and an empty list gives "".
  for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

class ToolTest : public ::testing::Test {
 protected:
  // WriteFile makes no folders and reports no failure to open, so the texture folder has to exist
  // before a test writes into it.
  void SetUp() override { fs::create_directories(dir_ / "Data Files" / "Textures"); }
  // A path in the scratch folder, as the tool takes it.
  std::string At(const std::string& name) const { return testing::Utf8(dir_ / name); }

  testing::ScratchFolder scratch_{"snaplore-tool-"};
  const fs::path dir_ = scratch_.root();
  const game::Game game{testing::Utf8(dir_), files::SystemFileSystem()};
};

TEST_F(ToolTest, ResizeWritesTheOraclesBytes) {
  Picture src = testing::MakePattern(101, 67, testing::Pattern::SmallValued, 5);
  // Clears the top byte and keeps the low 24 bits, in the one picture that is both written to the
  // file and handed to the oracle.
  for (Colour& c : src.pixels) c &= 0xFFFFFF;
  WriteFile(dir_ / "in.bmp", EncodeBmp(src));
  // From 101 x 67 these shrink both sides, enlarge both, reduce the picture to a single pixel, and
  // widen it while lowering its height.
  for (auto [w, h] : {std::pair{37, 23}, {512, 512}, {1, 1}, {300, 2}}) {
    // Each round writes the same out.bmp, so a failed round must end the test here; otherwise the
    // file of the previous size would be compared.
    ASSERT_EQ(tool::ResizeCommand(
                  game, {At("in.bmp"), At("out.bmp"), std::to_string(w), std::to_string(h)}),
              0);
    EXPECT_EQ(ReadFile(dir_ / "out.bmp"), EncodeBmp(oracle::Resize(src, w, h))) << w << "x" << h;
  }
}

// Each command, asked for help, for its work or with a fault: the status, and the
// text on the stream it belongs on (the other one stays empty).
TEST_F(ToolTest, StatusAndStreamOfEveryCommand) {
  enum Stream { Out, Err };
  struct Case {
    Args args;
    int code;
    Stream stream;
    std::string text;  // found in that stream
  };
  WriteFile(dir_ / "in.bmp", EncodeBmp(testing::MakePattern(4, 4, testing::Pattern::Random, 1)));
  WriteFile(dir_ / "Morrowind.ini", "[General]\r\nScreen Shot Index=3\r\n");
  fs::create_directory(dir_ / "folder.ini");
  const std::vector<Case> cases = {
      {{}, 2, Err, "usage: snaplore-tool COMMAND"},
      {{"--help"}, 0, Out, "usage: snaplore-tool COMMAND"},
      {{"-h"}, 0, Out, "album N OUT.png"},
      {{"--version"}, 0, Out, "snaplore-tool "},
      {{"frobnicate"}, 2, Err, "there is no command \"frobnicate\""},
      {{"--frobnicate"}, 2, Err, "usage: snaplore-tool COMMAND"},
      {{"ini", "--help"}, 0, Out, "usage: snaplore-tool ini get"},
      {{"ini", "get", "Morrowind.ini", "General", "Screen Shot Index"}, 0, Out, "3\n"},
      {{"ini", "get", "Morrowind.ini", "General", "Absent"}, 0, Out, "\n"},
      {{"ini", "get", "none.ini", "General", "Screen Shot Index"}, 1, Err, "none.ini"},
      {{"ini", "get", "folder.ini", "General", "Screen Shot Index"}, 1, Err, "folder.ini"},
      {{"ini", "get-int", "none.ini", "General", "Screen Shot Index", "7"}, 1, Err, "none.ini"},
      {{"ini", "get-int", "Morrowind.ini", "General", "Absent", "7"}, 0, Out, "7\n"},
      {{"ini", "get-int", "Morrowind.ini", "General", "Absent", "seven"}, 2, Err, "\"seven\""},
      {{"ini", "put", "Morrowind.ini", "General", "K", "1"}, 2, Err, "no operation \"put\""},
      {{"ini", "get", "Morrowind.ini"}, 2, Err, "usage: snaplore-tool ini"},
      {{"resize", "-h"}, 0, Out, "usage: snaplore-tool resize"},
      {{"resize", "in.bmp", "out.bmp", "2", "2"},
       0,
       Out,
       "Resized in.bmp (4 x 4) to out.bmp (2 x 2)."},
      {{"resize", "missing.bmp", "out.bmp", "2", "2"}, 1, Err, "missing.bmp"},
      {{"resize", "in.bmp", "out.bmp", "2"}, 2, Err, "usage: snaplore-tool resize"},
      {{"convert", "--help"}, 0, Out, "usage: snaplore-tool convert"},
      {{"convert"}, 1, Err, "snaplore-tool: "},  // no screenshot 2 in the folder
      {{"convert", "--album", "9"},
       2,
       Err,
       "there is no album \"9\": the albums are numbered 1 to 4"},
      {{"album", "--help"}, 0, Out, "usage: snaplore-tool album N OUT.png"},
      {{"album", "4", "sheet.png"},
       0,
       Out,
       "Album 4: 0 of 25 pictures made, 25 missing, drawn into sheet.png (700 x 826).\n"
       "Its stored count (Album4Index) is 0: picture 75 comes next.\n"},
      {{"album", "5", "sheet.png"},
       2,
       Err,
       "there is no album \"5\": the albums are numbered 1 to 4"},
      {{"album", "0", "sheet.png"}, 2, Err, "there is no album \"0\""},
      {{"album", "one", "sheet.png"}, 2, Err, "there is no album \"one\""},
      {{"album", "1"}, 2, Err, "usage: snaplore-tool album"},
      {{"album", "1", "no such folder/sheet.png"}, 1, Err, "sheet.png"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tool(game, c.args);
    SCOPED_TRACE(Joined(c.args));
    EXPECT_EQ(r.code, c.code);
    const std::string& wanted = c.stream == Out ? r.out : r.err;
    const std::string& other = c.stream == Out ? r.err : r.out;
    EXPECT_NE(wanted.find(c.text), std::string::npos) << "out: " << r.out << "\nerr: " << r.err;
    EXPECT_EQ(other, "");
    if (c.stream == Err) {
      EXPECT_TRUE(r.err.rfind("usage:", 0) == 0 || r.err.rfind("snaplore-tool: ", 0) == 0) << r.err;
    }
  }
  // --version is one line: the program's name and a version text.
  const ToolRun v = Tool(game, {"--version"});
  ASSERT_GT(v.out.size(), std::string("snaplore-tool \n").size());
  EXPECT_EQ(v.out.find('\n'), v.out.size() - 1);
}

TEST_F(ToolTest, ResizeExitCodes) {
  WriteFile(dir_ / "in.bmp", EncodeBmp(testing::MakePattern(4, 4, testing::Pattern::Random, 1)));
  // Starts with the two letters of a BMP signature, but no valid header follows, so the file opens
  // and then fails to decode.
  WriteFile(dir_ / "bad.bmp", "BMnonsense");
  // Sizes that are zero, negative or not wholly a number, and a missing argument, give 2. A width
  // of 20000 is read as a number but still fails with 1, like files that can't be read or written.
  const std::vector<std::pair<tool::Args, int>> cases = {
      {{At("in.bmp"), At("out.bmp"), "0", "5"}, 2},
      {{At("in.bmp"), At("out.bmp"), "5", "-1"}, 2},
      {{At("in.bmp"), At("out.bmp"), "5x", "5"}, 2},
      {{At("in.bmp"), At("out.bmp"), "5"}, 2},
      {{At("missing.bmp"), At("out.bmp"), "5", "5"}, 1},
      {{At("bad.bmp"), At("out.bmp"), "5", "5"}, 1},
      {{At("in.bmp"), At("out.bmp"), "20000", "5"}, 1},
      {{At("in.bmp"), At("no such folder/out.bmp"), "5", "5"}, 1},
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(tool::ResizeCommand(game, args), code) << args[0] << " " << args[2];
  }
  // Holds for all the rows together, since none of them succeeds: a failed resize leaves no output
  // file behind.
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));
}

TEST_F(ToolTest, ConvertRunsOneConversion) {
  WriteFile(dir_ / "Morrowind.ini",
            "[General]\r\nScreen Shot Base Name=Shot\r\nScreen Shot Index=51\r\n");
  WriteFile(dir_ / "Shot 50.bmp",
            EncodeBmp(testing::MakePattern(40, 30, testing::Pattern::Random, 2)));
  // Three refused command lines; the screenshot must still be there after them, because the
  // successful run below needs it.
  EXPECT_EQ(tool::ConvertCommand(game, {"--album", "5"}), 2);
  EXPECT_EQ(tool::ConvertCommand(game, {"--size", "256"}), 2);
  EXPECT_EQ(tool::ConvertCommand(game, {"--frobnicate"}), 2);
  EXPECT_TRUE(fs::exists(dir_ / "Shot 50.bmp"));
  // With the index at 51 the screenshot converted is Shot 50. The run writes texture 50 and book
  // picture 51, makes the BookArt folder that SetUp didn't, and removes the screenshot.
  EXPECT_EQ(tool::ConvertCommand(game, {"--album", "3", "--size", "1024", "--loop"}), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Shot 50.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "Data Files" / "Textures" / "kel_tx_photo_50.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "Data Files" / "BookArt" / "Photo 51.bmp"));
  EXPECT_EQ(tool::ConvertCommand(game, {}), 1);  // nothing left to convert
}

// The game's paths are built with "\\"; convert shows them as this system
// writes paths, in its failures and in what it made.
TEST_F(ToolTest, ConvertNamesItsFilesWithThisPlatformsSeparator) {
  WriteFile(dir_ / "Morrowind.ini",
            "[General]\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot Index=3\r\n");
  const ToolRun missing = Tool(game, {"convert"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find(app::ForDisplay(game.Path("\\ScreenShot 2.bmp"))), std::string::npos)
      << missing.err;
  WriteFile(dir_ / "ScreenShot 2.bmp",
            EncodeBmp(testing::MakePattern(8, 6, testing::Pattern::Random, 3)));
  const ToolRun made = Tool(game, {"convert", "--size", "1024"});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out,
            "Converted \"ScreenShot 2.bmp\": " +
                app::ForDisplay("\\Data Files\\Textures\\kel_tx_photo_2.bmp") + " (1024 x 1024), " +
                app::ForDisplay("\\Data Files\\BookArt\\Photo 3.bmp") +
                " (512 x 512), archived under " + app::ForDisplay("\\Screenshots") + ".\n");
#ifndef _WIN32
  EXPECT_EQ(missing.err.find('\\'), std::string::npos) << missing.err;
  EXPECT_EQ(made.out.find('\\'), std::string::npos) << made.out;
#endif
}

// Without a Morrowind.ini to read, convert has no counter to name a screenshot
// by: it says what is wrong with the file, not which screenshot it missed.
TEST_F(ToolTest, ConvertNamesAMorrowindIniThatCannotBeRead) {
  WriteFile(dir_ / "ScreenShot 2.bmp",
            EncodeBmp(testing::MakePattern(8, 6, testing::Pattern::Random, 3)));
  const std::string ini = At("Morrowind.ini");
  const struct {
    const char* what;
    std::function<bool()> make;  // false: this system cannot make it
    std::string reason;
  } cases[] = {
      {"a folder", [&] { return fs::create_directory(dir_ / "Morrowind.ini"); },
       "It is not a regular file"},
#ifndef _WIN32
      {"a named pipe", [&] { return ::mkfifo(ini.c_str(), 0644) == 0; },
       "It is not a regular file"},
#endif
      {"not there", [] { return true; }, "It does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make());
    const ToolRun r = Tool(game, {"convert"});
    EXPECT_EQ(r.code, 1);
    // The sentence's lines on one.
    EXPECT_EQ(r.err, "snaplore-tool: Cannot read " + ini + " " + c.reason + ".\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::exists(dir_ / "ScreenShot 2.bmp")) << "nothing converted";
    std::error_code ignored;
    fs::remove(dir_ / "Morrowind.ini", ignored);
  }
}

// The PNG as both readers see it, the same pixels from each.
Picture ReadSheet(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  const testing::PngRead zlib = testing::ReadPngWithZlib(bytes);
  EXPECT_EQ(zlib.problem, "");
#ifdef SNAPLORE_TEST_LIBPNG
  const testing::PngRead png = testing::ReadPngWithLibpng(bytes);
  EXPECT_EQ(png.problem, "");
  // The comparison sits inside EXPECT_TRUE, so a mismatch prints this message and not the pixel
  // values.
  EXPECT_TRUE(png.picture.pixels == zlib.picture.pixels) << "libpng and zlib read different pixels";
#endif
  return zlib.picture;
}

// The pixels of the tile at position p, row by row.
Picture TileOf(const Picture& sheet, int p) {
  Picture t;
  t.width = t.height = L::kTile;
  // Pixel (x, y) of the tile lands at index y * kTile + x, so the result can be compared directly
  // with the pixels of a picture of the same size.
  for (int y = 0; y < L::kTile; ++y) {
    for (int x = 0; x < L::kTile; ++x)
      t.pixels.push_back(sheet.At(L::TileX(p) + x, L::TileY(p) + y));
  }
  return t;
}

// Counts the pixels of exactly colour c in the w x h rectangle whose top left corner is (x0, y0).
// A result of w * h means that the rectangle is filled with c.
int CountOf(const Picture& sheet, int x0, int y0, int w, int h, Colour c) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) n += sheet.At(x, y) == c;
  }
  return n;
}

// Album 2 with three pictures, one of them a 128 x 128 texture that the sheet
// shows pixel for pixel (rows the right way up, red and blue in their places),
// and one broken texture: the sheet is written, the broken one blank, status 1.
// The album is full, so no tile is marked.
TEST_F(ToolTest, AlbumDrawsItsPicturesAsAPngContactSheet) {
  WriteFile(dir_ / "Morrowind.ini", "[Snaplore]\r\nAlbum2Index=25\r\n");
  const fs::path tex = dir_ / "Data Files" / "Textures";
  Picture exact = testing::MakePattern(L::kTile, L::kTile, testing::Pattern::Random, 9);
  for (Colour& c : exact.pixels) c &= 0xFFFFFF;
  Picture red{512, 512, std::vector<Colour>(512 * 512, 0x0000FF)};
  Picture blue{1024, 1024, std::vector<Colour>(1024 * 1024, 0xFF0000)};
  WriteFile(tex / "kel_tx_photo_25.bmp", EncodeBmp(red));    // position 0
  WriteFile(tex / "kel_tx_photo_31.bmp", EncodeBmp(exact));  // position 6
  WriteFile(tex / "kel_tx_photo_49.bmp", EncodeBmp(blue));   // position 24
  WriteFile(tex / "kel_tx_photo_30.bmp", "BMnonsense");      // position 5
  WriteFile(tex / "kel_tx_photo_24.bmp", EncodeBmp(red));    // album 1's: not drawn
  WriteFile(tex / "kel_tx_photo_50.bmp", EncodeBmp(red));    // album 3's: not drawn

  const ToolRun r = Tool(game, {"album", "2", At("album 2.png")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "Album 2: 3 of 25 pictures made, 21 missing, 1 unreadable, drawn into " +
                       At("album 2.png") +
                       " (700 x 826).\n"
                       "Its stored count (Album2Index) is 25: the album is full.\n" +
                       app::ForDisplay(game.Path(game::kBlankTexture)) +
                       " is missing: no texture counts as blank.\n");
  EXPECT_NE(r.err.find("kel_tx_photo_30.bmp"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

  const Picture sheet = ReadSheet(dir_ / "album 2.png");
  ASSERT_EQ(sheet.width, L::kWidth);
  ASSERT_EQ(sheet.height, L::kHeight);
  EXPECT_TRUE(TileOf(sheet, 6).pixels == exact.pixels);
  EXPECT_EQ(CountOf(sheet, L::TileX(0), L::TileY(0), L::kTile, L::kTile, 0x0000FF),
            L::kTile * L::kTile);
  EXPECT_EQ(CountOf(sheet, L::TileX(24), L::TileY(24), L::kTile, L::kTile, 0xFF0000),
            L::kTile * L::kTile);
  // Missing (1) and broken (5): blank, with the number in the middle and nothing
  // of a neighbour's album.
  for (int p : {1, 5, 19}) {
    const Picture t = TileOf(sheet, p);
    const int text = CountOf(sheet, L::TileX(p), L::TileY(p), L::kTile, L::kTile, L::kText);
    EXPECT_EQ(CountOf(sheet, L::TileX(p), L::TileY(p), L::kTile, L::kTile, L::kBlank) + text,
              L::kTile * L::kTile)
        << p;
    EXPECT_GT(text, 100) << p;
    EXPECT_EQ(t.At(0, 0), L::kBlank);
    EXPECT_EQ(CountOf(sheet, L::TileX(p), L::TileY(p) + 40, L::kTile, 48, L::kText), text)
        << "number off centre " << p;
  }
  // Every tile's number below it, and the title above: text on the ground.
  for (int p = 0; p < 25; ++p) {
    const int y = L::TileY(p) + L::kTile;
    const int text = CountOf(sheet, L::TileX(p), y, L::kTile, L::kLabel, L::kText);
    EXPECT_GT(text, 20) << p;
    EXPECT_EQ(CountOf(sheet, L::TileX(p), y, L::kTile, L::kLabel, L::kGround) + text,
              L::kTile * L::kLabel)
        << p;
  }
  EXPECT_GT(CountOf(sheet, 0, 0, L::kWidth, L::kTitle, L::kText), 200);
  EXPECT_EQ(sheet.At(0, 0), L::kGround);
}

// The numbers drawn are the pictures' own (75 to 99 for album 4), not the
// positions 0 to 24.
TEST_F(ToolTest, AlbumLabelsArePictureNumbers) {
  WriteFile(dir_ / "Morrowind.ini", "[General]\r\nScreen Shot Index=0\r\n");
  ASSERT_EQ(Tool(game, {"album", "1", At("one.png")}).code, 0);
  ASSERT_EQ(Tool(game, {"album", "4", At("four.png")}).code, 0);
  const Picture one = ReadSheet(dir_ / "one.png"), four = ReadSheet(dir_ / "four.png");
  for (int p : {0, 9, 24}) {
    EXPECT_FALSE(TileOf(one, p).pixels == TileOf(four, p).pixels) << p;
  }
  EXPECT_FALSE(one.pixels == four.pixels);
}

// The pixels of the tile at position p and the marks over them: a blank copy
// dimmed under its "blank" band, the diagonal from the stored count on.
Picture Marked(const Picture& tile, bool blank, bool pastCount) {
  Picture t = tile;
  for (int y = 0; y < L::kTile; ++y) {
    for (int x = 0; x < L::kTile; ++x) {
      Colour& c = t.pixels[static_cast<std::size_t>(y) * L::kTile + x];
      if (blank) c = L::Dimmed(c);
      if (pastCount && L::OnDiagonal(x, y)) c = L::kPast;
    }
  }
  return t;
}

// Pixels of the frame around the tile at p and its number, in the margin.
constexpr int kFramePixels =
    2 * (L::kTile + 2 * L::kFrame) * L::kFrame + 2 * (L::kTile + L::kLabel) * L::kFrame;

// Album 2 with its count at 4 and the textures of every kind: pictures made,
// copies of the blank texture, one that looks like it but is another file,
// missing ones, pictures past the count. The blank ones are counted apart, in
// the sheet's title and on stdout; the blank tiles are dimmed under a label,
// the tiles from the count on crossed, the next picture's place framed.
TEST_F(ToolTest, AlbumCountsTheBlankTexturesApartAndMarksTheAlbumsState) {
  WriteFile(dir_ / "Morrowind.ini", "[Snaplore]\r\nAlbum1Index=9\r\nAlbum2Index=4\r\n");
  const fs::path tex = dir_ / "Data Files" / "Textures";
  const Colour parchment = 0xA0C8D8;
  const Picture blank{64, 64, std::vector<Colour>(64 * 64, parchment)};
  const std::string blankBytes = EncodeBmp(blank);
  WriteFile(tex / "kel_tx_photo_orig.bmp", blankBytes);
  Picture made = testing::MakePattern(L::kTile, L::kTile, testing::Pattern::Random, 4);
  for (Colour& c : made.pixels) c &= 0xFFFFFF;
  // By position: 0 made, 1 blank, 2 the blank's look-alike (the same pixels,
  // two bytes more), 3 made, 4 blank (the next place), 5 made and 6 blank past
  // the count, the rest missing.
  WriteFile(tex / "kel_tx_photo_25.bmp", EncodeBmp(made));
  WriteFile(tex / "kel_tx_photo_26.bmp", blankBytes);
  WriteFile(tex / "kel_tx_photo_27.bmp", blankBytes + std::string(2, '\0'));
  WriteFile(tex / "kel_tx_photo_28.bmp", EncodeBmp(made));
  WriteFile(tex / "kel_tx_photo_29.bmp", blankBytes);
  WriteFile(tex / "kel_tx_photo_30.bmp", EncodeBmp(made));
  WriteFile(tex / "kel_tx_photo_31.bmp", blankBytes);

  const ToolRun r = Tool(game, {"album", "2", At("two.png")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Album 2: 4 of 25 pictures made, 3 blank, 18 missing, drawn into " +
                       At("two.png") +
                       " (700 x 826).\n"
                       "Its stored count (Album2Index) is 4: picture 29 comes next.\n");
  const Picture sheet = ReadSheet(dir_ / "two.png");
  ASSERT_EQ(sheet.width, L::kWidth);
  ASSERT_EQ(sheet.height, L::kHeight);

  // The title, as the sheet draws it for these counts.
  tool::SheetContent titled;
  titled.title = "Album 2: 4 made, 3 blank, count 4";
  const Picture expected = tool::DrawContactSheet(titled);
  EXPECT_TRUE(std::equal(sheet.pixels.begin(), sheet.pixels.begin() + L::kWidth * L::kTitle,
                         expected.pixels.begin()))
      << "the title tells the counts";

  const Picture parchmentTile{L::kTile, L::kTile,
                              std::vector<Colour>(L::kTile * L::kTile, parchment)};
  for (int p : {0, 2, 3, 5}) {
    SCOPED_TRACE(p);
    const Picture& picture = p == 2 ? parchmentTile : made;
    EXPECT_TRUE(TileOf(sheet, p).pixels == Marked(picture, false, p >= 4).pixels);
  }
  for (int p : {1, 4, 6}) {
    SCOPED_TRACE(p);
    const Picture t = TileOf(sheet, p);
    const Picture want = Marked(parchmentTile, true, p >= 4);
    // Below the band, the dimmed blank; in the band, the label on the ground.
    const auto band = static_cast<std::ptrdiff_t>(L::kTile) * L::kBlankBand;
    EXPECT_TRUE(std::equal(t.pixels.begin() + band, t.pixels.end(), want.pixels.begin() + band));
    const int text = CountOf(sheet, L::TileX(p), L::TileY(p), L::kTile, L::kBlankBand, L::kText);
    EXPECT_GT(text, 40);
    EXPECT_EQ(CountOf(sheet, L::TileX(p), L::TileY(p), L::kTile, L::kBlankBand, L::kGround) + text,
              L::kTile * L::kBlankBand);
  }
  // A missing tile past the count: crossed over its number.
  for (int p : {7, 24}) {
    for (int x = 0; x < L::kTile; ++x) {
      EXPECT_EQ(sheet.At(L::TileX(p) + x, L::TileY(p) + L::kTile - 1 - x), L::kPast) << p;
    }
  }
  // One frame, around the next place and its number.
  EXPECT_EQ(CountOf(sheet, 0, 0, L::kWidth, L::kHeight, L::kNext), kFramePixels);
  EXPECT_EQ(CountOf(sheet, L::TileX(4) - L::kFrame, L::TileY(4) - L::kFrame,
                    L::kTile + 2 * L::kFrame, L::kTile + L::kLabel + 2 * L::kFrame, L::kNext),
            kFramePixels);
}

// Where the stored count puts the marks: the next place at the count, the
// diagonal from it on; a full album (or a count beyond it) has neither, a
// count below 0 is taken as 0.
TEST_F(ToolTest, AlbumMarksFollowTheStoredCount) {
  struct Case {
    std::string ini;  // the [Snaplore] lines
    std::string said;
    int next;  // the framed position, -1 none
  } cases[] = {
      {"", "is 0: picture 25 comes next.", 0},
      {"Album2Index=4\r\n", "is 4: picture 29 comes next.", 4},
      {"Album2Index=24\r\n", "is 24: picture 49 comes next.", 24},
      {"Album2Index=25\r\n", "is 25: the album is full.", -1},
      {"Album2Index=30\r\n", "is 30: the album is full.", -1},
      {"Album2Index=-3\r\n", "is -3: picture 25 comes next.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteFile(dir_ / "Morrowind.ini", "[Snaplore]\r\n" + c.ini);
    const ToolRun r = Tool(game, {"album", "2", At("sheet.png")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\nIts stored count (Album2Index) " + c.said + "\n"), std::string::npos)
        << r.out;
    const Picture sheet = ReadSheet(dir_ / "sheet.png");
    ASSERT_EQ(sheet.width, L::kWidth);
    const int past = c.next < 0 ? 25 : c.next;
    for (int p = 0; p < 25; ++p) {
      // The middle of the diagonal, over the missing tile's number.
      EXPECT_EQ(sheet.At(L::TileX(p) + L::kTile / 2 - 1, L::TileY(p) + L::kTile / 2) == L::kPast,
                p >= past)
          << p;
      EXPECT_EQ(sheet.At(L::TileX(p) - 1, L::TileY(p)) == L::kNext, p == c.next) << p;
    }
    EXPECT_EQ(CountOf(sheet, 0, 0, L::kWidth, L::kHeight, L::kNext), c.next < 0 ? 0 : kFramePixels);
  }
}

// Outside a game folder the sheet is not drawn: the tool names what is missing.
TEST_F(ToolTest, AlbumWithoutMorrowindIniOrTexturesFails) {
  struct Case {
    const char* what;
    bool ini, textures, iniFolder;
    std::vector<std::string> named;  // found on stderr
  } cases[] = {
      {"neither", false, false, false, {"Morrowind.ini and ", "Textures are missing"}},
      {"no Morrowind.ini", false, true, false, {"Morrowind.ini is missing"}},
      {"no Textures", true, false, false, {"Textures is missing"}},
      {"only Data Files", true, false, false, {"Textures is missing"}},
      {"a folder named Morrowind.ini", false, true, true, {"Morrowind.ini"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / ("case " + std::to_string(n++));
    fs::create_directories(folder);
    if (c.ini) WriteFile(folder / "Morrowind.ini", "[Snaplore]\r\nAlbum1Index=3\r\n");
    if (c.iniFolder) fs::create_directory(folder / "Morrowind.ini");
    if (c.textures) fs::create_directories(folder / "Data Files" / "Textures");
    if (std::string(c.what) == "only Data Files") fs::create_directories(folder / "Data Files");
    const game::Game there{testing::Utf8(folder), files::SystemFileSystem()};
    const ToolRun r = Tool(there, {"album", "1", "sheet.png"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("snaplore-tool: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    for (const std::string& name : c.named) EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "sheet.png"));
  }
}

}  // namespace
}  // namespace snaplore::pictures
