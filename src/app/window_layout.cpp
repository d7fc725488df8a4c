#include "app/window_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace snaplore::app {

const ControlSpec& ControlNamed(std::string_view name) {
  for (const ControlSpec& control : kControls) {
    if (control.name == name) return control;
  }
  throw std::out_of_range("no control named " + std::string(name));
}

int FreeWidthTwips(const ControlSpec& control) {
  const ControlSpec& frame = ControlNamed("frmRes");
  int right = control.insideFrame ? frame.width : kClientWidthTwips;
  for (const ControlSpec& other : kControls) {
    if (&other == &control || other.insideFrame != control.insideFrame) continue;
    const bool sharesRows =
        other.top < control.top + control.height && control.top < other.top + other.height;
    if (sharesRows && other.left > control.left) right = std::min(right, other.left);
  }
  return std::max(right - control.left, control.width);
}

static_assert(TwipsToPixels(kClientWidthTwips, 96) == 281);
static_assert(TwipsToPixels(kClientHeightTwips, 96) == 123);
static_assert(TwipsToPixels(1335, 144) == 134);  // 133.5 pixels, rounded up

}  // namespace snaplore::app
