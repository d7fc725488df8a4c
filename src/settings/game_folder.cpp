#include "settings/game_folder.h"

namespace snaplore::settings {

std::string GamePath(std::string_view relative) {
  std::string path = GameFolder();
  path.append(relative);
  return path;
}

}  // namespace snaplore::settings
