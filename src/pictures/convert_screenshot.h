#pragma once
// ConvertScreenshot: the game's newest screenshot becomes the album's texture and
// book-art picture, is archived under a free name in "\Screenshots" and removed
// from the game folder. What a full album does next is the caller's (see
// session/session_numbers.h). No setting is read or written here.
//
// The screenshot is the game folder + "\" + base name + " " + n + ".bmp", with the
// base name and n that the caller read from Morrowind.ini ("Screen Shot Base
// Name", and "Screen Shot Index" - 1). The index is a 16-bit signed number; a
// value outside that range is refused instead of being wrapped to another
// screenshot's number.
//
// Safe against a failing step: the screenshot leaves the game folder only after
// its texture (when a size is selected) and its book-art picture are complete,
// and only into its archive copy (it is moved there, or copied and then deleted
// where a move is not possible or the screenshot is a symbolic link, whose file
// stays where it is); both pictures are written whole to temporary names first
// and then renamed into place together, so that a failing write replaces
// neither old picture. On any failure the screenshot stays, nothing else is
// changed, and Failed says what went wrong, each path on a line of its own. A
// screenshot that the game is still writing (shorter than its header says, or
// locked) gives NotReady: nothing is touched, and a later call converts it. A
// base name that would lead out of the game folder (an absolute path, a drive,
// a ".." folder) is refused.
#include <memory>
#include <string>
#include <string_view>

#include "pictures/area_resampler.h"
#include "game/game.h"
#include "base/status.h"

namespace snaplore::pictures {

// What a conversion came to. A failure (or a screenshot not ready) names the
// step that failed and the file or folder it failed on, and problem is the one
// sentence for the player that names the file, on a line of its own, and the
// system's reason.
struct ConversionResult {
  enum class Kind { Converted, NotReady, Failed } kind = Kind::Failed;
  std::string problem;  // the sentence naming the file and the reason
  enum class Step {
    Numbering,           // the job's number or base name is refused
    ReadingScreenshot,   // the screenshot could not be read (or is still being written)
    DecodingScreenshot,  // its bytes are no picture that is read
    MakingFolders,       // the archive or book-art folder could not be made
    WritingPictures,     // the texture or the book art could not be written
    Archiving,           // the screenshot could not be moved into the archive
    Memory,              // memory ran out
  } step = Step::Numbering;
  std::string subject;  // the file or folder the step failed on (a full path)
  // Converted: the pictures' full paths (texture empty without a texture size)
  // and the archive copy's.
  std::string texture, bookArt, archived;
};

// The screenshot to convert and how.
struct ScreenshotJob {
  std::string baseName;   // "Screen Shot Base Name" as read, in the system code page
  long long number = -1;  // the screenshot's number: "Screen Shot Index" - 1
  int textureSize = 512;  // 512, 1024, or 0 for no texture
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

ConversionResult ConvertScreenshot(const game::Game& game, const ScreenshotJob& job);
// The same, resampling with the given options (thread count; benchmarks) and
// reusing the owner's buffers when given. Without a thread count (0), the
// conversion takes as many threads as processors were idle of late
// (IdleThreads).
ConversionResult ConvertScreenshot(const game::Game& game, const ScreenshotJob& job,
                                   const ResizeOptions& resize,
                                   ConversionBuffers* buffers = nullptr);

// Moves the screenshot numbered number, unconverted, into "\Screenshots" under a
// free name, as the conversion keeps its archive copies: so that the game, which
// writes a screenshot over any file of its name, cannot write over it when its
// number comes round again. keptAt receives the copy's path.
Status KeepScreenshot(const game::Game& game, const std::string& baseName, int number,
                      std::string& keptAt);

// Whether a "Screen Shot Base Name" stays inside the game folder: no leading
// separator, no drive or stream colon, no ".." folder on the way.
Status CheckBaseName(std::string_view baseName);

}  // namespace snaplore::pictures
