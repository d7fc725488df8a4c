#pragma once
// What the session procedures ask of the main window at the moment they run: the
// selected album, the texture size and Loop Pictures. Nothing is cached; the
// window's option buttons are the only record of these choices.

namespace snaplore {

// A procedure that ends the program says so; every caller returns at once and the
// window closes itself. Nothing of Snaplore runs after an Ended.
enum class [[nodiscard]] Outcome { Continue, Ended };

class WindowChoices {
 public:
  virtual ~WindowChoices() = default;
  virtual bool AlbumSelected(int album) const = 0;  // optAlbum1 .. optAlbum4
  virtual bool Resolution512Selected() const = 0;   // opt512
  virtual bool Resolution1024Selected() const = 0;  // opt1024
  virtual bool LoopPictures() const = 0;            // chkTwo
};

// The first of albums 1, 2, 3, 4 whose button is selected, asked in that order;
// 0 when none is.
int SelectedAlbum(const WindowChoices& choices);

}  // namespace snaplore
