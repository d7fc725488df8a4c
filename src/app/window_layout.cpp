#include "app/window_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace snaplore::app {

const ControlPlace& ControlNamed(std::string_view name) {
  for (const ControlPlace& control : kControls) {
    if (control.name == name) return control;
  }
  throw std::out_of_range("no control named " + std::string(name));
}

int FreeWidthTwips(const ControlPlace& control) {
  const ControlPlace& frame = ControlNamed("frmRes");
  int right = control.insideFrame ? frame.width : kClientWidthTwips;
  for (const ControlPlace& other : kControls) {
    if (&other == &control || other.insideFrame != control.insideFrame) continue;
    const bool sharesRows =
        other.top < control.top + control.height && control.top < other.top + other.height;
    if (sharesRows && other.left > control.left) right = std::min(right, other.left);
  }
  return std::max(right - control.left, control.width);
}

static_assert(TwipsToPixels(kClientWidthTwips, 96) == 281);
static_assert(TwipsToPixels(kControlsHeightTwips, 96) == 123);
static_assert(TwipsToPixels(1335, 144) == 134);  // 133.5 pixels, rounded up

// The status line below every control, and the client area grown by it: 21
// pixels at 96 dpi (the label's 17 and a margin of 4), 31 at 144 dpi (25 and 6).
static_assert(
    [] {
      const ControlPlace& frame = kControls[10];
      for (const ControlPlace& c : kControls) {
        const int top = c.top + (c.insideFrame ? frame.top : 0);
        if (c.name != "lblStatus" && top + c.height > kStatusTopTwips) return false;
      }
      return frame.name == "frmRes";
    }(),
    "every other control lies above the status line");
static_assert(TwipsToPixels(kClientHeightTwips, 96) == 144);
static_assert(TwipsToPixels(kClientHeightTwips, 144) == 216);
static_assert(TwipsToPixels(kStatusTopTwips + kStatusHeightTwips, 96) -
                  TwipsToPixels(kStatusTopTwips, 96) ==
              17);
static_assert(TwipsToPixels(kStatusTopTwips + kStatusHeightTwips, 144) -
                  TwipsToPixels(kStatusTopTwips, 144) ==
              25);

}  // namespace snaplore::app
