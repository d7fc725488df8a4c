// snaplore-tool: a command-line companion for tests, benchmarks and power users.
#include <cstdio>
#include <string>

#include "commands.h"
#include "settings/file_io.h"
#include "settings/game.h"

namespace {

constexpr const char* kUsage =
    "usage: snaplore-tool COMMAND ...\n"
    "  ini get FILE SECTION KEY\n"
    "  ini get-int FILE SECTION KEY DEFAULT\n"
    "  ini set FILE SECTION KEY VALUE\n"
    "  resize IN.bmp OUT.bmp WIDTH HEIGHT\n"
    "  convert [--album 1-4] [--size 512|1024|none] [--loop]\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace snaplore::tool;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The game folder is the folder the tool was started in.
  const snaplore::settings::Game game{snaplore::settings::StartFolder(),
                                      snaplore::settings::SystemFileSystem()};
  const std::string command = argv[1];
  const Args rest(argv + 2, argv + argc);
  if (command == "ini") return IniCommand(game, rest);
  if (command == "resize") return ResizeCommand(game, rest);
  if (command == "convert") return ConvertCommand(game, rest);
  std::fputs(kUsage, stderr);
  return 2;
}
