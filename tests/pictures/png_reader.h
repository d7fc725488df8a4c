#pragma once
// Reading back the PNG files that snaplore-tool writes, to check their pixels:
// an independent reader on zlib's inflate (chunk CRCs, IHDR, all five row
// filters), and on Linux libpng's own reader as well.
#include <string>

#include "pictures/picture.h"

namespace snaplore::pictures::testing {

struct PngRead {
  Picture picture;      // width x height, red in the low byte
  std::string problem;  // empty when the file was read
};

// 8-bit RGB or RGBA, not interlaced, as zlib inflates it.
PngRead ReadPngWithZlib(const std::string& bytes);

#ifdef SNAPLORE_TEST_LIBPNG
PngRead ReadPngWithLibpng(const std::string& bytes);
#endif

}  // namespace snaplore::pictures::testing
