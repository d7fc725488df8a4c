#pragma once
// The contact sheet of one album: its 25 pictures in five rows of five, each
// scaled to a 128 x 128 tile with the picture's number below it, under the title
// "Album N", light text on a dark brown ground. A picture that is missing is a
// blank tile with its number in the middle.
#include <vector>

#include "pictures/picture.h"

namespace snaplore::tool {

struct SheetLayout {
  static constexpr int kColumns = 5;
  static constexpr int kRows = 5;
  static constexpr int kTile = 128;
  static constexpr int kMargin = 6;  // around each tile and its number
  static constexpr int kLabel = 18;  // the band below a tile that holds its number
  static constexpr int kTitle = 36;  // the band above the tiles that holds the title
  static constexpr int kCellWidth = kMargin + kTile + kMargin;
  static constexpr int kCellHeight = kMargin + kTile + kLabel + kMargin;
  static constexpr int kWidth = kColumns * kCellWidth;
  static constexpr int kHeight = kTitle + kRows * kCellHeight;

  static constexpr pictures::Colour kGround = 0x18242E;  // #2e2418
  static constexpr pictures::Colour kText = 0xC4E4F0;    // #f0e4c4
  static constexpr pictures::Colour kBlank = 0x283B4A;   // #4a3b28, a missing picture

  // Top left corner of the tile at position 0 to 24 (row by row).
  static constexpr int TileX(int position) { return (position % kColumns) * kCellWidth + kMargin; }
  static constexpr int TileY(int position) {
    return kTitle + (position / kColumns) * kCellHeight + kMargin;
  }
};

// One album's sheet. pictures holds the album's pictures by position (0 to 24),
// each of any size; an empty picture (0 x 0) is a missing one. firstNumber is the
// picture number of position 0, shown below the first tile.
pictures::Picture DrawContactSheet(int album, int firstNumber,
                                   const std::vector<pictures::Picture>& pictures);

}  // namespace snaplore::tool
