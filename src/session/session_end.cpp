#include "session/session_end.h"

namespace snaplore::session {

Outcome SaveIndexAndQuit(const SessionNumbers& numbers, int selectedAlbum) {
  numbers.StoreCountAtEnd(selectedAlbum);
  return Outcome::Ended;
}

}  // namespace snaplore::session
