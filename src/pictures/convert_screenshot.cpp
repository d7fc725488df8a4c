#include "pictures/convert_screenshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "pictures/bmp.h"
#include "pictures/area_resampler.h"
#include "settings/album_numbering.h"
#include "settings/file_io.h"
#include "settings/file_services.h"
#include "settings/game_folder.h"
#include "settings/settings_file.h"

namespace snaplore::pictures {

namespace st = snaplore::settings;

namespace {

constexpr int kBookArtSize = 512;
constexpr int kMaxArchiveSerial = 1000000;

ConversionResult Failed(std::string problem) {
  ConversionResult r;
  r.kind = ConversionResult::Kind::Failed;
  r.problem = std::move(problem);
  return r;
}

ConversionResult NotReady(std::string why) {
  ConversionResult r;
  r.kind = ConversionResult::Kind::NotReady;
  r.problem = std::move(why);
  return r;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A folder name that Windows reads as the parent folder: "..", and also ". .",
// "..." and the like, since trailing dots and blanks of a name are dropped.
bool LeadsUp(std::string_view part) {
  int dots = 0;
  for (char c : part) {
    if (c == '.') ++dots;
    else if (c != ' ') return false;
  }
  return dots >= 2;
}

}  // namespace

Status CheckBaseName(std::string_view base) {
  auto refuse = [&](const char* why) {
    std::string m = "The screenshot base name \"";
    m.append(base);
    m.append("\" in Morrowind.ini ");
    m.append(why);
    m.append(", so its screenshots are not converted.");
    return Status::Fail(std::move(m));
  };
  if (!base.empty() && IsSeparator(base.front())) return refuse("is an absolute path outside the game folder");
  if (base.find(':') != std::string_view::npos) return refuse("names a drive or stream with \":\"");
  // Every folder on the way (the part after the last separator becomes the start
  // of a file name, "<base> <n>.bmp", and cannot lead anywhere).
  std::size_t start = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (IsSeparator(base[i])) {
      if (LeadsUp(base.substr(start, i - start))) return refuse("leads out of the game folder with \"..\"");
      start = i + 1;
    }
  }
  return Status::Ok();
}

int TextureSize(const WindowChoices& choices) {
  if (choices.Resolution512Selected()) return 512;
  if (choices.Resolution1024Selected()) return 1024;
  return 0;
}

// The large buffers of one conversion, kept by their owner for the next.
// Screenshots come in runs of the same size, and memory the process already has
// is far cheaper to fill than fresh memory, which the system must first map and
// clear page by page.
struct ConversionBuffers::Scratch {
  std::string screenshot;       // the file's bytes
  std::vector<Colour> decoded;  // its pixels
  Picture texture, bookArt;
  std::string textureFile, bookArtFile;
};

ConversionBuffers::ConversionBuffers() = default;
ConversionBuffers::~ConversionBuffers() = default;

constexpr std::size_t kKeptBytes = std::size_t{160} << 20;

// Hands out the buffers that the owner kept (or fresh ones) and gives them back
// on every path, unless they grew past kKeptBytes.
class ScratchLease {
 public:
  explicit ScratchLease(ConversionBuffers* owner) : owner_(owner) {
    if (owner_) s_ = std::move(owner_->kept_);
    if (!s_) s_ = std::make_unique<ConversionBuffers::Scratch>();
  }
  ~ScratchLease() {
    if (!owner_) return;
    const std::size_t bytes = s_->screenshot.capacity() + s_->decoded.capacity() * sizeof(Colour) +
                              (s_->texture.pixels.capacity() + s_->bookArt.pixels.capacity()) * sizeof(Colour) +
                              s_->textureFile.capacity() + s_->bookArtFile.capacity();
    if (bytes <= kKeptBytes) owner_->kept_ = std::move(s_);
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  ConversionBuffers::Scratch* operator->() const { return s_.get(); }

 private:
  ConversionBuffers* owner_;
  std::unique_ptr<ConversionBuffers::Scratch> s_;
};

ConversionResult ConvertScreenshot(const WindowChoices& choices) { return ConvertScreenshot(choices, {}, nullptr); }

ConversionResult ConvertScreenshot(const WindowChoices& choices, const ResizeOptions& resize,
                                   ConversionBuffers* buffers) {
  // 1. The two settings, read once, at the start.
  const std::string baseName = st::GetString(st::kGeneral, st::kScreenShotBaseName);
  const int storedIndex = st::GetInt(st::kGeneral, st::kScreenShotIndex, 0);
  if (storedIndex < INT16_MIN || storedIndex > INT16_MAX) {
    return Failed("\"Screen Shot Index\" in Morrowind.ini is " + std::to_string(storedIndex) +
                  ", outside the screenshot numbers -32768 to 32767, so no screenshot is converted.");
  }
  const std::int16_t index = static_cast<std::int16_t>(storedIndex);
  const int n = index - 1;
  if (Status s = CheckBaseName(baseName); !s) return Failed(s.message);

  const std::string base = st::CodePageToUtf8(baseName);
  const std::string stem = base + " " + std::to_string(n);
  const std::string shotPath = st::GamePath("\\" + stem + ".bmp");

  // The screenshot, read once: the archive copy is made from these very bytes.
  ScratchLease scratch(buffers);
  std::string& bytes = scratch->screenshot;
  const st::IoResult read = st::SystemFileSystem().Read(shotPath, bytes);
  if (read.error == st::IoError::Locked) return NotReady(st::DescribeFailure("read", shotPath, read));
  if (!read.ok()) return Failed(st::DescribeFailure("read the screenshot", shotPath, read));
  BmpLimits limits;
  limits.threads = resize.threads;
  BmpRead shot = DecodeBmp(bytes, shotPath, limits, std::move(scratch->decoded));
  if (shot.kind == BmpRead::Kind::Incomplete) return NotReady(shot.problem);
  if (shot.kind != BmpRead::Kind::Loaded) return Failed(shot.problem);

  // 3. and 4. The archive folder (tested under one spelling, made under the
  // other; names match without regard to case) and the book-art folder.
  if (!st::FolderExists(st::GamePath(st::kArchiveFolderTested))) {
    if (Status s = st::MakeFolder(st::GamePath(st::kArchiveFolderCreated)); !s) return Failed(s.message);
  }
  if (!st::FolderExists(st::GamePath(st::kBookArtFolder))) {
    if (Status s = st::MakeFolder(st::GamePath(st::kBookArtFolder)); !s) return Failed(s.message);
  }

  // 6. and 7. Texture and book art, each written to a temporary file and renamed
  // into place when complete. The file work (encoding, writing, flushing) is the
  // longest part, so it starts as soon as a picture is ready: the texture, the
  // larger, is resampled first and written on a second thread while the book
  // art is resampled and written on this one. A 512 x 512 texture has the book
  // art's very bytes (the resampler is deterministic), so one resampling and one
  // encoding serve both, written side by side.
  const int textureSize = TextureSize(choices);
  const std::string texturePath = st::GamePath(st::TextureRelativePath(n));
  const std::string bookArtPath = st::GamePath(st::BookArtRelativePath(n));
  Status textureWritten = Status::Ok();
  Status bookArtWritten = Status::Ok();
  {
    std::jthread textureWriter;  // joined at the end of this block, on every path
    if (textureSize != 0 && textureSize != kBookArtSize) {
      Picture& texture = scratch->texture;
      if (Status s = ResizePicture(shot.picture, textureSize, textureSize, texture, resize); !s) {
        return Failed(s.message);
      }
      std::string& file = scratch->textureFile;
      textureWriter = std::jthread([&] { textureWritten = SaveBmp(texture, texturePath, file); });
    }
    Picture& bookArt = scratch->bookArt;
    bookArtWritten = ResizePicture(shot.picture, kBookArtSize, kBookArtSize, bookArt, resize);
    scratch->decoded = std::move(shot.picture.pixels);
    if (bookArtWritten && textureSize == kBookArtSize) {
      std::string& encoded = scratch->bookArtFile;
      EncodeBmpTo(bookArt, encoded);
      textureWriter = std::jthread([&] { textureWritten = st::WriteFileReplacing(texturePath, encoded); });
      bookArtWritten = st::WriteFileReplacing(bookArtPath, encoded);
      textureWriter.join();
    } else if (bookArtWritten) {
      bookArtWritten = SaveBmp(bookArt, bookArtPath, scratch->bookArtFile);
    }
  }
  if (!textureWritten) return Failed(textureWritten.message);
  if (!bookArtWritten) return Failed(bookArtWritten.message);

  // 5. and 8. The archive copy under the first free serial (earlier copies stay),
  // and the screenshot gone from the game folder. Done last, so that a failing
  // picture leaves the screenshot in place and no copy behind for a later attempt
  // to duplicate. Moving the screenshot into the archive does both in one step:
  // the copy is the file itself, byte for byte, and the screenshot is never gone
  // without its copy. Where the move cannot be made (the archive on another
  // drive), the bytes read above are copied and the screenshot deleted.
  std::string archivePath;
  for (int k = 0;; ++k) {
    if (k > kMaxArchiveSerial) {
      return Failed("Cannot archive " + shotPath + ": " + std::to_string(kMaxArchiveSerial) +
                    " archive copies of it exist already.");
    }
    archivePath = st::GamePath(std::string(st::kArchiveFolderCreated) + "\\" + stem + "_" + std::to_string(k) + ".bmp");
    if (!st::FileExists(archivePath) && !st::FolderExists(archivePath)) break;
  }
  if (!st::SystemFileSystem().Rename(shotPath, archivePath).ok()) {
    if (Status s = st::WriteFileReplacing(archivePath, bytes); !s) return Failed(s.message);
    if (Status s = st::RemoveFile(shotPath); !s) {
      // Without this the next attempt would archive the screenshot twice.
      (void)st::RemoveFile(archivePath);
      return Failed(s.message);
    }
  }

  ConversionResult done;
  done.kind = ConversionResult::Kind::Converted;
  // 9. Loop Pictures: the first selected album whose end the index has reached
  // starts over.
  if (choices.LoopPictures()) {
    for (int album = 1; album <= st::kAlbumCount; ++album) {
      const int albumBase = st::AlbumBase(album);
      if (choices.AlbumSelected(album) && index >= albumBase + st::kPicturesPerAlbum) {
        if (Status s = st::PutString(st::kGeneral, st::kScreenShotIndex, std::to_string(albumBase)); !s) {
          return Failed(s.message);
        }
        if (Status s = st::PutString(st::kSnaplore, st::AlbumKey(album), "0"); !s) return Failed(s.message);
        return done;
      }
    }
    return done;
  }
  // 10. Without it a full album ends the session.
  const int album = SelectedAlbum(choices);
  if (album != 0 && index >= st::AlbumBase(album) + st::kPicturesPerAlbum) done.albumEnded = true;
  return done;
}

}  // namespace snaplore::pictures
