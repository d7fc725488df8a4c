#include "settings/game.h"

namespace snaplore::settings {

std::string Game::Path(std::string_view relative) const {
  std::string path = folder;
  path.append(relative);
  return path;
}

}  // namespace snaplore::settings
