// snaplore-tool album: one album's pictures as a PNG contact sheet, with what
// the album holds: the pictures made, the blank textures, its stored count and
// the place of its next picture.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/display_path.h"
#include "command_line.h"
#include "commands.h"
#include "contact_sheet.h"
#include "files/path_sentence.h"
#include "pictures/bmp.h"
#include "png_file.h"
#include "game/album_numbering.h"
#include "game/file_services.h"
#include "game/game.h"
#include "session/session_numbers.h"

namespace snaplore::tool {
namespace {

constexpr const char* kAlbumUsage =
    "usage: snaplore-tool album N OUT.png\n"
    "  draws album N's 25 pictures (N from 1 to 4), the textures\n"
    "  Data Files\\Textures\\kel_tx_photo_<number>.bmp of the current folder (the\n"
    "  game folder, with Morrowind.ini), as one PNG contact sheet; a missing picture\n"
    "  is a blank tile with its number. A copy of the blank texture\n"
    "  kel_tx_photo_orig.bmp is dimmed and labelled \"blank\", the tiles from the\n"
    "  album's stored count (AlbumNIndex) on are crossed out, and the place of its\n"
    "  next picture is framed. The pictures made are counted apart from the blank\n"
    "  ones, on the sheet and here.\n";

constexpr char kTexturesFolder[] = "\\Data Files\\Textures";

// The game folder's files that the sheet needs: Morrowind.ini for the album's
// count and the textures' folder. Fails naming every one that is missing.
Status GameFolderReady(const game::Game& game) {
  std::vector<std::string> missing;
  const files::FileInfo ini = game.files.Stat(game.Path(game::kSettingsFile));
  if (!ini.exists && !ini.folder)
    missing.push_back(app::ForDisplay(game.Path(game::kSettingsFile)));
  if (!game::FolderExists(game, kTexturesFolder))
    missing.push_back(app::ForDisplay(game.Path(kTexturesFolder)));
  if (!missing.empty()) {
    const std::string which = missing.size() == 1
                                  ? missing[0] + " is missing"
                                  : missing[0] + " and " + missing[1] + " are missing";
    return Status::Fail(which +
                        ": run the album command in the game folder, which holds Morrowind.ini "
                        "and " +
                        app::ForDisplay(kTexturesFolder + 1));
  }
  std::string bytes;
  return game::ReadWholeFile(game, game::kSettingsFile, bytes);
}

// Whether the file holds exactly these bytes; a file of another size is not read.
bool HoldsExactly(const game::Game& game, std::string_view relative, const std::string& bytes) {
  const std::string path = game.Path(relative);
  if (game.files.Stat(path).size != bytes.size()) return false;
  std::string read;
  std::uint64_t size = 0;
  return game.files.ReadPart(path, read, bytes.size() + 1, size).ok() && size == bytes.size() &&
         read == bytes;
}

// ", 3 blank" for a count above 0, else nothing.
std::string CountOf(int n, const char* what) {
  return n > 0 ? ", " + std::to_string(n) + " " + what : std::string();
}

}  // namespace

int AlbumCommand(const game::Game& game, const Args& args) {
  if (args.size() == 1 && IsHelp(args[0])) return Help(kAlbumUsage);
  if (args.size() != 2) return Usage(kAlbumUsage);
  int album = 0;
  if (!ParseAlbum(args[0], album)) return WrongArguments(NoSuchAlbum(args[0]), kAlbumUsage);
  const std::string out = FileArgument(game, args[1]);
  if (Status s = GameFolderReady(game); !s) return Failure(s.message);

  // The count as the window shows it: the next picture takes its place.
  const int stored = session::SessionNumbers(game).StoredCount(album);
  const int count = std::clamp(stored, 0, game::kPicturesPerAlbum);
  std::string blank;
  const bool haveBlank = game::FileExists(game, game::kBlankTexture) &&
                         game::ReadWholeFile(game, game::kBlankTexture, blank);

  const int first = game::AlbumBase(album);
  SheetContent content;
  content.firstNumber = first;
  content.pictures.resize(game::kPicturesPerAlbum);
  content.marks.resize(game::kPicturesPerAlbum);
  int made = 0, blanks = 0, missing = 0, unreadable = 0;
  for (int p = 0; p < game::kPicturesPerAlbum; ++p) {
    TileMarks& marks = content.marks[static_cast<std::size_t>(p)];
    marks.pastCount = p >= count;
    marks.next = p == count;
    const std::string relative = game::TextureRelativePath(first + p);
    if (!game::FileExists(game, relative)) {
      ++missing;
      continue;
    }
    pictures::BmpRead read = pictures::LoadBmp(game.files, game.Path(relative));
    if (!read.loaded()) {
      ++unreadable;
      std::fprintf(stderr, "snaplore-tool: %s It is drawn as a blank tile.\n",
                   files::OnOneLine(app::ForDisplay(read.problem)).c_str());
      continue;
    }
    marks.blank = haveBlank && HoldsExactly(game, relative, blank);
    ++(marks.blank ? blanks : made);
    content.pictures[static_cast<std::size_t>(p)] = std::move(read.picture);
  }
  content.title = "Album " + std::to_string(album) + ": " + std::to_string(made) + " made, " +
                  std::to_string(blanks) + " blank, count " + std::to_string(stored);
  const pictures::Picture sheet = DrawContactSheet(content);
  if (Status s = SavePng(game.files, sheet, out); !s) return Failure(s.message);

  std::printf("Album %d: %d of %d pictures made%s%s%s, drawn into %s (%d x %d).\n", album, made,
              game::kPicturesPerAlbum, CountOf(blanks, "blank").c_str(),
              CountOf(missing, "missing").c_str(), CountOf(unreadable, "unreadable").c_str(),
              args[1].c_str(), sheet.width, sheet.height);
  std::printf("Its stored count (%s) is %d: ", game::AlbumKey(album).c_str(), stored);
  if (count < game::kPicturesPerAlbum) {
    std::printf("picture %d comes next.\n", first + count);
  } else {
    std::printf("the album is full.\n");
  }
  if (!haveBlank) {
    std::printf("%s is missing: no texture counts as blank.\n",
                app::ForDisplay(game.Path(game::kBlankTexture)).c_str());
  }
  return unreadable > 0 ? kFailed : kDone;
}

}  // namespace snaplore::tool
