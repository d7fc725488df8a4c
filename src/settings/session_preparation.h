#pragma once
// Readies Morrowind.ini for a game session of the selected album: first-run
// values, the plugin presence test, the album room test and the game's
// screenshot counter.
#include "settings/window_choices.h"

namespace snaplore::settings {

// Returns Ended (nothing written after the test) when the plugin that this game
// needs is missing or the selected album is full; the caller then closes the
// window without a message. A negative stored album index counts as 0, so the
// counter always lies in the selected album's range.
//
// preparedAlbum, when given, receives the album whose range the counter now points
// into, or 0 when no album is selected (the counter is then left alone).
Outcome PrepareSession(const WindowChoices& choices, int* preparedAlbum = nullptr);

// The path of the plugin that this game needs: "\Data Files\Snaplore_TB.esp" when
// "\Data Files\Tribunal.esm" exists, else "\Data Files\Snaplore.esp".
const char* NeededPluginPath();
// Its file name as the game's list of content files names it.
const char* NeededPluginName();

}  // namespace snaplore::settings
