// snaplore-tool resize and convert, called as the program's main would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "../../tools/snaplore-tool/commands.h"
#include "patterns.h"
#include "pictures/bmp.h"
#include "resize_oracle.h"

namespace snaplore::pictures {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("snaplore-tool-" + std::to_string(rd()));
    fs::create_directories(dir_ / "Data Files" / "Textures");
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_, previous_;
};

TEST_F(ToolTest, ResizeWritesTheOraclesBytes) {
  Picture src = testing::MakePattern(101, 67, testing::Pattern::SmallValued, 5);
  for (Colour& c : src.pixels) c &= 0xFFFFFF;
  WriteFile(dir_ / "in.bmp", EncodeBmp(src));
  for (auto [w, h] : {std::pair{37, 23}, {512, 512}, {1, 1}, {300, 2}}) {
    ASSERT_EQ(tool::ResizeCommand({"in.bmp", "out.bmp", std::to_string(w), std::to_string(h)}), 0);
    EXPECT_EQ(ReadFile(dir_ / "out.bmp"), EncodeBmp(oracle::Resize(src, w, h))) << w << "x" << h;
  }
}

TEST_F(ToolTest, ResizeExitCodes) {
  WriteFile(dir_ / "in.bmp", EncodeBmp(testing::MakePattern(4, 4, testing::Pattern::Random, 1)));
  WriteFile(dir_ / "bad.bmp", "BMnonsense");
  const std::vector<std::pair<tool::Args, int>> cases = {
      {{"in.bmp", "out.bmp", "0", "5"}, 2},   {{"in.bmp", "out.bmp", "5", "-1"}, 2},
      {{"in.bmp", "out.bmp", "5x", "5"}, 2},  {{"in.bmp", "out.bmp", "5"}, 2},
      {{"missing.bmp", "out.bmp", "5", "5"}, 1}, {{"bad.bmp", "out.bmp", "5", "5"}, 1},
      {{"in.bmp", "out.bmp", "20000", "5"}, 1},  {{"in.bmp", "no such folder/out.bmp", "5", "5"}, 1},
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(tool::ResizeCommand(args), code) << args[0] << " " << args[2];
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));
}

TEST_F(ToolTest, ConvertRunsOneConversion) {
  WriteFile(dir_ / "Morrowind.ini", "[General]\r\nScreen Shot Base Name=Shot\r\nScreen Shot Index=51\r\n");
  WriteFile(dir_ / "Shot 50.bmp", EncodeBmp(testing::MakePattern(40, 30, testing::Pattern::Random, 2)));
  EXPECT_EQ(tool::ConvertCommand({"--album", "5"}), 2);
  EXPECT_EQ(tool::ConvertCommand({"--size", "256"}), 2);
  EXPECT_EQ(tool::ConvertCommand({"--frobnicate"}), 2);
  EXPECT_TRUE(fs::exists(dir_ / "Shot 50.bmp"));
  EXPECT_EQ(tool::ConvertCommand({"--album", "3", "--size", "1024", "--loop"}), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Shot 50.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "Data Files" / "Textures" / "kel_tx_photo_50.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "Data Files" / "BookArt" / "Photo 51.bmp"));
  EXPECT_EQ(tool::ConvertCommand({}), 1);  // nothing left to convert
}

}  // namespace
}  // namespace snaplore::pictures
