#pragma once
// Readies Morrowind.ini for a game session of the selected album: first-run
// values, the plugin presence test, the album room test and the game's
// screenshot counter.
#include "session/outcome.h"
#include "session/session_numbers.h"
#include "settings/game.h"

namespace snaplore::session {

// The first-run values fill in only the keys that are missing: counts that the
// player set before the first session stay.
// Returns Ended (nothing written after the test) when the plugin that this game
// needs is missing or the selected album (0: none) is full; the caller then
// closes the window without a message. A negative stored album count counts as
// 0, so the counter always lies in the selected album's range. When the counter
// was pointed into an album's range, numbers runs the session for that album.
Outcome PrepareSession(const settings::Game& game, SessionNumbers& numbers, int selectedAlbum);

// The same, with the reason when the session cannot go on.
enum class Preparation { Ready, PluginMissing, AlbumFull };
Preparation PrepareSessionFor(const settings::Game& game, SessionNumbers& numbers,
                              int selectedAlbum);

// The path of the plugin that this game needs: "\Data Files\Snaplore_TB.esp" when
// "\Data Files\Tribunal.esm" exists, else "\Data Files\Snaplore.esp".
const char* NeededPluginPath(const settings::Game& game);
// Its file name as the game's list of content files names it.
const char* NeededPluginName(const settings::Game& game);

}  // namespace snaplore::session
