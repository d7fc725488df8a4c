#include <gtest/gtest.h>
TEST(Bmp, Placeholder) {}
