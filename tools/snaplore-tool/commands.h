#pragma once
// The subcommands of snaplore-tool. Each takes the arguments after its own name
// and returns the process exit code: 0 success, 1 the operation failed (one line
// on stderr), 2 wrong arguments (usage on stderr).
#include <string>
#include <vector>

#include "settings/game.h"

namespace snaplore::tool {

using Args = std::vector<std::string>;

int IniCommand(const settings::Game& game, const Args& args);      // ini get | get-int | set
int ResizeCommand(const settings::Game& game, const Args& args);   // resize IN.bmp OUT.bmp WIDTH HEIGHT
int ConvertCommand(const settings::Game& game, const Args& args);  // convert [--album 1-4] [--size 512|1024|none] [--loop]

}  // namespace snaplore::tool
