#pragma once
// The main window's layout, the same for every toolkit: each control with its kind,
// caption, position and size in twips, tab index and tooltip. Positions are
// relative to the client area, or to the frame for the three controls inside
// frmRes. At 96 dots per inch 15 twips make one pixel.
#include <array>
#include <string_view>

namespace snaplore::app {

enum class ControlKind { CommandButton, CheckBox, OptionButton, TextBox, Frame, Label, VScrollBar };

struct ControlPlace {
  int tabIndex;
  std::string_view name;
  ControlKind kind;
  std::string_view caption;      // empty: none
  int left, top, width, height;  // twips
  std::string_view tooltip;      // empty: none
  bool insideFrame;              // positioned relative to frmRes
};

inline constexpr std::string_view kWindowCaption = "Snaplore";
inline constexpr int kClientWidthTwips = 4215;
// The controls take the client area's upper 1845 twips; the status line lies
// below them, one line of the window's font high, with a margin under it.
inline constexpr int kControlsHeightTwips = 1845;
inline constexpr int kStatusTopTwips = kControlsHeightTwips;
inline constexpr int kStatusHeightTwips = 255;
inline constexpr int kStatusMarginTwips = 60;
inline constexpr int kClientHeightTwips = kStatusTopTwips + kStatusHeightTwips + kStatusMarginTwips;
inline constexpr int kTimerIntervalMs = 1000;

inline constexpr std::string_view kAlbumTooltip = "Select which album to use.";

// In tab order. lblStatus, the status line, shows what the window logic tells
// (Controls::SetStatus); its caption is that text, cut to its width.
inline constexpr std::array<ControlPlace, 16> kControls{{
    {0, "cmdStart", ControlKind::CommandButton, "Start Morrowind", 120, 120, 1335, 495,
     "This will start Morrowind.", false},
    {1, "chkTwo", ControlKind::CheckBox, "Loop Pictures", 120, 720, 1335, 255,
     "Checking this will make the program overwrite the pictures taken in this session as "
     "soon as they reach the 25-pictures limit.",
     false},
    {2, "optAlbum1", ControlKind::OptionButton, "Album 1", 120, 1200, 975, 255, kAlbumTooltip,
     false},
    {3, "optAlbum2", ControlKind::OptionButton, "Album 2", 1080, 1200, 975, 255, kAlbumTooltip,
     false},
    {4, "optAlbum3", ControlKind::OptionButton, "Album 3", 2160, 1200, 975, 255, kAlbumTooltip,
     false},
    {5, "optAlbum4", ControlKind::OptionButton, "Album 4", 3240, 1200, 975, 255, kAlbumTooltip,
     false},
    {6, "cmdClear", ControlKind::CommandButton, "Clear Album", 1440, 120, 1335, 495,
     "This will clear the currently selected album. Note that all created picture files will "
     "be physically destroyed.",
     false},
    {7, "cmdSetIndex", ControlKind::CommandButton, "Set Index", 1440, 600, 1335, 495,
     "Set the index in the INI from the box.", false},
    {8, "txtIndex", ControlKind::TextBox, "", 2880, 720, 945, 375,
     "The number of last taken picture from the album currently selected.", false},
    {9, "cmdExit", ControlKind::CommandButton, "Exit Program", 2760, 120, 1335, 495, "", false},
    {10, "frmRes", ControlKind::Frame, "", 120, 1440, 3975, 375, "", false},
    {11, "lblRes", ControlKind::Label, "Picture Resolution:", 0, 120, 1335, 255, "", true},
    {12, "opt512", ControlKind::OptionButton, "512x512", 1680, 120, 975, 255,
     "Checking this will make textures saved for painting use have 512x512 pixels resolution.",
     true},
    {13, "opt1024", ControlKind::OptionButton, "1024x1024", 2880, 120, 1095, 255,
     "Checking this will make textures saved for painting use have 1024x1024 pixels "
     "resolution.",
     true},
    {14, "spnIndex", ControlKind::VScrollBar, "", 3840, 720, 255, 375, "", false},
    {15, "lblStatus", ControlKind::Label, "", 120, kStatusTopTwips, 3975, kStatusHeightTwips, "",
     false},
}};

// The control of that name; the program's own table always has it.
const ControlPlace& ControlNamed(std::string_view name);

// How wide the control could grow, in twips from its left edge, before it met
// the nearest control to its right in the same container (one whose rows it
// shares) or the container's right edge. A caption that does not fit its width
// in the font the toolkit gives may take this much room without covering
// another control.
int FreeWidthTwips(const ControlPlace& control);

// Twips to device pixels at dpi dots per inch (1440 twips to the inch), rounded to
// the nearest pixel: 15 twips are one pixel at 96 dpi.
constexpr int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>((scaled + (scaled >= 0 ? 720 : -720)) / 1440);
}

}  // namespace snaplore::app
