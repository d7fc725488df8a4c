#pragma once
// The stand-in's screenshots: a recognisable picture (colour bands and the
// picture number drawn large) as the bytes of a 24-bit bottom-up BMP file.
#include <string>

namespace standin {

std::string ScreenshotBmp(int width, int height, int number);

}  // namespace standin
