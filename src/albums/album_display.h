#pragma once
// What the album procedures need of the window: the selected album (through
// WindowChoices), the text of txtIndex and the value of spnIndex.
#include <string>

#include "settings/window_choices.h"

namespace snaplore::albums {

inline constexpr int kSpinnerMin = 0;
inline constexpr int kSpinnerMax = 25;  // the spinner holds 25 minus the shown number

class AlbumDisplay : public WindowChoices {
 public:
  // txtIndex
  virtual std::string IndexText() const = 0;
  virtual void SetIndexText(const std::string& text) = 0;
  // spnIndex, 0 to 25. Setting the value never raises the change event by itself:
  // the album procedures do what the change event does when a set changes the
  // value, and the window calls spnIndex_Change when the player moves the spinner.
  virtual int SpinnerValue() const = 0;
  virtual void SetSpinnerValue(int value) = 0;
};

}  // namespace snaplore::albums
