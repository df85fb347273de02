// The scenario tests run the program as the executable does: under a Mac
// app's limit of open files, lowered before anything opens one.

#include <gtest/gtest.h>

#include "main/open_file_limit.h"

int main(int argc, char** argv) {
  if (!strandle::lowerOpenFileLimitToTheMacs()) return 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
