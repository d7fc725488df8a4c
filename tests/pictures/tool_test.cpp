// snaplore-tool resize and convert, called as the program's main would.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../tools/snaplore-tool/commands.h"
#include "patterns.h"
#include "pictures/bmp.h"
#include "resize_oracle.h"
#include "scratch_folder.h"

namespace snaplore::pictures {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::WriteFile;

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "Data Files" / "Textures"); }
  // A path in the scratch folder, as the tool takes it.
  std::string At(const std::string& name) const { return testing::Utf8(dir_ / name); }

  testing::ScratchFolder scratch_{"snaplore-tool-"};
  const fs::path dir_ = scratch_.root();
  const settings::Game game{testing::Utf8(dir_), settings::SystemFileSystem()};
};

TEST_F(ToolTest, ResizeWritesTheOraclesBytes) {
  Picture src = testing::MakePattern(101, 67, testing::Pattern::SmallValued, 5);
  for (Colour& c : src.pixels) c &= 0xFFFFFF;
  WriteFile(dir_ / "in.bmp", EncodeBmp(src));
  for (auto [w, h] : {std::pair{37, 23}, {512, 512}, {1, 1}, {300, 2}}) {
    ASSERT_EQ(tool::ResizeCommand(game, {At("in.bmp"), At("out.bmp"), std::to_string(w), std::to_string(h)}), 0);
    EXPECT_EQ(ReadFile(dir_ / "out.bmp"), EncodeBmp(oracle::Resize(src, w, h))) << w << "x" << h;
  }
}

TEST_F(ToolTest, ResizeExitCodes) {
  WriteFile(dir_ / "in.bmp", EncodeBmp(testing::MakePattern(4, 4, testing::Pattern::Random, 1)));
  WriteFile(dir_ / "bad.bmp", "BMnonsense");
  const std::vector<std::pair<tool::Args, int>> cases = {
      {{At("in.bmp"), At("out.bmp"), "0", "5"}, 2},   {{At("in.bmp"), At("out.bmp"), "5", "-1"}, 2},
      {{At("in.bmp"), At("out.bmp"), "5x", "5"}, 2},  {{At("in.bmp"), At("out.bmp"), "5"}, 2},
      {{At("missing.bmp"), At("out.bmp"), "5", "5"}, 1}, {{At("bad.bmp"), At("out.bmp"), "5", "5"}, 1},
      {{At("in.bmp"), At("out.bmp"), "20000", "5"}, 1},  {{At("in.bmp"), At("no such folder/out.bmp"), "5", "5"}, 1},
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(tool::ResizeCommand(game, args), code) << args[0] << " " << args[2];
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));
}

TEST_F(ToolTest, ConvertRunsOneConversion) {
  WriteFile(dir_ / "Morrowind.ini", "[General]\r\nScreen Shot Base Name=Shot\r\nScreen Shot Index=51\r\n");
  WriteFile(dir_ / "Shot 50.bmp", EncodeBmp(testing::MakePattern(40, 30, testing::Pattern::Random, 2)));
  EXPECT_EQ(tool::ConvertCommand(game, {"--album", "5"}), 2);
  EXPECT_EQ(tool::ConvertCommand(game, {"--size", "256"}), 2);
  EXPECT_EQ(tool::ConvertCommand(game, {"--frobnicate"}), 2);
  EXPECT_TRUE(fs::exists(dir_ / "Shot 50.bmp"));
  EXPECT_EQ(tool::ConvertCommand(game, {"--album", "3", "--size", "1024", "--loop"}), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Shot 50.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "Data Files" / "Textures" / "kel_tx_photo_50.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "Data Files" / "BookArt" / "Photo 51.bmp"));
  EXPECT_EQ(tool::ConvertCommand(game, {}), 1);  // nothing left to convert
}

}  // namespace
}  // namespace snaplore::pictures
