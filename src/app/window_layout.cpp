#include "app/window_layout.h"

#include <stdexcept>
#include <string>

namespace snaplore::app {

const ControlSpec& ControlNamed(std::string_view name) {
  for (const ControlSpec& control : kControls) {
    if (control.name == name) return control;
  }
  throw std::out_of_range("no control named " + std::string(name));
}

static_assert(TwipsToPixels(kClientWidthTwips, 96) == 281);
static_assert(TwipsToPixels(kClientHeightTwips, 96) == 123);
static_assert(TwipsToPixels(1335, 144) == 134);  // 133.5 pixels, rounded up

}  // namespace snaplore::app
