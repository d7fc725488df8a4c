#include "settings/plugin_registration.h"

#include <optional>
#include <string>

#include "settings/album_numbering.h"
#include "settings/file_services.h"
#include "settings/settings_file.h"

namespace snaplore::settings {

namespace {

std::string Entry(const Game& game, int n) { return GetString(game, kGameFiles, GameFileKey(n)); }

void SetEntry(const Game& game, int n, const std::string& value) {
  // Results are not looked at: a failed write leaves the list as it was.
  (void)PutString(game, kGameFiles, GameFileKey(n), value);
}

// Moves every entry after p one place toward the start, up to the first empty one,
// which becomes the list's new end.
void RemoveEntry(const Game& game, int p) {
  for (int i = p; i < kLastGameFileScanned; ++i) {
    const std::string next = Entry(game, i + 1);
    SetEntry(game, i, next);
    if (next.empty()) return;
  }
}

}  // namespace

std::string GameFileKey(int n) { return kGameFilePrefix + std::to_string(n); }

Registration RegisterPlugin(const Game& game) {
  const bool tribunal = FileExists(game, kTribunalMaster);
  const std::string right = tribunal ? kPluginTribunalName : kPluginName;
  const std::string wrong = tribunal ? kPluginName : kPluginTribunalName;

  // The first entry found equal to the right name. A copy in entry 0 counts too:
  // a list that Snaplore began itself (no game master in front) holds it there,
  // and forgetting it would enter the plugin a second time.
  std::optional<int> remembered;
  for (int n = 0; n <= kLastGameFileScanned; ++n) {
    const std::string entry = Entry(game, n);
    if (entry == right) {
      if (remembered) {
        RemoveEntry(game, *remembered);
        return Registration::CopyRemoved;
      }
      remembered = n;
    } else if (entry == wrong) {
      SetEntry(game, n, right);
      return Registration::Replaced;
    } else if (entry.empty()) {
      if (remembered) return Registration::AlreadyListed;
      SetEntry(game, n, right);
      return Registration::Appended;
    }
  }
  return remembered ? Registration::AlreadyListed : Registration::ListFull;
}

}  // namespace snaplore::settings
