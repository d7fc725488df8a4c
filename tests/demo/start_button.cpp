// start-button WIDTH HEIGHT [DPI]: the middle of the Start Morrowind button in a
// window of WIDTH x HEIGHT pixels, as "X Y FIT" from the window's top left corner,
// taken from the window's own layout table and scaled as the toolkits scale it.
// FIT is "client" when the window is its client area alone (no caption drawn in
// it), "framed" when it has a frame around it.
//
// The window's size gives the dots per inch: the one at which the client area
// has exactly that size. A window with a frame around its client area (caption
// above, equal borders on the other three sides) is matched at DPI (default 96),
// with the client area centred across and sitting on the bottom border.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/window_layout.h"

namespace app = snaplore::app;

namespace {

struct Point {
  int x, y;
};

std::optional<int> ParseInt(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value <= 0 || value > 100000) return std::nullopt;
  return static_cast<int>(value);
}

// The button's middle in client coordinates at that DPI, with each edge rounded
// as the adapters round it.
Point ButtonMiddle(int dpi) {
  const app::ControlPlace* start = nullptr;
  for (const auto& control : app::kControls) {
    if (control.name == "cmdStart") start = &control;
  }
  const int x = app::TwipsToPixels(start->left, dpi);
  const int y = app::TwipsToPixels(start->top, dpi);
  const int w = app::TwipsToPixels(start->left + start->width, dpi) - x;
  const int h = app::TwipsToPixels(start->top + start->height, dpi) - y;
  return {x + w / 2, y + h / 2};
}

int ClientWidth(int dpi) { return app::TwipsToPixels(app::kClientWidthTwips, dpi); }
int ClientHeight(int dpi) { return app::TwipsToPixels(app::kClientHeightTwips, dpi); }

}  // namespace

int main(int argc, char** argv) {
  const auto width = argc >= 3 ? ParseInt(argv[1]) : std::nullopt;
  const auto height = argc >= 3 ? ParseInt(argv[2]) : std::nullopt;
  const auto givenDpi =
      argc == 4 ? ParseInt(argv[3]) : (argc == 3 ? std::optional<int>(96) : std::nullopt);
  if (!width || !height || !givenDpi || argc > 4) {
    std::fprintf(stderr, "usage: start-button WIDTH HEIGHT [DPI]\n");
    return 2;
  }
  for (int dpi = 24; dpi <= 960; ++dpi) {
    if (ClientWidth(dpi) == *width && ClientHeight(dpi) == *height) {
      const Point p = ButtonMiddle(dpi);
      std::printf("%d %d client\n", p.x, p.y);
      return 0;
    }
  }
  const int dpi = *givenDpi;
  const int border = (*width - ClientWidth(dpi)) / 2;
  const int top = *height - ClientHeight(dpi) - border;
  if (border < 0 || top < border) {
    std::fprintf(stderr,
                 "start-button: a window of %dx%d holds no client area of %dx%d at %d dpi\n",
                 *width, *height, ClientWidth(dpi), ClientHeight(dpi), dpi);
    return 1;
  }
  const Point p = ButtonMiddle(dpi);
  std::printf("%d %d framed\n", border + p.x, top + p.y);
  return 0;
}
