// ConvertScreenshot in a temporary game folder, given the job the watcher gives it
// (the base name and counter read from the settings file, the window's texture
// size), followed by the session numbers' step after a picture, as the watcher
// runs them.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bmp_builder.h"
#include "failing_writes.h"
#include "patterns.h"
#include "pictures/bmp.h"
#include "pictures/convert_screenshot.h"
#include "pictures/area_resampler.h"
#include "scratch_folder.h"
#include "session/screenshots_in_the_way.h"
#include "session/session_numbers.h"
#include "game/album_numbering.h"
#include "files/file_io.h"
#include "settings/settings_file.h"

namespace snaplore::pictures {
namespace {

namespace fs = std::filesystem;
using Kind = ConversionResult::Kind;

// The window's choices.
struct FakeChoices {
  int album = 1;
  int size = 512;  // 512, 1024 or 0 for neither
  bool loop = false;
};

// The conversion's result and whether the album's end ended the session.
struct Result : ConversionResult {
  // Stays false unless the conversion succeeded and the numbers' step after it ran.
  bool albumEnded = false;
};

using testing::ReadFile;
using testing::WriteFile;

class ConvertScreenshotTest : public ::testing::Test {
 protected:
  // Creates only the textures folder. The archive and BookArt folders are left for the conversion
  // to make. The top bytes are cleared so that shot_ equals what decoding shotBytes_ gives, which
  // Expected relies on.
  void SetUp() override {
    fs::create_directories(game_ / "Data Files" / "Textures");
    shot_ = testing::MakePattern(64, 36, testing::Pattern::Random, 42);
    for (Colour& c : shot_.pixels) c &= 0xFFFFFF;
    shotBytes_ = EncodeBmp(shot_);
  }

  // Writes the settings file and keeps its text in ini_, so a test can later check that nothing
  // changed. The index is passed as text to allow values out of range, and the album indices are
  // not 0, so a reset to 0 can be seen.
  void Settings(const std::string& base, const std::string& index, const std::string& extra = "") {
    ini_ = "[General]\r\nScreen Shot Enable=1\r\nScreen Shot Base Name=" + base +
           "\r\nScreen Shot Index=" + index +
           "\r\n[Snaplore]\r\nEverRun=1\r\nAlbum1Index=3\r\nAlbum3Index=24\r\n" + extra;
    WriteFile(game_ / "Morrowind.ini", ini_);
  }
  void Screenshot(const std::string& name) { WriteFile(game_ / name, shotBytes_); }
  std::string Ini() { return ReadFile(game_ / "Morrowind.ini"); }

  // Resizes the original pixels directly, so the tests compare a conversion with the resampler's
  // own result. The output is square whatever the shape of the screenshot: 64 x 36 becomes 512 x
  // 512.
  Picture Expected(int size) {
    Picture p;
    EXPECT_TRUE(ResizePicture(shot_, size, size, p).ok);
    return p;
  }
  void ExpectPicture(const fs::path& p, int size) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(ReadFile(p), EncodeBmp(Expected(size))) << p;
  }
  // Nothing of a conversion happened: the screenshot and the settings are as
  // they were, no archive copy, no picture.
  void ExpectUntouched(const std::string& shotName) {
    EXPECT_TRUE(fs::exists(game_ / shotName));
    EXPECT_EQ(Ini(), ini_);
    // An empty archive folder is accepted. The check for existence comes first because is_empty
    // throws on a path that is not there.
    EXPECT_FALSE(fs::exists(game_ / "Screenshots") && !fs::is_empty(game_ / "Screenshots"));
    EXPECT_TRUE(fs::is_empty(game_ / "Data Files" / "Textures"));
  }

  // One conversion as the watcher runs it.
  Result Convert(const FakeChoices& choices, ConversionBuffers* buffers = nullptr) {
    session::SessionNumbers numbers(game);
    const int counter = numbers.Counter();
    ScreenshotJob job;
    job.baseName = settings::GetString(game, game::kGeneral, game::kScreenShotBaseName);
    job.number = static_cast<long long>(counter) - 1;
    job.textureSize = choices.size;
    Result r;
    static_cast<ConversionResult&>(r) = ConvertScreenshot(game, job, {}, buffers);
    if (r.kind != Kind::Converted) return r;
    const auto after = numbers.PictureConverted(choices.album, counter, choices.loop);
    if (!after.written) {
      r.kind = Kind::Failed;
      r.problem = after.written.message;
    }
    r.albumEnded = after.albumEnded;
    return r;
  }

  // The game folder, inside a folder of its own.
  testing::ScratchFolder scratch_{"snaplore-convert-", "Morrowind"};
  const fs::path root_ = scratch_.root(), game_ = root_ / "Morrowind";
  const game::Game game{testing::Utf8(game_), files::SystemFileSystem()};
  Picture shot_;
  std::string shotBytes_;
  std::string ini_;
};

TEST_F(ConvertScreenshotTest, FirstPictureOfAlbumOne) {
  // Index 1 runs through all the names: screenshot 0, texture 0, but Photo 1, since the book art
  // counts from one.
  Settings("ScreenShot", "1");
  Screenshot("ScreenShot 0.bmp");
  const Result r = Convert(FakeChoices{});
  ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
  EXPECT_FALSE(r.albumEnded);
  EXPECT_FALSE(fs::exists(game_ / "ScreenShot 0.bmp"));
  EXPECT_EQ(ReadFile(game_ / "Screenshots" / "ScreenShot 0_0.bmp"), shotBytes_);
  ExpectPicture(game_ / "Data Files" / "Textures" / "kel_tx_photo_0.bmp", 512);
  ExpectPicture(game_ / "Data Files" / "BookArt" / "Photo 1.bmp", 512);
  // Picture 1 does not fill the album, so the step after the conversion has nothing to write.
  EXPECT_EQ(Ini(), ini_);
  // No temporary file is left behind.
  for (const auto& e : fs::recursive_directory_iterator(game_)) {
    EXPECT_EQ(e.path().string().find("snaplore-new"), std::string::npos) << e.path();
  }
}

// The file of a screenshot at 24 bits (the game's, resampled from its own
// rows) or 32 bits (decoded first), bottom-up.
std::string ScreenshotFile(const Picture& p, int bits) {
  if (bits == 24) return EncodeBmp(p);
  testing::BmpFields fields;
  fields.width = p.width;
  fields.height = p.height;
  fields.bpp = 32;
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const Colour c = p.At(x, y);
      fields.pixels +=
          testing::Bytes({static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>(c & 0xFF), 0x80});
    }
  }
  return testing::BuildBmp(fields);
}

// One owner's buffers serve a run of screenshots of changing sizes, forms and
// texture sizes: every file comes out as from a conversion with fresh memory.
TEST_F(ConvertScreenshotTest, KeptBuffersGiveTheSameFilesAsFreshOnes) {
  struct Shot {
    int width, height, textureSize, bits;
  };
  const Shot run[] = {{64, 36, 1024, 24}, {17, 9, 512, 32},   {80, 45, 0, 24},    {64, 36, 512, 24},
                      {5, 3, 1024, 32},   {33, 19, 1024, 24}, {64, 36, 1024, 32}, {17, 9, 0, 24}};
  ConversionBuffers buffers;
  int n = 0;
  for (const Shot& s : run) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " at " +
                 std::to_string(s.bits) + " bits to " + std::to_string(s.textureSize));
    shot_ = testing::MakePattern(s.width, s.height, testing::Pattern::Random, 7 + n);
    for (Colour& c : shot_.pixels) c &= 0xFFFFFF;
    shotBytes_ = ScreenshotFile(shot_, s.bits);
    Settings("ScreenShot", std::to_string(n + 1));
    Screenshot("ScreenShot " + std::to_string(n) + ".bmp");
    FakeChoices c;
    c.size = s.textureSize;
    const Result r = Convert(c, &buffers);
    ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
    EXPECT_EQ(ReadFile(game_ / "Screenshots" / ("ScreenShot " + std::to_string(n) + "_0.bmp")),
              shotBytes_);
    if (s.textureSize != 0) {
      ExpectPicture(
          game_ / "Data Files" / "Textures" / ("kel_tx_photo_" + std::to_string(n) + ".bmp"),
          s.textureSize);
    }
    ExpectPicture(game_ / "Data Files" / "BookArt" / ("Photo " + std::to_string(n + 1) + ".bmp"),
                  512);
    ++n;
  }
}

TEST_F(ConvertScreenshotTest, LastPictureOfAlbumFourEndsTheAlbum) {
  // Index 100 is the last of album four: each album spans 25 numbers, so the fourth ends at 100.
  // With looping off the session ends and the settings stay as they were.
  Settings("ScreenShot", "100");
  Screenshot("ScreenShot 99.bmp");
  FakeChoices c;
  c.album = 4;
  const Result r = Convert(c);
  ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
  EXPECT_TRUE(r.albumEnded);
  ExpectPicture(game_ / "Data Files" / "Textures" / "kel_tx_photo_99.bmp", 512);
  ExpectPicture(game_ / "Data Files" / "BookArt" / "Photo 100.bmp", 512);
  EXPECT_EQ(Ini(), ini_);
}

TEST_F(ConvertScreenshotTest, TextureSizeFollowsTheWindowAndBookArtStays512) {
  struct Case {
    int size;
    const char* name;
  };
  for (const Case& c : {Case{1024, "1024"}, Case{0, "none"}}) {
    SCOPED_TRACE(c.name);
    // Removes the texture of the round before. It has the same name, and the round without
    // textures expects an empty folder.
    fs::remove_all(game_ / "Data Files" / "Textures");
    fs::create_directories(game_ / "Data Files" / "Textures");
    Settings("ScreenShot", "8");
    Screenshot("ScreenShot 7.bmp");
    FakeChoices choices;
    choices.size = c.size;
    const Result r = Convert(choices);
    ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
    if (c.size == 0) {
      EXPECT_TRUE(fs::is_empty(game_ / "Data Files" / "Textures"));
    } else {
      ExpectPicture(game_ / "Data Files" / "Textures" / "kel_tx_photo_7.bmp", c.size);
    }
    ExpectPicture(game_ / "Data Files" / "BookArt" / "Photo 8.bmp", 512);
  }
}

TEST_F(ConvertScreenshotTest, ArchiveUsesAnyLetterCaseAndNeverOverwrites) {
  fs::create_directories(game_ / "ScreenShots");
  // The first archive name is taken, so the new copy must get the next number, _1, and leave this
  // file alone.
  WriteFile(game_ / "ScreenShots" / "ScreenShot 7_0.bmp", "earlier copy");
  Settings("ScreenShot", "8");
  Screenshot("ScreenShot 7.bmp");
  const Result r = Convert(FakeChoices{});
  ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
  EXPECT_EQ(ReadFile(game_ / "ScreenShots" / "ScreenShot 7_0.bmp"), "earlier copy");
  std::string archived;
  int folders = 0;
  // Counts both spellings, so a second folder made beside the existing one would be noticed where
  // letter case matters.
  for (const auto& e : fs::directory_iterator(game_)) {
    if (e.is_directory() &&
        (e.path().filename() == "ScreenShots" || e.path().filename() == "Screenshots"))
      ++folders;
  }
  EXPECT_EQ(folders, 1);  // the existing folder was used, whatever its case
  EXPECT_EQ(ReadFile(game_ / "ScreenShots" / "ScreenShot 7_1.bmp"), shotBytes_);
}

#ifndef _WIN32
TEST_F(ConvertScreenshotTest, ArchiveOnAnotherDriveGetsACopy) {
  // The archive folder links to another file system, where the screenshot cannot
  // be moved: it is copied there and then deleted.
  const fs::path other = fs::path("/dev/shm") / root_.filename();
  std::error_code ec;
  // create_directories also returns false for a folder that already exists, so the test is skipped
  // then too and starts only with an empty one.
  if (!fs::create_directories(other, ec)) GTEST_SKIP() << "no second file system at /dev/shm";
  fs::create_directory_symlink(other, game_ / "Screenshots");
  Settings("ScreenShot", "3");
  Screenshot("ScreenShot 2.bmp");
  const Result r = Convert(FakeChoices{});
  // An EXPECT rather than an ASSERT, so that a failure still reaches the removal below. The folder
  // is outside the scratch folder, which does not clean it up.
  EXPECT_EQ(r.kind, Kind::Converted) << r.problem;
  EXPECT_EQ(ReadFile(other / "ScreenShot 2_0.bmp"), shotBytes_);
  EXPECT_FALSE(fs::exists(game_ / "ScreenShot 2.bmp"));
  fs::remove_all(other, ec);
}
#endif

// A screenshot is read no further than its header needs: one far longer is
// refused with its sizes and stays; a few bytes more are carried along.
TEST_F(ConvertScreenshotTest, AScreenshotLongerThanItsHeaderSaysIsRefused) {
  struct Case {
    const char* what;
    std::size_t extra;
    bool converted;
  };
  const Case cases[] = {{"a few bytes more", 1000, true},
                        {"megabytes more", std::size_t{3} << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings("ScreenShot", "5");
    // The screenshot itself is 54 + 36 * 192 = 6966 bytes. The extra bytes follow the pixels,
    // where the header does not account for them.
    const std::string bytes = shotBytes_ + std::string(c.extra, '\x7F');
    WriteFile(game_ / "ScreenShot 4.bmp", bytes);
    const ConversionResult r = Convert(FakeChoices{});
    if (c.converted) {
      ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
      EXPECT_EQ(ReadFile(game_ / "Screenshots" / "ScreenShot 4_0.bmp"), bytes);  // byte for byte
      // Empties the archive so that a further case finds the name ending in _0 free again.
      fs::remove_all(game_ / "Screenshots");
    } else {
      EXPECT_EQ(r.kind, Kind::Failed);
      // The message has to give the real length on disk, here 6966 + 3145728 = 3152694 bytes.
      EXPECT_NE(r.problem.find(std::to_string(bytes.size()) + " bytes"), std::string::npos)
          << r.problem;
      EXPECT_NE(r.problem.find("ScreenShot 4.bmp"), std::string::npos) << r.problem;
      EXPECT_TRUE(fs::exists(game_ / "ScreenShot 4.bmp"));
      EXPECT_EQ(Ini(), ini_);
    }
  }
}

#ifndef _WIN32
TEST_F(ConvertScreenshotTest, AScreenshotThatIsNotARegularFileIsRefusedAtOnce) {
  Settings("ScreenShot", "5");
  // Opening a pipe for reading normally waits until someone writes to it. A conversion that opened
  // it like a file would hang here instead of failing.
  ASSERT_EQ(::mkfifo((game_ / "ScreenShot 4.bmp").c_str(), 0600), 0);
  const ConversionResult r = Convert(FakeChoices{});
  EXPECT_EQ(r.kind, Kind::Failed);
  EXPECT_NE(r.problem.find("is not a regular file"), std::string::npos) << r.problem;
  EXPECT_TRUE(fs::is_fifo(game_ / "ScreenShot 4.bmp"));
}

TEST_F(ConvertScreenshotTest, ACopyWhoseScreenshotCannotBeDeletedGoesAgain) {
  // The archive on another file system: the screenshot is copied, and its
  // deletion fails (read-only). It is still in place, so the copy goes, and the
  // next attempt does not archive it twice.
  const fs::path other = fs::path("/dev/shm") / (root_.filename().string() + "-ro");
  std::error_code ec;
  if (!fs::create_directories(other, ec)) GTEST_SKIP() << "no second file system at /dev/shm";
  fs::create_directory_symlink(other, game_ / "Screenshots");
  Settings("ScreenShot", "3");
  Screenshot("ScreenShot 2.bmp");
  fs::permissions(game_ / "ScreenShot 2.bmp", fs::perms::owner_read);
  const ConversionResult r = Convert(FakeChoices{});
  EXPECT_EQ(r.kind, Kind::Failed);
  EXPECT_TRUE(fs::exists(game_ / "ScreenShot 2.bmp"));
  // If the copy stayed, the next attempt would find its name taken and store the same screenshot
  // again under the next number.
  EXPECT_TRUE(fs::is_empty(other));
  fs::remove_all(other, ec);
}
#endif

// Files in the folder whose names are those of temporary files.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
  std::vector<std::string> found;
  if (!fs::exists(folder)) return found;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = testing::Utf8(e.path().filename());
    if (name.find(".snaplore-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Whether text has line as one of its lines.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// Texture and book art go into place together or not at all: a write or a
// rename of either that fails (a full disk) leaves both old pictures byte for
// byte, no temporary file, and the screenshot for the next attempt.
TEST_F(ConvertScreenshotTest, AFailedWriteOfEitherPictureReplacesNeither) {
  using At = testing::FailingWrites::At;
  const fs::path texture = game_ / "Data Files" / "Textures" / "kel_tx_photo_7.bmp";
  const fs::path bookArt = game_ / "Data Files" / "BookArt" / "Photo 8.bmp";
  struct Case {
    int size;      // the texture's; 512 shares the book art's bytes, 1024 has its own
    bool texture;  // the texture's write fails, else the book art's
    At at;
  };
  std::vector<Case> cases;
  for (int size : {512, 1024}) {
    for (bool ofTexture : {true, false}) {
      for (At at : {At::Write, At::Flush, At::Rename}) cases.push_back({size, ofTexture, at});
    }
  }
  const char* const steps[] = {"write", "flush", "rename"};
  fs::create_directories(bookArt.parent_path());
  Settings("ScreenShot", "8");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.texture ? "texture" : "book art") + " failing at " +
                 steps[static_cast<int>(c.at)] + ", texture size " + std::to_string(c.size));
    WriteFile(texture, "the old texture");
    WriteFile(bookArt, "the old book art");
    Screenshot("ScreenShot 7.bmp");
    // As the conversion builds the path.
    const std::string failing =
        game.Path(c.texture ? game::TextureRelativePath(7) : game::BookArtRelativePath(7));
    testing::FailingWrites files(failing, c.at);
    const game::Game full{game.folder, files};
    ScreenshotJob job;
    job.baseName = "ScreenShot";
    job.number = 7;
    job.textureSize = c.size;
    const ConversionResult r = ConvertScreenshot(full, job);
    ASSERT_TRUE(files.Failed());
    EXPECT_EQ(r.kind, Kind::Failed);
    EXPECT_EQ(r.step, ConversionResult::Step::WritingPictures);
    EXPECT_EQ(r.subject, failing);
    EXPECT_TRUE(HasLine(r.problem, failing)) << r.problem;
    EXPECT_EQ(ReadFile(texture), "the old texture");
    EXPECT_EQ(ReadFile(bookArt), "the old book art");
    EXPECT_EQ(TemporaryFiles(game_ / "Data Files"), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(game_ / "ScreenShot 7.bmp"), shotBytes_);
    EXPECT_FALSE(fs::exists(game_ / "Screenshots") && !fs::is_empty(game_ / "Screenshots"));
  }
  // Once the disk has room, both are made.
  const Result r = Convert(FakeChoices{});
  ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
  ExpectPicture(texture, 512);
  ExpectPicture(bookArt, 512);
  EXPECT_EQ(TemporaryFiles(game_), std::vector<std::string>{});
}

#ifndef _WIN32
// A screenshot that is a symbolic link (here to a file outside the game
// folder) is read through the link, and archived as a file of its own with the
// bytes that were read; the link goes, and the file it led to stays as it was.
TEST_F(ConvertScreenshotTest, AScreenshotThatIsALinkIsArchivedByItsBytes) {
  struct Case {
    const char* what;
    bool keptAside;  // moved out of the counter's way unconverted, else converted
    bool readOnly;   // the file the link leads to
  };
  const Case cases[] = {{"converted", false, false},
                        {"converted, its file read-only", false, true},
                        {"kept aside", true, false}};
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(game_ / "Screenshots");
    const fs::path target = elsewhere / (std::string(c.what) + ".bmp");
    WriteFile(target, shotBytes_);
    if (c.readOnly) fs::permissions(target, fs::perms::owner_read);
    const fs::path link = game_ / "ScreenShot 7.bmp";
    fs::create_symlink(target, link);
    Settings("ScreenShot", "8");
    if (c.keptAside) {
      const session::KeptAside kept = session::KeepScreenshotsInTheWay(game, "ScreenShot", 7, 8);
      ASSERT_TRUE(kept.problem.ok) << kept.problem.message;
      EXPECT_EQ(kept.numbers, std::vector<int>{7});
    } else {
      const Result r = Convert(FakeChoices{});
      ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
      ExpectPicture(game_ / "Data Files" / "Textures" / "kel_tx_photo_7.bmp", 512);
    }
    const fs::path archived = game_ / "Screenshots" / "ScreenShot 7_0.bmp";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(archived)));
    EXPECT_EQ(ReadFile(archived), shotBytes_);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(ReadFile(target), shotBytes_);
    EXPECT_EQ(TemporaryFiles(game_ / "Screenshots"), std::vector<std::string>{});
  }
}
#endif

TEST_F(ConvertScreenshotTest, FullAlbumRestartsOrEndsAsLoopPicturesSays) {
  // Settings, choices and outcome of one conversion at or near an album's end. A newIndex means
  // that looping sent the counter back to the start of the album, such as from 75 to 50 for album
  // three.
  struct Case {
    int album;
    const char* index;
    bool loop;
    bool ended;
    const char* newIndex;  // nullptr: settings unchanged
    const char* albumKey;
  };
  const Case cases[] = {
      {1, "25", false, true, nullptr, nullptr},
      {1, "30", false, true, nullptr, nullptr},  // beyond the end counts as full
      {3, "75", true, false, "50", "Album3Index"},
      {1, "26", true, false, "0", "Album1Index"},
      {2, "30", true, false, nullptr, nullptr},
      {2, "30", false, false, nullptr, nullptr},
      {4, "99", false, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("album ") + std::to_string(c.album) + " index " + c.index +
                 (c.loop ? " loop" : ""));
    Settings("ScreenShot", c.index);
    // The file is numbered one below the index, so index 75 needs "ScreenShot 74.bmp".
    const std::string shot = "ScreenShot " + std::to_string(std::stoi(c.index) - 1) + ".bmp";
    Screenshot(shot);
    FakeChoices choices;
    choices.album = c.album;
    choices.loop = c.loop;
    const Result r = Convert(choices);
    ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
    EXPECT_EQ(r.albumEnded, c.ended);
    EXPECT_FALSE(fs::exists(game_ / shot));
    const std::string ini = Ini();
    if (c.newIndex == nullptr) {
      // Covers two situations: the album is full but looping is off, or it is not full yet, as
      // with index 30 in album two or 99 in album four.
      EXPECT_EQ(ini, ini_);
    } else {
      // The line end is part of the search, so 50 does not match a longer number that starts with
      // it.
      EXPECT_NE(ini.find(std::string("Screen Shot Index=") + c.newIndex + "\r\n"),
                std::string::npos)
          << ini;
      // Settings wrote 3 or 24 for these keys, so finding 0 shows that the album's own index was
      // reset along with the counter.
      EXPECT_NE(ini.find(std::string(c.albumKey) + "=0\r\n"), std::string::npos) << ini;
    }
  }
}

TEST_F(ConvertScreenshotTest, EmptyBaseNameGivesABlankBeforeTheNumber) {
  // The blank between name and number is kept even when there is no name, so the file is " 4.bmp"
  // with a leading blank.
  Settings("", "5");
  Screenshot(" 4.bmp");
  const Result r = Convert(FakeChoices{});
  ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
  EXPECT_EQ(ReadFile(game_ / "Screenshots" / " 4_0.bmp"), shotBytes_);
  EXPECT_FALSE(fs::exists(game_ / " 4.bmp"));
}

TEST_F(ConvertScreenshotTest, ScreenshotStillBeingWrittenIsLeftForLater) {
  Settings("ScreenShot", "1");
  // The header is whole and announces 6966 bytes, but only 3483 are there, which reads as a file
  // still growing and not as a broken one.
  WriteFile(game_ / "ScreenShot 0.bmp", shotBytes_.substr(0, shotBytes_.size() / 2));
  Result r = Convert(FakeChoices{});
  EXPECT_EQ(r.kind, Kind::NotReady);
  ExpectUntouched("ScreenShot 0.bmp");
  // The book art folder is created by a conversion, so its absence shows that none got that far.
  EXPECT_FALSE(fs::exists(game_ / "Data Files" / "BookArt"));
  // Once complete, the next call converts it.
  Screenshot("ScreenShot 0.bmp");
  r = Convert(FakeChoices{});
  EXPECT_EQ(r.kind, Kind::Converted) << r.problem;
}

TEST_F(ConvertScreenshotTest, FailuresKeepTheScreenshotAndTheSettings) {
  struct Case {
    const char* name;
    const char* index;
    std::string shotFile;  // written when not empty
    std::string shotBytes;
    bool removeTextures;
    const char* says;
  };
  // The header fields are all filled with 0x7F bytes. The file also claims to be far longer than
  // its 62 bytes, yet the answer must be Failed: waiting for more data would not help.
  const std::string broken = "BM" + std::string(60, '\x7f');
  const Case cases[] = {
      {"not a BMP", "1", "ScreenShot 0.bmp", "not a picture at all", false, "ScreenShot 0.bmp"},
      {"malformed BMP", "1", "ScreenShot 0.bmp", broken, false, "ScreenShot 0.bmp"},
      {"no screenshot", "1", "", "", false, "ScreenShot 0.bmp"},
      {"textures folder missing", "25", "ScreenShot 24.bmp", shotBytes_, true,
       "kel_tx_photo_24.bmp"},
      {"index beyond 16 bits", "40000", "ScreenShot 39999.bmp", shotBytes_, false, "40000"},
      {"index below 16 bits", "-40000", "ScreenShot -40001.bmp", shotBytes_, false, "-40000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the folder that the case without textures removes, so the cases after it fail for
    // their own reason.
    fs::create_directories(game_ / "Data Files" / "Textures");
    if (c.removeTextures) fs::remove_all(game_ / "Data Files" / "Textures");
    Settings("ScreenShot", c.index);
    if (!c.shotFile.empty()) WriteFile(game_ / c.shotFile, c.shotBytes);
    FakeChoices choices;
    choices.loop = true;  // a successful conversion of a full album would write settings
    const Result r = Convert(choices);
    EXPECT_EQ(r.kind, Kind::Failed);
    EXPECT_FALSE(r.albumEnded);
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
    if (!c.shotFile.empty()) {
      EXPECT_EQ(ReadFile(game_ / c.shotFile), c.shotBytes);
    }
    EXPECT_EQ(Ini(), ini_);
    // A failure must not leave an archive copy either, also when it comes as late as writing the
    // texture.
    EXPECT_FALSE(fs::exists(game_ / "Screenshots") && !fs::is_empty(game_ / "Screenshots"));
    // Otherwise the case without a screenshot, which uses index 1 as well, would find the file of
    // the case before it.
    if (!c.shotFile.empty()) fs::remove(game_ / c.shotFile);
  }
}

// The system's file system, noting the most bytes of one read or one write
// that reach it (from any thread: the texture may be written on one of its
// own).
class LargestCallFileSystem final : public files::FileSystem {
 public:
  std::size_t largestRead = 0, largestWrite = 0;  // read once the conversion is done

  files::FileInfo Stat(const std::string& p) override { return real_.Stat(p); }
  files::IoResult Read(const std::string& p, std::string& b) override {
    std::uint64_t size = 0;
    return ReadPart(p, b, UINT64_MAX, size);
  }
  files::IoResult Open(const std::string& p, std::unique_ptr<files::ReadableFile>& f) override {
    std::unique_ptr<files::ReadableFile> inner;
    files::IoResult r = real_.Open(p, inner);
    if (r.ok()) f = std::make_unique<Reading>(*this, std::move(inner));
    return r;
  }
  files::IoResult Create(const std::string& p, std::unique_ptr<files::WritableFile>& f) override {
    return Wrapped(real_.Create(p, f), f);
  }
  files::IoResult CreateExclusive(const std::string& p,
                                  std::unique_ptr<files::WritableFile>& f) override {
    return Wrapped(real_.CreateExclusive(p, f), f);
  }
  files::IoResult MoveNoReplace(const std::string& a, const std::string& b) override {
    return real_.MoveNoReplace(a, b);
  }
  files::FileIdentity Identify(const std::string& p) override { return real_.Identify(p); }
  files::IoResult CopyAttributes(const std::string& a, const std::string& b) override {
    return real_.CopyAttributes(a, b);
  }
  files::IoResult Rename(const std::string& a, const std::string& b) override {
    return real_.Rename(a, b);
  }
  files::IoResult Remove(const std::string& p) override { return real_.Remove(p); }
  files::IoResult MakeFolder(const std::string& p) override { return real_.MakeFolder(p); }
  std::string ReplacedPath(const std::string& p) override { return real_.ReplacedPath(p); }
  std::chrono::steady_clock::time_point Now() override { return real_.Now(); }
  void Sleep(std::chrono::milliseconds pause) override { real_.Sleep(pause); }

 private:
  class Reading final : public files::ReadableFile {
   public:
    Reading(LargestCallFileSystem& fs, std::unique_ptr<files::ReadableFile> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    std::uint64_t Size() const override { return inner_->Size(); }
    files::IoResult Read(char* to, std::size_t room, std::size_t& got) override {
      fs_.Note(fs_.largestRead, room);
      return inner_->Read(to, room, got);
    }

   private:
    LargestCallFileSystem& fs_;
    std::unique_ptr<files::ReadableFile> inner_;
  };
  class Writing final : public files::WritableFile {
   public:
    Writing(LargestCallFileSystem& fs, std::unique_ptr<files::WritableFile> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    files::IoResult Write(std::string_view bytes) override {
      fs_.Note(fs_.largestWrite, bytes.size());
      return inner_->Write(bytes);
    }
    files::IoResult Flush() override { return inner_->Flush(); }
    files::IoResult Close() override { return inner_->Close(); }

   private:
    LargestCallFileSystem& fs_;
    std::unique_ptr<files::WritableFile> inner_;
  };
  void Note(std::size_t& largest, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    largest = std::max(largest, bytes);
  }
  files::IoResult Wrapped(files::IoResult r, std::unique_ptr<files::WritableFile>& f) {
    if (r.ok()) f = std::make_unique<Writing>(*this, std::move(f));
    return r;
  }

  files::FileSystem& real_ = files::SystemFileSystem();
  std::mutex mutex_;
};

// No read of the screenshot and no write of a picture reaches the system in
// one call of megabytes (which a game's thread would wait for whole): each goes
// in pieces of 256 KiB, and the files come out whole.
TEST_F(ConvertScreenshotTest, TheFileWorkReachesTheSystemInPieces) {
  shot_ = testing::MakePattern(640, 480, testing::Pattern::Random, 5);
  for (Colour& c : shot_.pixels) c &= 0xFFFFFF;
  shotBytes_ = EncodeBmp(shot_);
  ASSERT_GT(shotBytes_.size(), std::size_t{768} << 10);
  Settings("ScreenShot", "3");
  Screenshot("ScreenShot 2.bmp");
  LargestCallFileSystem counted;
  const game::Game watched{game.folder, counted};
  ScreenshotJob job;
  job.baseName = "ScreenShot";
  job.number = 2;
  job.textureSize = 1024;
  const ConversionResult r = ConvertScreenshot(watched, job);
  ASSERT_EQ(r.kind, Kind::Converted) << r.problem;
  EXPECT_EQ(ReadFile(game_ / "Screenshots" / "ScreenShot 2_0.bmp"), shotBytes_);
  ExpectPicture(game_ / "Data Files" / "Textures" / "kel_tx_photo_2.bmp", 1024);
  ExpectPicture(game_ / "Data Files" / "BookArt" / "Photo 3.bmp", 512);
  EXPECT_GT(counted.largestRead, 0u);
  EXPECT_LE(counted.largestRead, std::size_t{256} << 10);
  EXPECT_EQ(counted.largestWrite, std::size_t{256} << 10);
}

TEST_F(ConvertScreenshotTest, BaseNameCannotLeaveTheGameFolder) {
  // A screenshot-like file beside the game folder must not be read, copied or
  // deleted whatever the base name says.
  WriteFile(root_ / "Outside 0.bmp", shotBytes_);
  // The names use both kinds of slash, a leading slash, a drive letter, a way up through a
  // subfolder, and dots with blanks. With index 1 a name such as "../Outside" would lead to
  // exactly the file beside the game folder.
  for (const char* base : {"..\\Outside", "../Outside", "\\Outside", "/Outside", "C:\\Outside",
                           "Z:Outside", "Sub\\..\\..\\Outside", ". .\\Outside", "...\\Outside"}) {
    SCOPED_TRACE(base);
    Settings(base, "1");
    const Result r = Convert(FakeChoices{});
    EXPECT_EQ(r.kind, Kind::Failed);
    EXPECT_NE(r.problem.find("base name"), std::string::npos) << r.problem;
    // The message must show the name as the settings have it, so the user can find it there.
    EXPECT_NE(r.problem.find(base), std::string::npos) << r.problem;
    EXPECT_EQ(ReadFile(root_ / "Outside 0.bmp"), shotBytes_);
    EXPECT_EQ(Ini(), ini_);
    // The refusal comes before anything is created, even an empty archive folder.
    EXPECT_FALSE(fs::exists(game_ / "Screenshots"));
  }
  // Names that only look odd stay inside and are fine.
  for (const char* base : {"..Shot", "Shot..", ".."}) {
    // A blank and the number follow the base name, so even ".." gives ".. 0.bmp", an ordinary file
    // name and not the parent folder.
    EXPECT_TRUE(CheckBaseName(base).ok) << base;
  }
}

}  // namespace
}  // namespace snaplore::pictures
