// snaplore-tool: a command-line companion for tests, benchmarks and power users.
#include "commands.h"
#include "settings/file_io.h"
#include "settings/game.h"

int main(int argc, char** argv) {
  // The game folder is the folder the tool was started in.
  const snaplore::settings::Game game{snaplore::settings::StartFolder(),
                                      snaplore::settings::SystemFileSystem()};
  return snaplore::tool::RunTool(game, snaplore::tool::Args(argv + 1, argv + argc));
}
