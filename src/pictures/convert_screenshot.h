#pragma once
// ConvertScreenshot: the game's newest screenshot becomes the album's texture and
// book-art picture, is archived under a free name in "\Screenshots" and removed
// from the game folder; a full album then starts over (Loop Pictures) or the
// caller ends the session.
//
// The screenshot is the game folder + "\" + "Screen Shot Base Name" + " " + n +
// ".bmp" with n = "Screen Shot Index" - 1, both read from Morrowind.ini when the
// call starts. The index is a 16-bit signed number; a value outside that range
// is refused instead of being wrapped to another screenshot's number.
//
// Safe against a failing step: the screenshot leaves the game folder only after
// its texture (when a size is selected) and its book-art picture are complete,
// and only into its archive copy (it is moved there, or copied and then deleted
// where a move is not possible); pictures are written to a temporary name and
// renamed into place. On
// any failure the screenshot stays, no setting is changed, and Failed says what
// went wrong. A screenshot that the game is still writing (shorter than its
// header says, or locked) gives NotReady: nothing is touched, and a later call
// converts it. A base name that would lead out of the game folder (an absolute
// path, a drive, a ".." folder) is refused.
#include <memory>
#include <string>
#include <string_view>

#include "pictures/area_resampler.h"
#include "settings/status.h"
#include "settings/window_choices.h"

namespace snaplore::pictures {

struct ConversionResult {
  enum class Kind { Converted, NotReady, Failed } kind = Kind::Failed;
  std::string problem;      // Failed: one sentence naming the file and the reason
  bool albumEnded = false;  // album full and Loop Pictures off: the caller now runs SaveIndexAndQuit
};

// The large buffers (file bytes, pixels, pictures, encoded files) that one
// conversion leaves for the next of the same owner, up to 160 MiB; the window
// keeps one for its session. Without one, every conversion takes fresh memory.
class ConversionBuffers {
 public:
  ConversionBuffers();
  ~ConversionBuffers();
  ConversionBuffers(const ConversionBuffers&) = delete;
  ConversionBuffers& operator=(const ConversionBuffers&) = delete;

 private:
  friend class ScratchLease;
  struct Scratch;
  std::unique_ptr<Scratch> kept_;
};

ConversionResult ConvertScreenshot(const WindowChoices& choices);
// The same, resampling with the given options (thread count; benchmarks) and
// reusing the owner's buffers when given.
ConversionResult ConvertScreenshot(const WindowChoices& choices, const ResizeOptions& resize,
                                   ConversionBuffers* buffers = nullptr);

// Whether a "Screen Shot Base Name" stays inside the game folder: no leading
// separator, no drive or stream colon, no ".." folder on the way.
Status CheckBaseName(std::string_view baseName);

// The texture sizes the window offers: 512, 1024, or 0 for none.
int TextureSize(const WindowChoices& choices);

}  // namespace snaplore::pictures
