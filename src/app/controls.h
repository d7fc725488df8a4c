#pragma once
// What the window's logic asks of its window. The Win32 window, the Qt window and
// the tests' fake implement it; the logic asks it afresh every time.
//
// From WindowChoices: AlbumSelected, Resolution512Selected, Resolution1024Selected,
// LoopPictures. From AlbumDisplay: IndexText, SetIndexText, SpinnerValue,
// SetSpinnerValue (a set never raises spnIndex_Change; the logic runs it itself
// when a set changes the value).
#include <string>

#include "albums/album_display.h"
#include "settings/window_choices.h"

namespace snaplore::app {

enum class MessageIcon { None, Critical };

class Controls : public albums::AlbumDisplay {
 public:
  // A modal message box with one OK button; returns when the player has closed it.
  virtual void ShowMessage(const std::string& text, const std::string& title,
                           MessageIcon icon) = 0;
  // Closes and destroys the window; the window's event loop ends after the
  // current event.
  virtual void Unload() = 0;
};

}  // namespace snaplore::app
