#pragma once
// What the window's logic asks of its window. The Win32 window, the Qt window and
// the tests' fake implement it; the logic asks it afresh every time.
#include <string>

#include "settings/window_choices.h"

namespace snaplore::app {

enum class MessageIcon { None, Critical };

class Controls : public WindowChoices {
 public:
  // txtIndex
  virtual std::string IndexText() const = 0;
  virtual void SetIndexText(const std::string& text) = 0;
  // spnIndex, 0 to 25. Setting the value does not raise the change event by
  // itself: the logic runs spnIndex_Change when a set changes the value, and the
  // window calls spnIndex_Change when the player moves the spinner.
  virtual int SpinnerValue() const = 0;
  virtual void SetSpinnerValue(int value) = 0;
  // A modal message box with one OK button; returns when the player has closed it.
  virtual void ShowMessage(const std::string& text, const std::string& title,
                           MessageIcon icon) = 0;
  // Closes and destroys the window; the window's event loop ends after the
  // current event.
  virtual void Unload() = 0;
};

}  // namespace snaplore::app
