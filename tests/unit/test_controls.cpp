/*
 * Drives the game's input code with made-up mouse, keyboard and pad input and checks what the
 * pointer, the menus and play make of it. Input enters in two ways: through MouseEvent and
 * KeyEvent, as the library's callbacks deliver it, and through mouse_b, key[] and joy[], the state
 * a frame polls. A test sets these, runs SampleButton, SteerPointer or a whole frame, and reads
 * the globals left behind. Those globals are shared, which is why StartGameHeadless runs again
 * before many cases. The last test gives the rest hook to a scripted player who goes from the main
 * menu through a game to Quit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "assets.h"
#include "controls.h"
#include "headless.h"
#include "play.h"
#include "rest_recorder.h"
#include "shell.h"

namespace {

// The tests write straight into globals such as key[], joy[], gameState and the rest hook, so
// TearDown drops the hook and starts the game over for whichever test runs next.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGameHeadless(); }
  void TearDown() override {
    rest_recorder::Reset();
    StartGameHeadless();
  }
};

// A pad as the library's Linux and Windows drivers describe an Xbox-style
// one: the left stick, then the d-pad as a digital stick; eight buttons.
void PlugPad() {
  num_joysticks = 1;
  JOYSTICK_INFO &pad = joy[0];
  // This clears each axis and button as well, so a caller sets its buttons after PlugPad, and sets
  // them again if it plugs the pad anew on every frame.
  pad = JOYSTICK_INFO();
  pad.flags = JOYFLAG_ANALOGUE;
  pad.num_sticks = 2;
  pad.num_buttons = 8;
  pad.stick[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
  pad.stick[0].num_axis = 2;
  pad.stick[1].flags = JOYFLAG_DIGITAL;
  pad.stick[1].num_axis = 2;
}

// One way a press shorter than a frame reaches the game: it comes and goes on
// the library's input thread, between two samples.
struct ShortPress {
  const char *name;
  void (*press)();
};
// None of these touches mouse_b or key[], so a press can reach the game only through what the
// callbacks remember. In a key event the 0x80 bit marks the release.
const ShortPress shortPresses[] = {
    {"a click", [] { MouseEvent(MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_MOVE); }},
    {"Space", [] { KeyEvent(KEY_SPACE), KeyEvent(KEY_SPACE | 0x80); }},
    {"Enter", [] { KeyEvent(KEY_ENTER), KeyEvent(KEY_ENTER | 0x80); }},
    {"the keypad's Enter", [] { KeyEvent(KEY_ENTER_PAD), KeyEvent(KEY_ENTER_PAD | 0x80); }},
};

TEST_F(ControlsTest, APressBetweenSamplesIsOneSampleDownThenUp) {
  for (const ShortPress &p : shortPresses) {
    SCOPED_TRACE(p.name);
    StartGameHeadless();
    SampleButton();
    EXPECT_EQ(mb, 0);
    p.press();
    SampleButton();
    // The press is already over, yet this sample must show it down; the next one must show it up
    // and set mouseReleased, so that one press gives exactly one down and one up.
    EXPECT_EQ(mb, 1);
    EXPECT_EQ(mouseReleased, 0);
    SampleButton();
    EXPECT_EQ(mb, 0);
    EXPECT_EQ(mouseReleased, 1);
  }
}

// The mouse event carries three button flags but not the left button going down, A is no action
// key, and the release of Space comes without its press, so the sample must stay up.
TEST_F(ControlsTest, ReleasesAndOtherButtonsLatchNothing) {
  MouseEvent(MOUSE_FLAG_LEFT_UP | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_MIDDLE_DOWN | MOUSE_FLAG_MOVE);
  KeyEvent(KEY_A);
  KeyEvent(KEY_SPACE | 0x80);
  SampleButton();
  EXPECT_EQ(mb, 0);
}

// Each menu button takes a press that was over before the frame sampled it.
TEST_F(ControlsTest, ShortPressesWorkEveryMenuButton) {
  struct Case {
    const char *name;
    int screen, x, y;
    // The values expected after the press; MenuScreen here is the screen the button should lead
    // to.
    int MenuScreen, startGame, quitRequested;
  };
  const Case cases[] = {
      {"Start", MainMenu, 400, 128, Prologue, 0, 0},
      {"Quit", MainMenu, 400, 176, MainMenu, 0, 1},
      {"the prologue's Continue", Prologue, 400, 208, Prologue, 1, 0},
      {"the score's Continue", ScoreScreen, 400, 208, MainMenu, 0, 0},
  };
  for (const Case &c : cases) {
    for (const ShortPress &p : shortPresses) {
      SCOPED_TRACE(std::string(c.name) + " by " + p.name);
      StartGameHeadless();
      menu->screen = c.screen;
      mouse_x = c.x;
      mouse_y = c.y;
      // This frame samples the button as up. The press comes after it, and the checks follow the
      // very next frame, which samples it down, so a menu button has to act on the press and not
      // wait for the release.
      MenuFrameBeforeRest();
      p.press();
      MenuFrameBeforeRest();
      EXPECT_EQ(menu->screen, c.MenuScreen);
      EXPECT_EQ(menu->startGame, c.startGame);
      EXPECT_EQ(menu->quitRequested, c.quitRequested);
    }
  }
}

// Counts the frames in which lightning->active goes from 0 to 1. The input is given before each
// frame, so a press made for frame f can start its bolt in that same frame.
int BoltsStarted(int frames, void (*input)(int frame)) {
  int started = 0;
  for (int f = 0; f < frames; f++) {
    input(f);
    int before = lightning->active;
    PlayFrameBeforeRest();
    if (lightning->active == 1 && before == 0) started += 1;
  }
  return started;
}

TEST_F(ControlsTest, EachShortPressInPlayCallsABoltAndAHeldOneOnlyOne) {
  struct Case {
    const char *name;
    void (*input)(int frame);
    // Presses at frames 0, 60, 120, 180 and 240 make 5 bolts, since 60 frames outlast the 45 ticks
    // of bolt and rest. A held button makes 1, however many cooldowns pass.
    int bolts;
  };
  // 300 frames hold several cooldowns (5 ticks of bolt and 40 of rest).
  const Case cases[] = {
      {"a click every 60 frames",
       [](int f) {
         if (f % 60 == 0) MouseEvent(MOUSE_FLAG_LEFT_DOWN);
       },
       5},
      {"Space tapped every 60 frames",
       [](int f) {
         if (f % 60 == 0) KeyEvent(KEY_SPACE), KeyEvent(KEY_SPACE | 0x80);
       },
       5},
      {"the mouse button held", [](int) { mouse_b = 1; }, 1},
      {"Enter held", [](int) { key[KEY_ENTER] = 1; }, 1},
      {"Enter held, its key repeating",
       [](int f) {
         key[KEY_ENTER] = 1;
         // Key-down events keep coming with no release between them, as a keyboard's repeat sends
         // them; they must not count as new presses.
         if (f % 2 == 0) KeyEvent(KEY_ENTER);
       },
       1},
      {"the pad's button held",
       [](int) {
         // Plugging the pad in clears its button, but the next line presses it before the frame
         // samples it, so the game sees one unbroken hold.
         PlugPad();
         joy[0].button[0].b = 1;
       },
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    gameState = 1;
    mouse_x = 400;
    EXPECT_EQ(BoltsStarted(300, c.input), c.bolts);
  }
}

TEST_F(ControlsTest, ArrowsMoveThePointerFasterWhileHeld) {
  gameState = 1;
  // Starting at 100 leaves room for 60 steps: even at 11 pixels each they end at 760. If the
  // pointer reached the edge at 799, lastStep would measure the clamp and not the speed.
  mouse_x = 100;
  mouse_y = 100;
  key[KEY_RIGHT] = 1;
  int last = mouse_x, firstStep = 0, lastStep = 0;
  for (int f = 0; f < 60; f++) {
    SteerPointer();
    if (f == 0) firstStep = mouse_x - last;
    lastStep = mouse_x - last;
    last = mouse_x;
  }
  EXPECT_EQ(firstStep, keyStepFirst);
  EXPECT_EQ(lastStep, keyStepMost);
  EXPECT_EQ(mouse_y, 100);

  // Let go, and the next hold starts slow again; up and left move the other way.
  key[KEY_RIGHT] = 0;
  // This call finds no arrow down, which ends the hold. Without it the step expected below would
  // not show that a new hold starts slow.
  SteerPointer();
  key[KEY_UP] = 1;
  key[KEY_LEFT] = 1;
  const int x = mouse_x, y = mouse_y;
  SteerPointer();
  EXPECT_EQ(mouse_x, x - keyStepFirst);
  EXPECT_EQ(mouse_y, y - keyStepFirst);
}

TEST_F(ControlsTest, ThePointerStaysInTheWindow) {
  struct Case {
    int key, x, y, wantX, wantY;
  };
  const Case cases[] = {{KEY_LEFT, 1, 5, 0, 5},
                        {KEY_RIGHT, 798, 5, 799, 5},
                        {KEY_UP, 5, 1, 5, 0},
                        {KEY_DOWN, 5, 318, 5, 319}};
  for (const Case &c : cases) {
    StartGameHeadless();
    mouse_x = c.x;
    mouse_y = c.y;
    key[c.key] = 1;
    // The pointer starts a pixel or so from the edge, so 30 calls push far past it and only the
    // clamp to 0..799 and 0..319 can give the wanted values. The held key must be gone by the next
    // case, or left and right would work against each other; the restart sees to that.
    for (int f = 0; f < 30; f++) SteerPointer();
    EXPECT_EQ(mouse_x, c.wantX);
    EXPECT_EQ(mouse_y, c.wantY);
  }
}

TEST_F(ControlsTest, ThePadSteersByItsStickAndItsDPad) {
  PlugPad();
  mouse_x = 400;
  mouse_y = 160;
  struct Case {
    const char *name;
    int stickX, stickY, left, down;
    int dx, dy;
  };
  // A lean of exactly padDeadZone still moves nothing, so the zone includes its edge. A full lean
  // of 128 gives padStepMost and 64 gives half of it. On the d-pad d1 is left or up and d2 is
  // right or down.
  const Case cases[] = {
      {"at rest", 0, 0, 0, 0, 0, 0},
      {"drifting inside the dead zone", padDeadZone, -padDeadZone, 0, 0, 0, 0},
      {"leaning all the way right", 128, 0, 0, 0, padStepMost, 0},
      {"leaning half way up", 0, -64, 0, 0, 0, -padStepMost / 2},
      {"the d-pad left and down", 0, 0, 1, 1, -keyStepFirst, keyStepFirst},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    joy[0].stick[0].axis[0].pos = c.stickX;
    joy[0].stick[0].axis[1].pos = c.stickY;
    joy[0].stick[1].axis[0].d1 = c.left;
    joy[0].stick[1].axis[1].d2 = c.down;
    // Taken afresh for each case, because the break at the end of the one before clears only the
    // d-pad and a stick still leaning moves the pointer then.
    const int x = mouse_x, y = mouse_y;
    SteerPointer();
    EXPECT_EQ(mouse_x - x, c.dx);
    EXPECT_EQ(mouse_y - y, c.dy);
    joy[0].stick[1].axis[0].d1 = joy[0].stick[1].axis[1].d2 = 0;
    SteerPointer();  // a break, so each case's d-pad starts slow
  }
}

// Shift is up again before a frame runs, so the direction has to be taken when KeyEvent receives
// the Tab, not when the menu frame moves the pointer.
void Tab(bool shift = false) {
  key[KEY_LSHIFT] = shift;
  KeyEvent(KEY_TAB);
  KeyEvent(KEY_TAB | 0x80);
  key[KEY_LSHIFT] = 0;
}

TEST_F(ControlsTest, TabVisitsTheScreensButtonsInTurn) {
  struct Case {
    const char *name;
    int screen;
    const char *keys;  // t: Tab, s: Shift+Tab
    int button;        // where the pointer ends
  };
  // On the main menu Start is 0 and Quit is 1, so "tts" goes 0, 1, 0 and "sss" goes 1, 0, 1. A
  // screen with one button stays on 0 whichever way it is stepped.
  const Case cases[] = {
      {"Tab from nowhere", MainMenu, "t", 0}, {"Shift+Tab from nowhere", MainMenu, "s", 1},
      {"Tab twice", MainMenu, "tt", 1},       {"Tab round", MainMenu, "ttt", 0},
      {"back again", MainMenu, "tts", 0},     {"Shift+Tab round", MainMenu, "sss", 1},
      {"the prologue", Prologue, "t", 0},     {"the prologue, round", Prologue, "ttst", 0},
      {"the score", ScoreScreen, "s", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    menu->screen = c.screen;
    mouse_x = 10;
    mouse_y = 10;
    EXPECT_EQ(PointerButton(), -1);
    for (const char *k = c.keys; *k; k++) {
      Tab(*k == 's');
      // The pointer moves in the menu frame, so each key gets a frame of its own.
      MenuFrameBeforeRest();
    }
    EXPECT_EQ(PointerButton(), c.button);
  }
  // In play Tab moves nothing, and is not kept for the menus after.
  StartGameHeadless();
  gameState = 1;
  mouse_x = mouse_y = 10;
  Tab();
  PlayFrameBeforeRest();
  EXPECT_EQ(mouse_x, 10);
  EXPECT_EQ(mouse_y, 10);
  gameState = 0;
  MenuFrameBeforeRest();
  EXPECT_EQ(PointerButton(), -1);
}

// How many of the pointer picture's own pixels the buffer shows at (x, y), and
// how many it has.
std::pair<int, int> PointerShownAt(int x, int y) {
  int shown = 0, opaque = 0;
  for (int py = 0; py < mousecursor->h; py++)
    for (int px = 0; px < mousecursor->w; px++) {
      if (IsMask(mousecursor, px, py)) continue;
      opaque += 1;
      if (PixelAt(buffer, x + px, y + py) == PixelAt(mousecursor, px, py)) shown += 1;
    }
  return {shown, opaque};
}

TEST_F(ControlsTest, APointerTheKeysMovedIsDrawnUntilTheMouseMoves) {
  mouse_x = mouse_y = 10;
  MenuFrameBeforeRest();
  // Some background pixels may happen to match the picture, so a pointer that is not drawn is
  // recognised by fewer matches than the picture has pixels, not by none.
  EXPECT_LT(PointerShownAt(10, 10).first, PointerShownAt(10, 10).second) << "the mouse's own";
  Tab();
  MenuFrameBeforeRest();
  auto onStart = PointerShownAt(400, 128);
  EXPECT_EQ(onStart.first, onStart.second);
  // In play too, over the field.
  gameState = 1;
  key[KEY_DOWN] = 1;
  PlayFrameBeforeRest();
  key[KEY_DOWN] = 0;
  // The Tab left the pointer in the middle of Start, at 400, 128, and one frame of Down adds the
  // first, slow step.
  auto below = PointerShownAt(400, 128 + keyStepFirst);
  EXPECT_EQ(below.first, below.second);
  // The mouse moves, and the library's pointer is the one shown again.
  mouse_x = 200;
  PlayFrameBeforeRest();
  auto moved = PointerShownAt(200, 128 + keyStepFirst);
  EXPECT_LT(moved.first, moved.second);
}

TEST_F(ControlsTest, EscapeEndsAGameHoweverShortAndOnlyInPlay) {
  struct Case {
    const char *name;
    void (*press)();
    int down;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"Escape held", [] { key[KEY_ESC] = 1; }, 1},
      {"Escape tapped", [] { KeyEvent(KEY_ESC), KeyEvent(KEY_ESC | 0x80); }, 1},
      {"the pad's Back",
       [] {
         PlugPad();
         joy[0].button[padBackButton].b = 1;
       },
       1},
      {"the pad's Start",
       [] {
         PlugPad();
         joy[0].button[7].b = 1;
       },
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    gameState = 1;
    c.press();
    // Asking also uses up a remembered tap. The held key and the Back button are then let go by
    // hand, so the second call would return 1 only if the tap had been kept.
    EXPECT_EQ(EscapeDown(), c.down);
    key[KEY_ESC] = 0;
    joy[0].button[padBackButton].b = 0;
    EXPECT_EQ(EscapeDown(), 0) << "a tap counts once";
  }
  // A tap on the menus is forgotten by the next menu frame, so Continue
  // does not begin a game that ends at once.
  StartGameHeadless();
  KeyEvent(KEY_ESC);
  MenuFrameBeforeRest();
  gameState = 1;
  EXPECT_EQ(EscapeDown(), 0);
}

TEST_F(ControlsTest, EachScreenIsAnnouncedWithItsButtons) {
  struct Case {
    int state, screen, score;
    const char *text;
    int buttons;
  };
  // The third case leaves the menu on the prologue while gameState is 1: play takes precedence
  // over the menu screen, both in the text and in the number of buttons.
  const Case cases[] = {
      {0, MainMenu, 0, "Main menu. Buttons: Start, Quit.", 2},
      {0, Prologue, 0, "Prologue. Button: Continue.", 1},
      {1, Prologue, 0, "Playing. Lightning falls at the pointer; Escape ends the game.", 0},
      {0, ScoreScreen, 17, "Game over. Score: 17. Button: Continue.", 1},
  };
  for (const Case &c : cases) {
    gameState = c.state;
    menu->screen = c.screen;
    score = c.score;
    EXPECT_STREQ(ScreenAnnouncement(), c.text);
    EXPECT_EQ(ButtonCount(), c.buttons);
  }
}

TEST_F(ControlsTest, ThePointersButtonIsTheOneItIsOn) {
  struct Case {
    int screen, x, y, button;
  };
  // The points lie on and just off the buttons: x 479 and y 223 are still on Continue, while x 320
  // misses Start and y 192 misses Quit. The same point, 400, 128, is Start on the main menu and
  // nothing on the score screen.
  const Case cases[] = {
      {MainMenu, 400, 128, 0},     {MainMenu, 400, 176, 1}, {MainMenu, 320, 128, -1},
      {MainMenu, 400, 192, -1},    {Prologue, 400, 208, 0}, {ScoreScreen, 479, 223, 0},
      {ScoreScreen, 400, 128, -1},
  };
  for (const Case &c : cases) {
    menu->screen = c.screen;
    mouse_x = c.x;
    mouse_y = c.y;
    EXPECT_EQ(PointerButton(), c.button) << c.screen << " " << c.x << "," << c.y;
  }
}

// A player with no mouse: the whole game through one hand's moves, made at
// each frame's rest as a player reacts to the frame just drawn.
namespace player {

enum Hand { Keys, Pad };
Hand hand;
int frames;
// Rests to let pass without a move after pressing a menu button.
int waitFrames;
std::string heard[4];
int heardCount;
// The score seen on the score screen, kept after leaving it. Above 0 it also tells Act that the
// game has been played and that Quit comes next.
int scoreShown;

void Hear() {
  const char *text = ScreenAnnouncement();
  // Notes a text only when it differs from the last one, so a screen up for many frames counts
  // once. The main menu that returns after the score would be the fifth text and is dropped, which
  // leaves heardCount at 4.
  if (heardCount == 0 || heard[heardCount - 1] != text)
    if (heardCount < 4) heard[heardCount++] = text;
}

// Undoes the move of the rest before, so a held arrow, d-pad direction or pad button lasts one
// frame and the next press is a new one. Enter is not here because Press sends it as events that
// are already over.
void LetGo() {
  key[KEY_LEFT] = key[KEY_RIGHT] = 0;
  if (hand == Pad) {
    joy[0].stick[0].axis[0].pos = 0;
    joy[0].stick[1].axis[0].d1 = joy[0].stick[1].axis[0].d2 = 0;
    joy[0].button[0].b = 0;
    joy[0].button[padBackButton].b = 0;
  }
}

void Press() {
  if (hand == Keys)
    KeyEvent(KEY_ENTER), KeyEvent(KEY_ENTER | 0x80);
  else
    joy[0].button[0].b = 1;
}

// The pad has no Tab: it steers to the button's middle, as a keyboard player
// could too.
void GoToButton(int shift) {
  if (hand == Keys) {
    // Coming from the score's Continue, the pointer is on no main menu button, so Shift+Tab takes
    // it straight to Quit, the last one, as Tab takes it to Start, the first.
    Tab(shift);
    return;
  }
  const int x = 400, y = menu->screen == MainMenu ? (shift ? 176 : 128) : 208;
  // Leans fully until the pointer is within 6 pixels of the middle: from x 10 towards 400 it leans
  // right until x reaches 394, then centres. The band spares it from having to hit one exact
  // pixel.
  joy[0].stick[0].axis[0].pos = mouse_x < x - 6 ? 127 : mouse_x > x + 6 ? -127 : 0;
  joy[0].stick[0].axis[1].pos = mouse_y < y - 6 ? 127 : mouse_y > y + 6 ? -127 : 0;
}

// Runs at the rest of each frame, so what it sets is seen by the next frame. The order matters:
// the old move is let go even on a waiting frame, which gives the game its release.
void Act(const rest_recorder::Call &) {
  frames += 1;
  Hear();
  LetGo();
  if (waitFrames > 0) {
    waitFrames -= 1;
    return;
  }
  if (gameState == 1) {
    // Steer under the first peasant on the field and strike when it is there.
    for (int i = 0; i < numberOfPeasants; i++) {
      const Peasant &p = *peasants[i];
      if (p.state != Running && p.state != Attacking) continue;
      const int target = p.x + 16;
      const int off = target - mouse_x;
      // For a peasant at x 300 the target is 316, and from 312 to 320 the pointer counts as being
      // there.
      if (off > 4 || off < -4) {
        if (hand == Keys)
          key[off > 0 ? KEY_RIGHT : KEY_LEFT] = 1;
        else
          (off > 0 ? joy[0].stick[1].axis[0].d2 : joy[0].stick[1].axis[0].d1) = 1;
      } else if (lightning->cooldown == 0 && lightning->active == 0) {
        // Pressed only when no bolt is active and the cooldown is over, so that each press can
        // call one.
        Press();
      }
      // Only the first peasant found is followed; going on to others could hold left and right at
      // once.
      break;
    }
    if (score >= 2) {
      if (hand == Keys)
        KeyEvent(KEY_ESC), KeyEvent(KEY_ESC | 0x80);
      else
        joy[0].button[padBackButton].b = 1;
    }
    return;
  }
  if (menu->screen == ScoreScreen) scoreShown = score;
  // On the main menu: Start before the game, Quit after it.
  const int quit = menu->screen == MainMenu && scoreShown > 0;
  const int button = PointerButton();
  // Quit is button 1; Start and both Continue buttons are 0, and quit is false on their screens or
  // before the game.
  if (button == (quit ? 1 : 0)) {
    Press();
    // The next frame samples the press and the one after it the release, while two rests pass
    // idle. The player then acts on the new screen with the button up again.
    waitFrames = 2;
  } else {
    GoToButton(quit);
  }
}

}  // namespace player

TEST_F(ControlsTest, AWholeGameWithNoMouse) {
  for (player::Hand hand : {player::Keys, player::Pad}) {
    SCOPED_TRACE(hand == player::Keys ? "the keyboard" : "a pad");
    StartGameHeadless();
    // Plugged in after the restart, so that the restart cannot undo it.
    if (hand == player::Pad) PlugPad();
    player::hand = hand;
    player::frames = player::waitFrames = player::heardCount = 0;
    player::scoreShown = 0;
    mouse_x = 10;
    mouse_y = 10;
    rest_recorder::Reset();
    rest_recorder::forward = false;
    rest_recorder::hook = player::Act;
    RunOuterLoopWithin(60);
    rest_recorder::Reset();
    EXPECT_EQ(gameRunning, 0);
    EXPECT_EQ(menu->quitRequested, 1);
    EXPECT_GE(player::scoreShown, 2);
    // Stops the test here if a screen was missed, since the four texts are read next.
    ASSERT_EQ(player::heardCount, 4);
    EXPECT_EQ(player::heard[0], "Main menu. Buttons: Start, Quit.");
    EXPECT_EQ(player::heard[1], "Prologue. Button: Continue.");
    EXPECT_EQ(player::heard[2], "Playing. Lightning falls at the pointer; Escape ends the game.");
    // Built from the score seen, not from 2, because a bolt may still add to the score before
    // Escape takes effect.
    EXPECT_EQ(player::heard[3],
              "Game over. Score: " + std::to_string(player::scoreShown) + ". Button: Continue.");
  }
}

}  // namespace
