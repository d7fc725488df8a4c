// BMP files on disk, through the file layer. A file is read no further
// than its header says the picture needs.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "pictures/bmp.h"
#include "files/file_io.h"
#include "files/path_sentence.h"

namespace snaplore::pictures {
namespace {

std::uint32_t Le(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int k = n - 1; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

}  // namespace

std::uint64_t BmpFileBytesNeeded(std::string_view head, const BmpLimits& limits) {
  if (head.size() < 18 || head[0] != 'B' || head[1] != 'M') return 0;
  const std::uint32_t headerSize = Le(head, 14, 4);
  const bool core = headerSize == 12;
  if (!core && headerSize < 40) return 0;
  if (head.size() < 14 + std::uint64_t{headerSize} && head.size() < 14 + 40) return 0;
  if (!core && head.size() < 14 + 40) return 0;
  if (core && head.size() < 26) return 0;
  const std::uint64_t dataOffset = Le(head, 10, 4);
  std::int64_t width, height;
  std::uint32_t bpp, compression = 0, imageSize = 0;
  if (core) {
    width = Le(head, 18, 2);
    height = Le(head, 20, 2);
    bpp = Le(head, 24, 2);
  } else {
    width = static_cast<std::int32_t>(Le(head, 18, 4));
    height = static_cast<std::int32_t>(Le(head, 22, 4));
    bpp = Le(head, 28, 2);
    compression = Le(head, 30, 4);
    imageSize = Le(head, 34, 4);
  }
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide ||
      width * height > limits.maxPixels || bpp == 0 || bpp > 32) {
    return 0;
  }
  const std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
  if (compression == 1 || compression == 2) {
    // The longest sensible RLE stream: every pixel a run of its own (2 bytes),
    // an end-of-line code per row and the end code.
    const std::uint64_t longest = 2 * w * h + 2 * h + 2;
    return dataOffset + (imageSize != 0 ? std::min<std::uint64_t>(imageSize, longest) : longest);
  }
  const std::uint64_t stride = (w * bpp + 31) / 32 * 4;
  return dataOffset + stride * h;
}

files::IoResult ReadBmpBytes(files::FileSystem& fs, const std::string& path, std::string& bytes,
                             const BmpLimits& limits) {
  std::uint64_t size = 0;
  files::IoResult r = fs.ReadPart(path, bytes, kBmpHeadBytes, size);
  if (!r.ok() || size <= bytes.size()) return r;
  const std::uint64_t needed = BmpFileBytesNeeded(bytes, limits);
  if (needed == 0) return r;  // the decoder tells what is wrong with the header
  const std::uint64_t bound = needed + kBmpSlackBytes;
  if (size > bound) {
    return files::IoResult::Fail(files::IoError::TooLarge,
                                 "it is " + std::to_string(size) + " bytes, more than the " +
                                     std::to_string(bound) +
                                     " bytes that the picture of its header needs");
  }
  r = fs.ReadPart(path, bytes, bound, size);
  if (r.ok() && size > bytes.size()) {
    return files::IoResult::Fail(files::IoError::TooLarge,
                                 "it grew to " + std::to_string(size) + " bytes while it was read");
  }
  return r;
}

std::string DescribeBmpReadFailure(const std::string& path, const files::IoResult& r) {
  if (r.error == files::IoError::TooLarge) return files::CannotSentence("read", path, r.detail);
  return files::DescribeFailure("read", path, r);
}

BmpRead LoadBmp(files::FileSystem& files, const std::string& path) {
  BmpRead r;
  r.kind = BmpRead::Kind::Failed;
  try {
    std::string bytes;
    const BmpLimits limits;
    const files::IoResult read = ReadBmpBytes(files, path, bytes, limits);
    if (!read.ok()) {
      r.problem = DescribeBmpReadFailure(path, read);
      return r;
    }
    return DecodeBmp(bytes, path, limits);
  } catch (const std::bad_alloc&) {
    r = {};
    r.kind = BmpRead::Kind::Failed;
    r.problem = files::CannotSentence("read", path, "there is not enough memory for its picture");
    return r;
  }
}

Status SaveBmp(files::FileSystem& files, const Picture& picture, const std::string& path) {
  std::string bytes;
  return SaveBmp(files, picture, path, bytes);
}

Status EncodeBmpFile(const Picture& picture, const std::string& path, std::string& out) {
  EncodeBmpTo(picture, out);
  if (out.empty()) {
    return Status::Fail(files::CannotSentence(
        "write", path,
        "the picture is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
            " pixels, which is not a size a BMP file can hold"));
  }
  return Status::Ok();
}

Status SaveBmp(files::FileSystem& files, const Picture& picture, const std::string& path,
               std::string& bytes) {
  if (Status s = EncodeBmpFile(picture, path, bytes); !s) return s;
  return files::ReplaceFileSafely(files, path, bytes);
}

}  // namespace snaplore::pictures
