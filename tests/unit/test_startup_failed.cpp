// What a start-up failure hands to the library's message box and writes on
// standard error. On the SYSTEM_NONE driver the library has no box and prints
// the message on standard output just as it was handed over, so what the box
// would show can be read there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "headless.h"
#include "shell.h"

namespace {

// Everything written to the descriptor while f runs.
template <typename F>
std::string Capture(int fd, F f) {
  fflush(NULL);
  FILE *file = tmpfile();
  if (!file) return "no scratch file";
  int saved = dup(fd);
  dup2(fileno(file), fd);
  f();
  fflush(NULL);
  dup2(saved, fd);
  close(saved);
  std::string text;
  rewind(file);
  char block[256];
  size_t n;
  while ((n = fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
  fclose(file);
  return text;
}

TEST(StartupFailed, TheBoxGetsTheTextAloneAndStandardErrorALine) {
  StartHeadless();
  ASSERT_NE(system_driver, nullptr);
  struct Case {
    const char *message, *detail;
    std::string box, line;
  } const cases[] = {
      {"Error initializing sound system", nullptr, "Error initializing sound system",
       "Error initializing sound system\n"},
      {"Cannot open an 800 x 320 window at 32-bit colour.", "no such mode",
       "Cannot open an 800 x 320 window at 32-bit colour.\nno such mode",
       "Cannot open an 800 x 320 window at 32-bit colour.\nno such mode\n"},
  };
  for (const Case &c : cases) {
    std::string line;
    int status = 0;
    std::string box = Capture(STDOUT_FILENO, [&] {
      line = Capture(STDERR_FILENO, [&] { status = StartupFailed(c.message, c.detail); });
    });
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(status, 1);
  }
}

}  // namespace
