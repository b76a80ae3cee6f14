#include <gtest/gtest.h>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "shell.h"

namespace {

class MenuFrameTest : public ::testing::Test {
protected:
  void SetUp() override { StartGameHeadless(); }

  void Press(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = 1;
  }

  // The picture a menu screen must show: its overlay over the background.
  static void ExpectComposite(BITMAP *shown, BITMAP *overlay) {
    int mismatches = 0;
    for (int y = 0; y < 320; y++)
      for (int x = 0; x < 800; x++) {
        BITMAP *from = IsMask(overlay, x, y) ? bg : overlay;
        if (!(PixelAt(shown, x, y) == PixelAt(from, x, y)) && mismatches++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(mismatches, 0);
  }
};

TEST_F(MenuFrameTest, EachScreenIsItsPictureOverTheBackground) {
  struct Case {
    int screen;
    BITMAP **picture;
  };
  const Case cases[] = {{MainMenu, &mainmenu}, {Prologue, &prologue}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.screen);
    clear_to_color(buffer, makecol(255, 0, 0));  // whatever the last frame left
    menu->screen = c.screen;
    MenuFrame();
    ExpectComposite(buffer, *c.picture);
    ExpectComposite(screen, *c.picture);
  }
}

TEST_F(MenuFrameTest, TheScoreScreenPrintsTheLastGamesTally) {
  menu->screen = ScoreScreen;
  score = 7;
  MenuFrame();
  Ink digit = CountInk(screen, 384, 157, 8, 8);
  EXPECT_EQ(digit.inks + digit.cells, 64);
  EXPECT_GT(digit.inks, 4);
  // A one-digit score leaves the rest of the picture as it is.
  EXPECT_EQ(PixelAt(screen, 392, 160), PixelAt(IsMask(scorescreen, 392, 160) ? bg : scorescreen, 392, 160));
  EXPECT_EQ(PixelAt(screen, 383, 160), PixelAt(IsMask(scorescreen, 383, 160) ? bg : scorescreen, 383, 160));
}

TEST_F(MenuFrameTest, TheScoreScreenCanBeLeftOnTheFirstFrame) {
  EndOfGame();
  Press(400, 208);
  MenuFrame();
  EXPECT_EQ(menu->screen, MainMenu);
  ExpectComposite(screen, mainmenu);
}

TEST_F(MenuFrameTest, TheQuitFrameIsStillShown) {
  clear_to_color(screen, makecol(255, 0, 0));
  Press(400, 176);
  MenuFrame();
  EXPECT_EQ(gameRunning, 0);
  EXPECT_EQ(gameState, 0);
  ExpectComposite(screen, mainmenu);
}

TEST_F(MenuFrameTest, ThePointerReachesTheMenuAsTheSameIntegers) {
  Press(479, 143);
  MenuFrame();
  EXPECT_EQ(mx, 479.0f);
  EXPECT_EQ(my, 143.0f);
  EXPECT_EQ(menu->screen, Prologue);
  EXPECT_EQ(menu->overStart, 1);
}

TEST_F(MenuFrameTest, EscapeDoesNothingOnTheMenus) {
  key[KEY_ESC] = 1;
  mouse_x = 10;
  mouse_y = 10;
  MenuFrame();
  EXPECT_EQ(menu->screen, MainMenu);
  EXPECT_EQ(gameRunning, 1);
  EXPECT_EQ(gameState, 0);
}

TEST_F(MenuFrameTest, TheContinueClickSwitchesToPlayAfterItsFrame) {
  menu->screen = Prologue;
  Press(400, 208);
  MenuFrame();
  EXPECT_EQ(gameState, 1);
  EXPECT_EQ(menu->startGame, 1);
  ExpectComposite(screen, prologue);
  EXPECT_EQ(mouseStillPressed, 1);
}

// Escape held as the continue button is clicked: not one play tick runs, the
// end of the game follows at once and the score screen keeps the last tally.
TEST_F(MenuFrameTest, EscapeHeldAtTheStartOfPlayRunsNoTick) {
  menu->screen = Prologue;
  menu->quitRequested = 1;  // lets the outer loop end after this one pass
  score = 5;
  key[KEY_ESC] = 1;
  Press(400, 208);
  RunOuterLoop();
  EXPECT_EQ(gameProgress, 0);
  EXPECT_EQ(enemyDelay, 100);
  EXPECT_EQ(score, 5);
  EXPECT_EQ(gameState, 0);
  EXPECT_EQ(menu->screen, ScoreScreen);
  EXPECT_EQ(menu->startGame, 0);
  EXPECT_EQ(gameRunning, 0);
}

}  // namespace
