#pragma once
// Windows BMP files: the decoder for every form a player may have and the one
// form that is written.
//
// Read: 1, 4 and 8 bits with a palette (uncompressed, RLE4, RLE8); 16 bits as 555
// or with bit fields (565 and others); 24 bits; 32 bits plain or with bit fields;
// bottom-up and top-down rows; the OS/2 core header (12 bytes) and the Windows
// headers of 40, 52, 56, 108 and 124 bytes (and the 64-byte OS/2 2 header,
// uncompressed or RLE). A pixel comes out as the colour it shows: red, green and
// blue; alpha is ignored. Channels narrower than 8 bits are widened by repeating
// their bits (5-bit 31 gives 255, 5-bit 16 gives 132). Pixels that an RLE stream
// skips are black.
//
// Written: an uncompressed 24-bit bottom-up BMP with a 40-byte header, rows padded
// to 4 bytes: the form the game loads as a texture and as book art.
//
// Limits: a picture larger than kMaxPictureSide on a side or kMaxPicturePixels in
// all is refused before its pixels are allocated; memory stays proportional to
// the limit, whatever the header claims.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture.h"
#include "files/file_io.h"
#include "base/status.h"

namespace snaplore::pictures {

struct BmpLimits {
  int maxSide = kMaxPictureSide;
  std::int64_t maxPixels = kMaxPicturePixels;
  int threads = 0;  // threads that decode a large picture's rows; 0: all cores
};

struct BmpRead {
  enum class Kind {
    Loaded,      // picture holds the image
    Incomplete,  // shorter than its header says: the writer may not be done yet
    Failed,      // not a BMP this decoder reads, or malformed
  };
  Kind kind = Kind::Failed;
  std::string problem;  // Incomplete and Failed: one sentence naming the file
  Picture picture;

  bool loaded() const { return kind == Kind::Loaded; }
};

// Decodes the bytes of a BMP file; name is used in the messages only.
BmpRead DecodeBmp(std::string_view bytes, std::string_view name, const BmpLimits& limits = {});

// The same, decoding into storage's memory where it is large enough (a caller
// decoding picture after picture keeps its buffer); its contents are lost.
BmpRead DecodeBmp(std::string_view bytes, std::string_view name, const BmpLimits& limits,
                  std::vector<Colour>&& storage);

// A BMP file's picture as rows to resample. The rows of a 24-bit uncompressed
// file are its own bytes, with nothing decoded (bytes must stay in place while
// they are read); every other form is decoded into read.picture (into
// storage's memory where it is large enough), and the rows are its colour
// values. read's kind and problem are those DecodeBmp gives; rows are set when
// it is Loaded. For a 24-bit file, read.picture is 0 x 0 and holds storage's
// memory, unused, for the caller to keep.
struct BmpRows {
  BmpRead read;
  PictureRows rows;
};
BmpRows ReadBmpRows(std::string_view bytes, std::string_view name, const BmpLimits& limits,
                    std::vector<Colour>&& storage);

// Reads and decodes the file at path (a UTF-8 path, see settings/file_io.h).
// Only a regular file is read, and no more of it than its header needs (see
// ReadBmpBytes); a failed allocation gives Failed, like any other failure.
BmpRead LoadBmp(files::FileSystem& files, const std::string& path);

// The first bytes read of a BMP file, enough for every header and palette.
inline constexpr std::uint64_t kBmpHeadBytes = 64 * 1024;
// Bytes beyond the pixel data that a file may carry (some writers pad or append).
inline constexpr std::uint64_t kBmpSlackBytes = 1024 * 1024;

// The bytes that a BMP file with this header needs (offset of the pixel data plus
// the rows, or the longest sensible RLE stream); 0 when the header is too short,
// malformed or beyond the limits (the decoder then says why).
std::uint64_t BmpFileBytesNeeded(std::string_view head, const BmpLimits& limits);

// Reads the BMP file into bytes: its first kBmpHeadBytes, then, when it is longer,
// the whole file only when it is at most kBmpSlackBytes longer than its header
// needs. A longer file gives TooLarge, with the sizes in detail; memory thus
// follows the header (within the pixel limits), never the file's size.
files::IoResult ReadBmpBytes(files::FileSystem& fs, const std::string& path, std::string& bytes,
                             const BmpLimits& limits);
// The message of a failed ReadBmpBytes.
std::string DescribeBmpReadFailure(const std::string& path, const files::IoResult& r);

// The bytes of the 24-bit BMP of picture; empty when the picture is not valid
// (a side below 1 or above the limit, or a pixel count that does not match).
std::string EncodeBmp(const Picture& picture);

// The same into out, reusing its memory; out is empty when the picture is not
// valid.
void EncodeBmpTo(const Picture& picture, std::string& out);

// The same, for a file to be written at path: fails, naming path, when the
// picture is not valid.
Status EncodeBmpFile(const Picture& picture, const std::string& path, std::string& out);

// Writes picture as a 24-bit BMP through a temporary file renamed into place.
Status SaveBmp(files::FileSystem& files, const Picture& picture, const std::string& path);

// The same, encoding into `encoded` (its memory reused; it holds the file's bytes
// afterwards).
Status SaveBmp(files::FileSystem& files, const Picture& picture, const std::string& path,
               std::string& encoded);

}  // namespace snaplore::pictures
