#include <gtest/gtest.h>

#include <vector>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "rest_recorder.h"
#include "shell.h"

namespace {

// One menu frame's input: the pointer and mouse_b.
struct Step {
  int x, y, buttons;
};

void Put(const Step &s) {
  mouse_x = s.x;
  mouse_y = s.y;
  mouse_b = s.buttons;
}

class MenuFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGameHeadless(); }

  void Press(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = 1;
  }

  // The picture a menu screen must show: its overlay over the background, and
  // on the score screen the tally printed as the library prints it.
  static void ExpectComposite(BITMAP *shown, BITMAP *overlay, int printed = -1) {
    BITMAP *expected = create_bitmap(800, 320);
    ASSERT_NE(expected, nullptr);
    for (int y = 0; y < 320; y++)
      for (int x = 0; x < 800; x++)
        putpixel(expected, x, y, getpixel(IsMask(overlay, x, y) ? bg : overlay, x, y));
    if (printed >= 0)
      textprintf_ex(expected, font, 384, 157, makecol(0, 0, 0), makecol(232, 242, 151), "%i",
                    printed);
    int mismatches = 0;
    for (int y = 0; y < 320; y++)
      for (int x = 0; x < 800; x++)
        if (!(PixelAt(shown, x, y) == PixelAt(expected, x, y)) && mismatches++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y;
    destroy_bitmap(expected);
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

// A game in which nobody was shocked still gets its 0 printed.
void SevenShocked() {
  menu->screen = ScoreScreen;
  score = 7;
}

void NobodyShocked() {
  menu->screen = Prologue;
  menu->startGame = 1;
  gameState = 1;
  score = 3;                                  // what an earlier game left
  for (int t = 0; t < 400; t++) PlayFrame();  // peasants out, no click
  EndOfGame();
}

TEST_F(MenuFrameTest, TheScoreScreenPrintsTheLastGamesTally) {
  struct Case {
    const char *name;
    void (*game)();
    int tally;
  };
  const Case cases[] = {{"seven shocked", SevenShocked, 7}, {"nobody shocked", NobodyShocked, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    c.game();
    clear_to_color(buffer, makecol(255, 0, 0));
    clear_to_color(screen, makecol(255, 0, 0));
    MenuFrame();
    EXPECT_EQ(score, c.tally);
    ExpectComposite(screen, scorescreen, c.tally);
    Ink digit = CountInk(screen, 384, 157, 8, 8);
    EXPECT_EQ(digit.inks + digit.cells, 64);
    EXPECT_GT(digit.inks, 4);
    // A one-digit score leaves the rest of the picture as it is.
    EXPECT_EQ(PixelAt(screen, 392, 160),
              PixelAt(IsMask(scorescreen, 392, 160) ? bg : scorescreen, 392, 160));
    EXPECT_EQ(PixelAt(screen, 383, 160),
              PixelAt(IsMask(scorescreen, 383, 160) ? bg : scorescreen, 383, 160));
  }
}

TEST_F(MenuFrameTest, TheScoreScreenCanBeLeftOnTheFirstFrame) {
  EndOfGame();
  Press(400, 208);
  MenuFrame();
  EXPECT_EQ(menu->screen, MainMenu);
  ExpectComposite(screen, mainmenu);
}

TEST_F(MenuFrameTest, TheQuitFrameIsStillShown) {
  // Nothing from an earlier frame to show in place of this one's drawing.
  clear_to_color(buffer, makecol(255, 0, 0));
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

// The buttons read the left button alone, bit 0 of mouse_b: the right (2) and
// the middle (4) work nothing, and do not stop a left click from working. Nor
// does the pointer passing over a button with the left one up.
TEST_F(MenuFrameTest, OnlyTheLeftButtonWorksTheButtons) {
  struct Case {
    const char *name;
    int screen;
    std::vector<Step> frames;
    int screenAfter, running, startGame;
  };
  const Case cases[] = {
      {"passing over quit",
       MainMenu,
       {{400, 150, 0}, {400, 176, 0}, {400, 200, 0}},
       MainMenu,
       1,
       0},
      {"passing over quit, the right held",
       MainMenu,
       {{400, 150, 2}, {400, 176, 2}, {400, 200, 2}},
       MainMenu,
       1,
       0},
      {"the middle on quit", MainMenu, {{400, 176, 4}}, MainMenu, 1, 0},
      {"the right and the middle on quit", MainMenu, {{400, 176, 6}}, MainMenu, 1, 0},
      {"the left on quit", MainMenu, {{400, 176, 1}}, MainMenu, 0, 0},
      {"the left on quit, the right held", MainMenu, {{400, 176, 3}}, MainMenu, 0, 0},
      {"the left on quit, the middle held", MainMenu, {{400, 176, 5}}, MainMenu, 0, 0},
      {"all three on quit", MainMenu, {{400, 176, 7}}, MainMenu, 0, 0},
      {"the right on start", MainMenu, {{400, 128, 2}}, MainMenu, 1, 0},
      {"the left on start, the right held", MainMenu, {{400, 128, 3}}, Prologue, 1, 0},
      {"the middle on continue", Prologue, {{400, 208, 4}}, Prologue, 1, 0},
      {"the left on continue, the middle held", Prologue, {{400, 208, 5}}, Prologue, 1, 1},
      {"the right on the score screen's continue", ScoreScreen, {{400, 208, 2}}, ScoreScreen, 1, 0},
      {"the left there, the right held", ScoreScreen, {{400, 208, 3}}, MainMenu, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    menu->screen = c.screen;
    for (const Step &f : c.frames) {
      Put(f);
      MenuFrame();
    }
    EXPECT_EQ(menu->screen, c.screenAfter);
    EXPECT_EQ(gameRunning, c.running);
    EXPECT_EQ(menu->startGame, c.startGame);
  }
}

// Escape held through menu frames run by the outer loop itself: every frame
// runs, no game ends, nothing is reset, and the loop ends by the quit button
// alone (on the prologue, which has none, the test stops it). Each frame's rest
// moves the pointer on to the path's next place, for the frame after it.
namespace escape_path {
const std::vector<Step> *path = nullptr;
const long lastFrame = 60;  // the loop is stopped here at the latest

void Walk(const rest_recorder::Call &) {
  const long next = rest_recorder::calls;  // the frame whose sample comes next
  if (next < (long)path->size()) Put((*path)[next]);
  if (next >= lastFrame) gameRunning = 0;
}
}  // namespace escape_path

TEST_F(MenuFrameTest, EscapeDoesNothingInTheOuterLoopsMenus) {
  struct Case {
    const char *name;
    int screen;
    std::vector<Step> path;  // one a frame; after it, the pointer stays
    long frames;
    int screenAfter;
  };
  const Step idle{10, 10, 0}, quit{400, 176, 1}, onward{400, 208, 1};
  const Case cases[] = {
      {"on the main menu, then quit", MainMenu, {idle, idle, idle, idle, idle, quit}, 6, MainMenu},
      {"on the score screen, then back and quit",
       ScoreScreen,
       {idle, idle, idle, onward, idle, idle, quit},
       7,
       MainMenu},
      {"on the prologue, which has no quit", Prologue, {idle}, escape_path::lastFrame, Prologue},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    rest_recorder::Reset();
    menu->screen = c.screen;
    score = 4;
    stattue->health = 60;
    peasants[3]->kills = 4;
    escape_path::path = &c.path;
    rest_recorder::hook = escape_path::Walk;
    Put(c.path[0]);
    key[KEY_ESC] = 1;
    RunOuterLoopWithin(30);
    const long frames = rest_recorder::calls;
    rest_recorder::Reset();
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(menu->screen, c.screenAfter);
    EXPECT_EQ(gameState, 0);
    // No end of a game ran, and no play tick.
    EXPECT_EQ(score, 4);
    EXPECT_EQ(stattue->health, 60);
    EXPECT_EQ(peasants[3]->kills, 4);
    EXPECT_EQ(gameProgress, 0);
  }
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
  RunOuterLoopWithin(30);
  EXPECT_EQ(gameProgress, 0);
  EXPECT_EQ(enemyDelay, 100);
  EXPECT_EQ(score, 5);
  EXPECT_EQ(gameState, 0);
  EXPECT_EQ(menu->screen, ScoreScreen);
  EXPECT_EQ(menu->startGame, 0);
}

}  // namespace
