/*
 * Drives Menu directly through UpdateMenu with a pointer position and a button state, with no
 * window or real mouse involved. Most tests are tables: each row gets a new Menu, has its screen
 * set by hand, makes one or more calls, and then has its fields compared. Since screen, startGame
 * and quitRequested carry over from one call to the next, a path of several points checks what a
 * held button does as the screens change beneath it. The last tests pin what ResetMenu keeps, the
 * numeric screen values and the starting layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "menu.h"

namespace {

struct Point {
  int x, y;
};

// Where a held button acts, screen by screen: the live areas are strictly inside
// each button's rectangle. With the button up, the pointer over a button does
// nothing but mark it.
TEST(MenuButtons, EdgesBelongToNoButton) {
  struct Case {
    int screen;
    Point p;
    int overStart, overQuit, overContinue;
  };
  // The edges follow from position plus size: start spans x 320 to 480 (320 + 160) and y 112 to
  // 144 (112 + 32), so 321 and 479 are the outermost live columns. Quit ends at y 192, exactly
  // where continue begins, and that shared row works neither.
  const Case cases[] = {
      {MainMenu, {321, 113}, 1, 0, 0},    {MainMenu, {479, 143}, 1, 0, 0},
      {MainMenu, {320, 120}, 0, 0, 0},    {MainMenu, {480, 120}, 0, 0, 0},
      {MainMenu, {400, 112}, 0, 0, 0},    {MainMenu, {400, 144}, 0, 0, 0},
      {MainMenu, {321, 161}, 0, 1, 0},    {MainMenu, {479, 191}, 0, 1, 0},
      {MainMenu, {400, 160}, 0, 0, 0},    {MainMenu, {400, 192}, 0, 0, 0},
      {Prologue, {321, 193}, 0, 0, 1},    {Prologue, {479, 223}, 0, 0, 1},
      {Prologue, {400, 192}, 0, 0, 0},    {Prologue, {400, 224}, 0, 0, 0},
      {Prologue, {320, 200}, 0, 0, 0},    {Prologue, {480, 200}, 0, 0, 0},
      {ScoreScreen, {400, 200}, 0, 0, 1}, {ScoreScreen, {400, 192}, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " at " << c.p.x << "," << c.p.y);
    // A new Menu for each row keeps a flag set by one case from leaking into the next.
    Menu m;
    m.screen = c.screen;
    m.UpdateMenu(c.p.x, c.p.y, 0);
    EXPECT_EQ(m.overStart, c.overStart);
    EXPECT_EQ(m.overQuit, c.overQuit);
    EXPECT_EQ(m.overContinue, c.overContinue);
    EXPECT_EQ(m.screen, c.screen) << "a released button moved the screen";
    EXPECT_EQ(m.startGame, 0) << "a released button started play";
    EXPECT_EQ(m.quitRequested, 0) << "a released button asked to quit";
  }
}

TEST(MenuButtons, EachScreenAnswersOnlyItsOwnButtons) {
  struct Case {
    const char *what;
    int screen;
    Point p;
    // Continue on the prologue leaves screen at Prologue and reports through startGame alone, so
    // both have to be checked.
    int screenAfter, startGame, quitRequested;
  };
  // The points are button centres: x is 320 + 80 = 400, and y is 112 + 16 = 128, 160 + 16 = 176
  // and 192 + 16 = 208.
  const Case cases[] = {
      {"start opens the prologue", MainMenu, {400, 128}, Prologue, 0, 0},
      {"quit asks to end", MainMenu, {400, 176}, MainMenu, 0, 1},
      {"continue is dead on the main menu", MainMenu, {400, 208}, MainMenu, 0, 0},
      {"continue starts play", Prologue, {400, 208}, Prologue, 1, 0},
      {"start is dead on the prologue", Prologue, {400, 128}, Prologue, 0, 0},
      {"quit is dead on the prologue", Prologue, {400, 176}, Prologue, 0, 0},
      {"continue leads back", ScoreScreen, {400, 208}, MainMenu, 0, 0},
      {"start is dead on the score screen", ScoreScreen, {400, 128}, ScoreScreen, 0, 0},
      {"quit is dead on the score screen", ScoreScreen, {400, 176}, ScoreScreen, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Menu m;
    m.screen = c.screen;
    m.UpdateMenu(c.p.x, c.p.y, 1);
    EXPECT_EQ(m.screen, c.screenAfter);
    EXPECT_EQ(m.startGame, c.startGame);
    EXPECT_EQ(m.quitRequested, c.quitRequested);
  }
}

// The score screen's move back is made by the last block, so the main menu's
// buttons wait for the next call even with the pointer on one of them.
TEST(MenuButtons, OneCallMakesOneMove) {
  Menu m;
  m.screen = ScoreScreen;
  m.UpdateMenu(400, 208, 1);
  EXPECT_EQ(m.screen, MainMenu);
  EXPECT_EQ(m.overStart, 0);
  EXPECT_EQ(m.overQuit, 0);

  // A new Menu is already on the main menu, so this click lands on start without setting screen.
  Menu n;
  n.UpdateMenu(400, 128, 1);
  EXPECT_EQ(n.screen, Prologue);
  EXPECT_EQ(n.startGame, 0);
  EXPECT_EQ(n.overContinue, 0) << "the prologue block ran with the same pointer";
}

struct Drag {
  const char *what;
  int screen;
  std::vector<Point> path;  // one menu frame per point, button held throughout
  int screenAfter, startGame, quitRequested;
};

// No release or fresh press is needed between buttons; what counts is which screen is up when the
// pointer arrives. Going up from continue, y 190 is inside quit and sets quitRequested, while y
// 192 is its edge and sets nothing.
TEST(MenuButtons, AHeldButtonWorksWhateverItCrosses) {
  const Drag drags[] = {
      {"a press begun outside works the button it reaches",
       MainMenu,
       {{100, 100}, {300, 128}, {330, 128}},
       Prologue,
       0,
       0},
      {"start down to continue opens the prologue and starts play",
       MainMenu,
       {{400, 128}, {400, 150}, {400, 208}},
       Prologue,
       1,
       0},
      {"start down past quit: the prologue is up before quit is reached",
       MainMenu,
       {{400, 128}, {400, 176}},
       Prologue,
       0,
       0},
      {"continue up across quit ends the program",
       ScoreScreen,
       {{400, 208}, {400, 190}, {400, 150}, {400, 128}},
       Prologue,
       0,
       1},
      {"continue up, stepping over quit, reaches start",
       ScoreScreen,
       {{400, 208}, {400, 192}, {400, 128}},
       Prologue,
       0,
       0},
  };
  for (const Drag &d : drags) {
    SCOPED_TRACE(d.what);
    Menu m;
    m.screen = d.screen;
    // One Menu takes the whole path, and the checks come only after its last point. A quit request
    // made midway must therefore still be set once start has opened the prologue.
    for (const Point &p : d.path) m.UpdateMenu(p.x, p.y, 1);
    EXPECT_EQ(m.screen, d.screenAfter);
    EXPECT_EQ(m.startGame, d.startGame);
    EXPECT_EQ(m.quitRequested, d.quitRequested);
  }
}

TEST(MenuReset, ClearsAllButTheQuitRequest) {
  Menu m;
  m.UpdateMenu(400, 176, 1);  // quit
  // Clicking quit leaves the menu on the main menu, where continue is dead, so the screen is
  // changed by hand to get startGame set too.
  m.screen = Prologue;
  m.UpdateMenu(400, 208, 1);  // continue
  ASSERT_EQ(m.startGame, 1);
  ASSERT_EQ(m.overContinue, 1);
  m.ResetMenu();
  // An untouched Menu supplies the layout values, so this test needs no change if the buttons
  // move.
  Menu fresh;
  EXPECT_EQ(m.screen, MainMenu);
  EXPECT_EQ(m.overStart, 0);
  EXPECT_EQ(m.overQuit, 0);
  EXPECT_EQ(m.overContinue, 0);
  EXPECT_EQ(m.startGame, 0);
  EXPECT_EQ(m.quitRequested, 1);
  EXPECT_EQ(m.startButtonX, fresh.startButtonX);
  EXPECT_EQ(m.continueButtonY, fresh.continueButtonY);
  EXPECT_EQ(m.buttonWidth, fresh.buttonWidth);
  EXPECT_EQ(m.buttonHeight, fresh.buttonHeight);
}

// The values of screen, as numbers: 0 the main menu, 1 the prologue, 2 the
// score screen. The names alone would follow any change of the declaration.
TEST(MenuScreens, ScreenTakesTheFixedValues) {
  Menu m;
  EXPECT_EQ(m.screen, 0);
  m.UpdateMenu(400, 128, 1);  // start
  EXPECT_EQ(m.screen, 1);
  // Each remaining number is written into its own Menu, so the behaviour of that screen proves
  // what the number means.
  Menu prologue;
  prologue.screen = 1;
  prologue.UpdateMenu(400, 208, 1);  // continue on the prologue starts play
  EXPECT_EQ(prologue.startGame, 1);
  Menu scores;
  scores.screen = 2;
  scores.UpdateMenu(400, 208, 1);  // continue on the score screen leads back
  EXPECT_EQ(scores.screen, 0);
  EXPECT_EQ(scores.startGame, 0);
  m.ResetMenu();
  EXPECT_EQ(m.screen, 0);
}

TEST(MenuStart, OpensOnTheMainMenuWithItsButtons) {
  Menu m;
  // Both lists run in the same order and the loop bound is their length, so a new field needs an
  // entry in each and a higher bound. A failure reports only the index: field 6, for example, is
  // continueButtonY, expected to be 192.
  const int fields[] = {m.screen,      m.startButtonX,    m.startButtonY,    m.quitButtonX,
                        m.quitButtonY, m.continueButtonX, m.continueButtonY, m.overStart,
                        m.overQuit,    m.overContinue,    m.buttonWidth,     m.buttonHeight,
                        m.startGame,   m.quitRequested};
  const int expected[] = {0, 320, 112, 320, 160, 320, 192, 0, 0, 0, 160, 32, 0, 0};
  for (int i = 0; i < 14; i++) EXPECT_EQ(fields[i], expected[i]) << "field " << i;
}

}  // namespace
