#pragma once
// The end of a game session: the game's screenshot counter becomes the album's
// stored index again, and the program ends.
#include "settings/window_choices.h"

namespace snaplore::settings {

// The album index that the end of a session stores, and for which album, from the
// counter "Screen Shot Index" i. With album k selected (base b):
//  - i in b to b + 25: k gets i - b;
//  - otherwise, when i lies in the range of sessionAlbum (the album that the
//    session's counter was pointed at; the player changed the album meanwhile):
//    sessionAlbum gets i minus its base, and the selected album keeps its count;
//  - otherwise k gets i - b bounded to 0 to 25.
// So the stored value is always 0 to 25 and a later session numbers its
// screenshots inside its own album's range. album is 0 when none is selected.
struct StoredIndex {
  int album = 0;
  int index = 0;
};
StoredIndex IndexToStore(int selectedAlbum, int sessionAlbum, int screenShotIndex);

// Stores the index as IndexToStore says (nothing when no album is selected) and
// returns Ended: the caller closes the window and runs nothing further.
Outcome SaveIndexAndQuit(const WindowChoices& choices, int sessionAlbum = 0);

}  // namespace snaplore::settings
