#include "contact_sheet.h"

#include <string>

#include "glyphs.h"
#include "pictures/area_resampler.h"

namespace snaplore::tool {
namespace {

using pictures::Colour;
using pictures::Picture;
using L = SheetLayout;

void Fill(Picture& sheet, int x, int y, int width, int height, Colour colour) {
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col)
      sheet.pixels[static_cast<std::size_t>(row) * sheet.width + col] = colour;
  }
}

void Blit(Picture& sheet, const Picture& tile, int x, int y) {
  for (int row = 0; row < tile.height; ++row) {
    for (int col = 0; col < tile.width; ++col) {
      sheet.pixels[static_cast<std::size_t>(y + row) * sheet.width + x + col] = tile.At(col, row);
    }
  }
}

// Text centred on the point (cx, cy).
void DrawCentred(Picture& sheet, const std::string& text, int cx, int cy, int scale,
                 Colour colour) {
  DrawText(sheet, text, cx - TextWidth(text, scale) / 2, cy - kGlyphHeight * scale / 2, scale,
           colour);
}

}  // namespace

Picture DrawContactSheet(int album, int firstNumber, const std::vector<Picture>& pictures) {
  Picture sheet;
  sheet.width = L::kWidth;
  sheet.height = L::kHeight;
  sheet.pixels.assign(static_cast<std::size_t>(L::kWidth) * L::kHeight, L::kGround);
  DrawCentred(sheet, "Album " + std::to_string(album), L::kWidth / 2, L::kTitle / 2, 3, L::kText);

  for (int p = 0; p < L::kColumns * L::kRows; ++p) {
    const int x = L::TileX(p), y = L::TileY(p);
    const std::string number = std::to_string(firstNumber + p);
    Picture tile;
    const bool present =
        p < static_cast<int>(pictures.size()) && pictures[p].width > 0 &&
        pictures::ResizePicture(pictures[p], L::kTile, L::kTile, tile, {.threads = 1}).ok;
    if (present) {
      Blit(sheet, tile, x, y);
    } else {
      Fill(sheet, x, y, L::kTile, L::kTile, L::kBlank);
      DrawCentred(sheet, number, x + L::kTile / 2, y + L::kTile / 2, 5, L::kText);
    }
    DrawCentred(sheet, number, x + L::kTile / 2, y + L::kTile + L::kLabel / 2, 2, L::kText);
  }
  return sheet;
}

}  // namespace snaplore::tool
