#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "rest_recorder.h"
#include "shell.h"

namespace {

// The close button's hook runs on the library's thread, at any moment of a
// frame; here it comes in the middle of one, during its rest.
long closeAtFrame = 0;
void PressCloseDuringRest(const rest_recorder::Call &) {
  if (rest_recorder::calls == closeAtFrame) CloseButton();
}

enum Start { OnScreen, InPlay, ClickingContinue };
struct Case {
  const char *name;
  Start start;
  int screen;    // the menu screen up at the start
  long closeAt;  // the frame in whose rest the button is pressed; 0: before the loop
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class CloseButtonTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    StartGameHeadless();
    rest_recorder::Reset();
    rest_recorder::forward = false;
  }
  void TearDown() override { rest_recorder::Reset(); }
};

// The loop ends after the frame the request came in, that frame shown to its
// end; a game under way is ended first, as Escape ends it.
TEST_P(CloseButtonTest, EndsTheLoopAfterTheFrameItCameIn) {
  const Case &c = GetParam();
  menu->screen = c.screen;
  if (c.start == InPlay) {
    menu->startGame = 1;
    gameState = 1;
  }
  if (c.start == ClickingContinue) {
    // The prologue's continue button, down in the frame the request comes in.
    mouse_x = 400;
    mouse_y = 208;
    mouse_b = 1;
  }
  closeAtFrame = c.closeAt;
  if (c.closeAt == 0) CloseButton();
  rest_recorder::hook = PressCloseDuringRest;
  const int progress = gameProgress;
  RunOuterLoopWithin(30);

  EXPECT_EQ(rest_recorder::calls, c.closeAt) << "frames run";
  if (c.closeAt > 0) {
    // The last frame reached the window.
    for (int y : {0, 160, 319})
      EXPECT_EQ(std::memcmp(screen->line[y], buffer->line[y], 800 * 4), 0);
  }
  if (c.start != OnScreen) {
    EXPECT_EQ(gameProgress, progress + (c.start == InPlay ? (int)c.closeAt : 0)) << "ticks run";
    EXPECT_EQ(gameState, 0);
    EXPECT_EQ(menu->screen, ScoreScreen);
    EXPECT_EQ(stattue->health, 100);
  } else {
    EXPECT_EQ(menu->screen, c.screen);
    EXPECT_EQ(gameState, 0);
  }
  // Shutdown runs as after Quit, whose flags it leaves alone.
  EXPECT_EQ(menu->quitRequested, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CloseButtonTest,
    ::testing::Values(Case{"MainMenuBeforeAFrame", OnScreen, MainMenu, 0},
                      Case{"MainMenu", OnScreen, MainMenu, 3},
                      Case{"Prologue", OnScreen, Prologue, 2},
                      Case{"ScoreScreen", OnScreen, ScoreScreen, 5},
                      Case{"WithTheClickThatStartsPlay", ClickingContinue, Prologue, 1},
                      Case{"FirstTick", InPlay, Prologue, 1},
                      Case{"MidGame", InPlay, Prologue, 40}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
