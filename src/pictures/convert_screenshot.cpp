#include "pictures/convert_screenshot.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "pictures/bmp.h"
#include "pictures/area_resampler.h"
#include "pictures/thread_priority.h"
#include "pictures/worker_pool.h"
#include "game/album_numbering.h"
#include "files/file_io.h"
#include "files/paced_file_system.h"
#include "files/path_sentence.h"
#include "game/file_services.h"
#include "game/game.h"
#include "settings/code_page.h"

namespace snaplore::pictures {

namespace {

constexpr int kBookArtSize = 512;
constexpr int kMaxArchiveSerial = 1000000;
// About the time it takes to read a large screenshot.
constexpr std::chrono::microseconds kWorkersAwake{5000};
// The most of a file that a conversion reads or writes in one system call:
// some tens of microseconds of copying.
constexpr std::size_t kFilePieceBytes = std::size_t{256} << 10;

using Step = ConversionResult::Step;

ConversionResult Failed(Step step, std::string subject, std::string problem) {
  ConversionResult r;
  r.kind = ConversionResult::Kind::Failed;
  r.step = step;
  r.subject = std::move(subject);
  r.problem = std::move(problem);
  return r;
}

ConversionResult NotReady(std::string subject, std::string why) {
  ConversionResult r = Failed(Step::ReadingScreenshot, std::move(subject), std::move(why));
  r.kind = ConversionResult::Kind::NotReady;
  return r;
}

// A save on a thread of its own: an exception there would end the program.
template <class Save>
Status SavingOnThread(Save save) {
  try {
    return save();
  } catch (const std::bad_alloc&) {
    return Status::Fail("There is not enough memory to write the pictures of the screenshot.");
  }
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
  if (!base.empty() && IsSeparator(base.front()))
    return refuse("is an absolute path outside the game folder");
  if (base.find(':') != std::string_view::npos) return refuse("names a drive or stream with \":\"");
  // Every folder on the way (the part after the last separator becomes the start
  // of a file name, "<base> <n>.bmp", and cannot lead anywhere).
  std::size_t start = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (IsSeparator(base[i])) {
      if (LeadsUp(base.substr(start, i - start)))
        return refuse("leads out of the game folder with \"..\"");
      start = i + 1;
    }
  }
  return Status::Ok();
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
  ResizeWorkspace resampling;  // both resamplings' plans and rows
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
    const std::size_t bytes =
        s_->screenshot.capacity() + s_->decoded.capacity() * sizeof(Colour) +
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

namespace {

// The screenshot's name and paths, made from the job.
struct ShotNames {
  std::int16_t index = 0;  // "Screen Shot Index": the screenshot's number + 1
  int number = 0;
  std::string stem;      // base name + " " + number
  std::string shotPath;  // the full path of the screenshot
};

// Refuses a number outside the game's 16-bit counter and a base name that leads
// out of the game folder.
Status CheckJob(const ScreenshotJob& job) {
  const long long storedIndex = job.number + 1;
  if (storedIndex < INT16_MIN || storedIndex > INT16_MAX) {
    return Status::Fail(
        "\"Screen Shot Index\" in Morrowind.ini is " + std::to_string(storedIndex) +
        ", outside the screenshot numbers -32768 to 32767, so no screenshot is converted.");
  }
  return CheckBaseName(job.baseName);
}

ShotNames NamesOf(const game::Game& game, const ScreenshotJob& job) {
  ShotNames names;
  names.index = static_cast<std::int16_t>(job.number + 1);
  names.number = names.index - 1;
  const std::string base = settings::CodePageToUtf8(job.baseName);
  names.stem = base + " " + std::to_string(names.number);
  names.shotPath = game.Path(game::ScreenshotRelativePath(base, names.number));
  return names;
}

// The archive folder (tested under one spelling, made under the other; names
// match without regard to case) and the book-art folder.
// failed receives the folder that could not be made.
Status MakeFolders(const game::Game& game, std::string& failed) {
  for (const auto& [tested, created] :
       {std::pair{game::kArchiveFolderTested, game::kArchiveFolderCreated},
        std::pair{game::kBookArtFolder, game::kBookArtFolder}}) {
    if (game::FolderExists(game, tested)) continue;
    if (Status s = game::MakeFolder(game, created); !s) {
      failed = game.Path(created);
      return s;
    }
  }
  return Status::Ok();
}

// Texture and book art, both in place or neither. Both are made in one pass
// over the screenshot's rows (a 1024 x 1024 texture and its book art, the half
// of it) or from one resampling (a 512 x 512 texture has the book art's very
// bytes: the resampler is deterministic, so one encoding serves both), and then
// written side by side into temporary files, the texture on a second thread:
// the file work (encoding, writing, flushing) takes longer than the pictures.
// A conversion in the background (beside a game) writes them one after the
// other on its own thread instead: a thread made for the writing gets the
// processor for milliseconds at a time even where a game's thread waits for it
// (the system's scheduler does not hold a new background thread back as it
// does one that has run).
// Only when both temporary files are complete are they renamed into place, the
// texture first: a write that fails (a full disk) replaces neither old picture,
// and when the book art's rename fails, the texture's old file (kept under a
// second name meanwhile) goes back. The two renames are not one step: a crash
// between them leaves the new texture beside the old book art, which the next
// conversion of that number puts right.
// The pictures and files of the kept buffers.
struct PictureBuffers {
  Picture& texture;
  std::string& textureFile;
  Picture& bookArt;
  std::string& bookArtFile;
};

// The picture's file into encoded, and from there into its temporary file.
Status EncodeAndWrite(const Picture& picture, std::string& encoded, files::StagedReplacement& out) {
  if (Status s = EncodeBmpFile(picture, out.path(), encoded); !s) return s;
  return out.Write(encoded);
}

// texturePath and bookArtPath receive the pictures' paths, failed the one that
// could not be made or written.
Status WritePictures(const game::Game& game, int number, int textureSize, const PictureRows& shot,
                     const PictureBuffers& scratch, const ResizeOptions& resize,
                     std::string& texturePath, std::string& bookArtPath, std::string& failed) {
  texturePath = textureSize != 0 ? game.Path(game::TextureRelativePath(number)) : std::string();
  bookArtPath = game.Path(game::BookArtRelativePath(number));
  Picture& texture = scratch.texture;
  Picture& bookArt = scratch.bookArt;
  const bool separate = textureSize != 0 && textureSize != kBookArtSize;
  failed = separate ? texturePath : bookArtPath;
  if (textureSize == 2 * kBookArtSize) {
    if (Status s = ResizePictureAndHalf(shot, textureSize, textureSize, texture, bookArt, resize);
        !s)
      return s;
  } else {
    if (separate) {
      if (Status s = ResizePicture(shot, textureSize, textureSize, texture, resize); !s) return s;
    }
    failed = bookArtPath;
    if (Status s = ResizePicture(shot, kBookArtSize, kBookArtSize, bookArt, resize); !s) return s;
  }
  // Woken ahead for the decode and the resampling, which are done.
  if (resize.threads > 1) LetWorkersSleep();
  // Each removes its temporary file on every path that does not put it in place.
  files::StagedReplacement textureOut(game.files, texturePath);
  files::StagedReplacement bookArtOut(game.files, bookArtPath);
  Status textureWritten = Status::Ok();
  Status bookArtWritten = Status::Ok();
  // The texture's writing, on a thread of its own unless in the background.
  const bool background = ThisThreadRunsInBackground();
  {
    std::jthread textureWriter;  // joined at the end of this block, on every path
    const auto writeTexture = [&](auto write) {
      if (background) {
        textureWritten = write();
      } else {
        textureWriter = std::jthread([&, write] { textureWritten = SavingOnThread(write); });
      }
    };
    if (separate) {
      writeTexture([&] { return EncodeAndWrite(texture, scratch.textureFile, textureOut); });
      bookArtWritten = EncodeAndWrite(bookArt, scratch.bookArtFile, bookArtOut);
    } else if (textureSize == kBookArtSize) {
      std::string& encoded = scratch.bookArtFile;
      bookArtWritten = EncodeBmpFile(bookArt, bookArtPath, encoded);
      if (bookArtWritten) {
        writeTexture([&] { return textureOut.Write(encoded); });
        bookArtWritten = bookArtOut.Write(encoded);
      }
    } else {
      bookArtWritten = EncodeAndWrite(bookArt, scratch.bookArtFile, bookArtOut);
    }
  }
  if (!textureWritten) {
    failed = texturePath;
    return textureWritten;
  }
  failed = bookArtPath;
  if (!bookArtWritten) return bookArtWritten;
  if (textureSize == 0) return bookArtOut.PutInPlace();
  return files::PutInPlaceTogether(textureOut, bookArtOut, failed);
}

// The archive copy under the first free serial, never over an existing copy
// (earlier copies stay), and the screenshot gone from the game folder. Moving
// the screenshot into the archive does both in one step: the copy is the file
// itself, byte for byte, and the screenshot is never gone without its copy.
// Where it cannot be moved (the archive on another drive), and where the
// screenshot is a symbolic link (moving it would archive the link, whose file
// may lie anywhere and change or go), the bytes read are written as a new file
// and the screenshot deleted (a link's file stays); a copy whose screenshot
// cannot be deleted goes again, but only when the screenshot is proven to be
// still in place (the same file in the same state as when it was read):
// otherwise another converter has taken it, and this copy may be the only one.
// bytes: the screenshot as read; null when it has not been read, and then it is
// read only where it cannot be moved. archived receives the copy's path.
Status ArchiveScreenshot(const game::Game& game, const ShotNames& names,
                         const files::FileIdentity& shotId, const std::string_view* bytes,
                         std::string* archived = nullptr) {
  files::FileSystem& fs = game.files;
  // A base name with folders ("shots\ScreenShot") keeps its copies in the same
  // folders under the archive folder, made as needed.
  for (std::size_t i = 0; i < names.stem.size(); ++i) {
    if (!IsSeparator(names.stem[i])) continue;
    const std::string folder =
        std::string(game::kArchiveFolderCreated) + "\\" + names.stem.substr(0, i);
    if (!game::FolderExists(game, folder)) {
      if (Status s = game::MakeFolder(game, folder); !s) return s;
    }
  }
  const bool link = fs.Stat(names.shotPath).link;
  for (int k = 0;; ++k) {
    if (k > kMaxArchiveSerial) {
      return Status::Fail(files::CannotSentence(
          "archive", names.shotPath,
          std::to_string(kMaxArchiveSerial) + " archive copies of it exist already"));
    }
    const std::string archivePath = game.Path(std::string(game::kArchiveFolderCreated) + "\\" +
                                              names.stem + "_" + std::to_string(k) + ".bmp");
    const files::FileInfo there = fs.Stat(archivePath);
    if (there.exists || there.folder) continue;
    if (archived != nullptr) *archived = archivePath;
    if (!link) {
      const files::IoResult moved = fs.MoveNoReplace(names.shotPath, archivePath);
      if (moved.ok()) return Status::Ok();
      if (moved.error == files::IoError::Exists)
        continue;  // another converter took the name just now
      if (moved.error == files::IoError::NotFound && !fs.Stat(names.shotPath).exists) {
        return Status::Fail(files::DescribeFailure("archive", names.shotPath, moved));
      }
    }
    std::string read;
    if (bytes == nullptr) {
      if (Status s = files::ReadFileWaiting(fs, names.shotPath, read); !s) return s;
    }
    const files::IoResult copied = files::WriteNewFile(fs, archivePath, bytes ? *bytes : read);
    if (copied.error == files::IoError::Exists) continue;
    if (!copied.ok()) return Status::Fail(files::DescribeFailure("write", archivePath, copied));
    if (Status s = files::RemoveFileWaiting(fs, names.shotPath); !s) {
      // Without this the next attempt would archive the screenshot twice.
      if (shotId.known && fs.Identify(names.shotPath) == shotId) (void)fs.Remove(archivePath);
      return s;
    }
    return Status::Ok();
  }
}

ConversionResult Convert(const game::Game& game, const ScreenshotJob& job,
                         const ResizeOptions& resize, ConversionBuffers* buffers) {
  if (Status s = CheckJob(job); !s) return Failed(Step::Numbering, {}, s.message);
  const ShotNames names = NamesOf(game, job);

  // The screenshot, read once and no further than its header needs: the archive
  // copy is made from these very bytes.
  ScratchLease scratch(buffers);
  std::string& bytes = scratch->screenshot;
  files::FileSystem& fs = game.files;
  // Without a thread count, as many threads as the processors left idle (a
  // game may keep all but one busy). The decode and the resampling run on the
  // worker threads: woken now, they are awake when the file has been read.
  const int threads = resize.threads > 0 ? resize.threads : IdleThreads();
  BmpLimits limits;
  limits.threads = threads;
  if (threads > 1) PrewakeWorkers(threads, kWorkersAwake);
  const files::FileIdentity shotId = fs.Identify(names.shotPath);
  const files::IoResult read = ReadBmpBytes(fs, names.shotPath, bytes, limits);
  if (read.error == files::IoError::Locked)
    return NotReady(names.shotPath, files::DescribeFailure("read", names.shotPath, read));
  if (read.error == files::IoError::TooLarge) {
    return Failed(Step::DecodingScreenshot, names.shotPath,
                  DescribeBmpReadFailure(names.shotPath, read));
  }
  if (!read.ok()) {
    return Failed(Step::ReadingScreenshot, names.shotPath,
                  files::DescribeFailure("read the screenshot", names.shotPath, read));
  }
  if (fs.Identify(names.shotPath) != shotId) {
    return NotReady(names.shotPath,
                    files::CannotSentence("read", names.shotPath, "it changed while it was read"));
  }
  // A 24-bit screenshot (the game's) is resampled from its own rows in these
  // bytes; any other form is decoded first.
  BmpRows shot = ReadBmpRows(bytes, names.shotPath, limits, std::move(scratch->decoded));
  if (shot.read.kind == BmpRead::Kind::Incomplete)
    return NotReady(names.shotPath, shot.read.problem);
  if (shot.read.kind != BmpRead::Kind::Loaded)
    return Failed(Step::DecodingScreenshot, names.shotPath, shot.read.problem);

  std::string failed;
  if (Status s = MakeFolders(game, failed); !s)
    return Failed(Step::MakingFolders, failed, s.message);
  const PictureBuffers pictures{scratch->texture, scratch->textureFile, scratch->bookArt,
                                scratch->bookArtFile};
  ResizeOptions resampling = resize;
  resampling.threads = threads;
  if (resampling.workspace == nullptr) resampling.workspace = &scratch->resampling;
  ConversionResult done;
  const Status written = WritePictures(game, names.number, job.textureSize, shot.rows, pictures,
                                       resampling, done.texture, done.bookArt, failed);
  scratch->decoded = std::move(shot.read.picture.pixels);  // kept for the next screenshot
  if (!written) return Failed(Step::WritingPictures, failed, written.message);
  // Done last, so that a failing picture leaves the screenshot in place and no
  // copy behind for a later attempt to duplicate.
  const std::string_view shotBytes = bytes;
  if (Status s = ArchiveScreenshot(game, names, shotId, &shotBytes, &done.archived); !s)
    return Failed(Step::Archiving, names.shotPath, s.message);
  done.kind = ConversionResult::Kind::Converted;
  return done;
}

}  // namespace

Status KeepScreenshot(const game::Game& game, const std::string& baseName, int number,
                      std::string& keptAt) {
  ScreenshotJob job;
  job.baseName = baseName;
  job.number = number;
  if (Status s = CheckJob(job); !s) return s;
  const ShotNames names = NamesOf(game, job);
  if (!game::FolderExists(game, game::kArchiveFolderTested)) {
    if (Status s = game::MakeFolder(game, game::kArchiveFolderCreated); !s) return s;
  }
  const files::FileIdentity shotId = game.files.Identify(names.shotPath);
  return ArchiveScreenshot(game, names, shotId, nullptr, &keptAt);
}

ConversionResult ConvertScreenshot(const game::Game& game, const ScreenshotJob& job) {
  return ConvertScreenshot(game, job, {}, nullptr);
}

ConversionResult ConvertScreenshot(const game::Game& game, const ScreenshotJob& job,
                                   const ResizeOptions& resize, ConversionBuffers* buffers) {
  // The conversion's reads and writes go in pieces, and in the background each
  // piece gives way to a thread that waits for this processor: a read of the
  // screenshot or a write of a picture in one system call would hold it for
  // milliseconds, a game's thread waiting for all of them.
  files::PacedFileSystem paced(game.files, kFilePieceBytes, GiveWayInBackground);
  const game::Game pacedGame{game.folder, paced, game.settingsRetry};
  // No failed allocation ends the program: it fails this conversion like any
  // other cause, and the screenshot stays for a later attempt.
  try {
    return Convert(pacedGame, job, resize, buffers);
  } catch (const std::bad_alloc&) {
    return Failed(
        Step::Memory, {},
        "There is not enough memory to convert the screenshot; it stays in the game folder.");
  }
}

}  // namespace snaplore::pictures
