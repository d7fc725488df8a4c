// snaplore-tool resize and convert: the picture pipeline from the command line.
#include <cstdio>
#include <string>

#include "app/display_path.h"
#include "command_line.h"
#include "commands.h"
#include "files/file_io.h"
#include "pictures/bmp.h"
#include "pictures/convert_screenshot.h"
#include "pictures/area_resampler.h"
#include "game/album_numbering.h"
#include "session/session_numbers.h"
#include "game/game.h"
#include "settings/settings_file.h"
#include "settings/code_page.h"

namespace snaplore::tool {
namespace {

constexpr const char* kResizeUsage =
    "usage: snaplore-tool resize IN.bmp OUT.bmp WIDTH HEIGHT\n"
    "  WIDTH and HEIGHT from 1 up\n";
constexpr const char* kConvertUsage =
    "usage: snaplore-tool convert [--album 1-4] [--size 512|1024|none] [--loop]\n"
    "  converts the newest screenshot in the current folder (the game folder) as a\n"
    "  watcher tick would; defaults: album 1, size 512, Loop Pictures off\n";

// The window's choices as the options give them.
struct OptionChoices {
  int album = 1;
  int size = 512;
  bool loop = false;
};

// Morrowind.ini, which holds the counter that names the screenshot, as a file
// that can be read: a folder or a pipe of that name is no settings file.
Status SettingsReadable(const game::Game& game) {
  const std::string path = settings::SettingsFilePath(game);
  std::string bytes;
  if (files::ReadFileWaiting(game.files, path, bytes)) return Status::Ok();
  files::IoResult read = game.files.Read(path, bytes);
  if (read.ok()) return Status::Ok();
  if (read.error == files::IoError::IsFolder)
    read = files::IoResult::Fail(files::IoError::NotRegular);
  return Status::Fail(files::DescribeFailure("read", app::ForDisplay(path), read));
}

}  // namespace

int ResizeCommand(const game::Game& game, const Args& given) {
  if (given.size() == 1 && IsHelp(given[0])) return Help(kResizeUsage);
  Args args = given;
  for (std::size_t i = 0; i < 2 && i < args.size(); ++i) args[i] = FileArgument(game, args[i]);
  int width = 0, height = 0;
  if (args.size() != 4 || !ParsePositive(args[2], width) || !ParsePositive(args[3], height)) {
    return Usage(kResizeUsage);
  }
  const pictures::BmpRead in = pictures::LoadBmp(game.files, args[0]);
  if (!in.loaded()) return Failure(in.problem);
  pictures::Picture out;
  if (Status s = pictures::ResizePicture(in.picture, width, height, out); !s)
    return Failure(s.message);
  if (Status s = pictures::SaveBmp(game.files, out, args[1]); !s) return Failure(s.message);
  std::printf("Resized %s (%d x %d) to %s (%d x %d).\n", given[0].c_str(), in.picture.width,
              in.picture.height, given[1].c_str(), width, height);
  return 0;
}

int ConvertCommand(const game::Game& game, const Args& args) {
  if (args.size() == 1 && IsHelp(args[0])) return Help(kConvertUsage);
  OptionChoices choices;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--loop") {
      choices.loop = true;
    } else if (a == "--album" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (!ParseAlbum(v, choices.album)) return WrongArguments(NoSuchAlbum(v), kConvertUsage);
    } else if (a == "--size" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (v == "512") choices.size = 512;
      else if (v == "1024") choices.size = 1024;
      else if (v == "none") choices.size = 0;
      else return Usage(kConvertUsage);
    } else {
      return Usage(kConvertUsage);
    }
  }
  if (Status s = SettingsReadable(game); !s) return Failure(s.message);
  session::SessionNumbers numbers(game);
  const std::string baseName = settings::GetString(game, game::kGeneral, game::kScreenShotBaseName);
  const int index = numbers.Counter();
  const std::string shot = settings::CodePageToUtf8(baseName) + " " +
                           std::to_string(static_cast<long long>(index) - 1) + ".bmp";

  pictures::ScreenshotJob job;
  job.baseName = baseName;
  job.number = static_cast<long long>(index) - 1;
  job.textureSize = choices.size;
  pictures::ConversionResult r = pictures::ConvertScreenshot(game, job);
  bool albumEnded = false;
  if (r.kind == pictures::ConversionResult::Kind::Converted) {
    const auto after = numbers.PictureConverted(choices.album, index, choices.loop);
    if (!after.written) {
      r.kind = pictures::ConversionResult::Kind::Failed;
      r.problem = after.written.message;
    }
    albumEnded = after.albumEnded;
  }
  // The game's paths are made with "\\": shown with this platform's separators.
  switch (r.kind) {
    case pictures::ConversionResult::Kind::NotReady:
      return Failure("not converted yet: " + app::ForDisplay(r.problem));
    case pictures::ConversionResult::Kind::Failed: return Failure(app::ForDisplay(r.problem));
    case pictures::ConversionResult::Kind::Converted: break;
  }
  const int n = index - 1;
  std::printf("Converted \"%s\":", app::ForDisplay(shot).c_str());
  if (choices.size != 0) {
    std::printf(" %s (%d x %d),", app::ForDisplay(game::TextureRelativePath(n)).c_str(),
                choices.size, choices.size);
  }
  std::printf(" %s (512 x 512), archived under %s.\n",
              app::ForDisplay(game::BookArtRelativePath(n)).c_str(),
              app::ForDisplay(game::kArchiveFolderCreated).c_str());
  const int now = numbers.Counter();
  if (now != index)
    std::printf("Album %d starts over: \"Screen Shot Index\" is now %d.\n", choices.album, now);
  if (albumEnded) std::printf("Album %d is full: the session ends here.\n", choices.album);
  return 0;
}

}  // namespace snaplore::tool
