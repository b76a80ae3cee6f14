#include "controls.h"

#include <allegro.h>

#include <atomic>
#include <cstdio>

#include "assets.h"
#include "menu.h"
#include "shell.h"

namespace {

// Set on the library's input thread, taken by the frame.
std::atomic<int> pressLatched(0);
std::atomic<int> escapeLatched(0);
std::atomic<int> tabsForward(0);
std::atomic<int> tabsBack(0);

// Frames the arrows or the d-pad have been held without a break.
int framesSteered = 0;
// Whether the pointer is where the keys or the pad last put it; the mouse's
// own move takes it back.
int steered = 0;
int steeredX = 0, steeredY = 0;

struct Button {
  int x, y;
};

// The buttons of the screen on show, in the order Tab visits them.
int ScreenButtons(Button out[2]) {
  if (gameState != 0 || !menu) return 0;
  if (menu->screen == MainMenu) {
    out[0] = {menu->startButtonX, menu->startButtonY};
    out[1] = {menu->quitButtonX, menu->quitButtonY};
    return 2;
  }
  out[0] = {menu->continueButtonX, menu->continueButtonY};
  return 1;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void MovePointer(int x, int y) {
  x = Clamp(x, 0, 799);
  y = Clamp(y, 0, 319);
  position_mouse(x, y);
  // Without a mouse driver the library keeps no position of its own.
  if (!mouse_driver) {
    mouse_x = x;
    mouse_y = y;
  }
  steered = 1;
  steeredX = mouse_x;
  steeredY = mouse_y;
}

int PadReady() { return num_joysticks > 0; }

// The d-pad and the arrows as one direction; the stick's lean apart.
void ReadDirections(int &digitalX, int &digitalY, int &leanX, int &leanY) {
  digitalX = (key[KEY_RIGHT] ? 1 : 0) - (key[KEY_LEFT] ? 1 : 0);
  digitalY = (key[KEY_DOWN] ? 1 : 0) - (key[KEY_UP] ? 1 : 0);
  leanX = leanY = 0;
  if (!PadReady()) return;
  const JOYSTICK_INFO &pad = joy[0];
  for (int s = 0; s < pad.num_sticks; s++) {
    const JOYSTICK_STICK_INFO &stick = pad.stick[s];
    if (stick.num_axis < 2) continue;
    if (stick.flags & JOYFLAG_DIGITAL) {
      digitalX += stick.axis[0].d2 - stick.axis[0].d1;
      digitalY += stick.axis[1].d2 - stick.axis[1].d1;
    } else if (s == 0) {
      int x = stick.axis[0].pos, y = stick.axis[1].pos;
      if (x > padDeadZone || x < -padDeadZone) leanX = x * padStepMost / 128;
      if (y > padDeadZone || y < -padDeadZone) leanY = y * padStepMost / 128;
    }
  }
  digitalX = Sign(digitalX);
  digitalY = Sign(digitalY);
}

// Tab from the button under the pointer (from none: to the first, or with
// Shift to the last), wrapping round.
void FollowTabs(int &x, int &y) {
  int forward = tabsForward.exchange(0);
  int back = tabsBack.exchange(0);
  Button buttons[2];
  int count = ScreenButtons(buttons);
  int moves = forward - back;
  if (count == 0 || moves == 0) return;
  int at = PointerButton();
  if (at < 0) at = moves > 0 ? -1 : count;
  int next = ((at + moves) % count + count) % count;
  x = buttons[next].x + menu->buttonWidth / 2;
  y = buttons[next].y + menu->buttonHeight / 2;
}

}  // namespace

void InstallControls() {
  ResetControls();
  mouse_callback = MouseEvent;
  keyboard_lowlevel_callback = KeyEvent;
  // Most players have no pad; the game is whole without one.
  install_joystick(JOY_TYPE_AUTODETECT);
}

void ResetControls() {
  pressLatched = 0;
  escapeLatched = 0;
  tabsForward = 0;
  tabsBack = 0;
  framesSteered = 0;
  steered = 0;
}

void MouseEvent(int flags) {
  if (flags & MOUSE_FLAG_LEFT_DOWN) pressLatched = 1;
}

void KeyEvent(int scancode) {
  // A release has the top bit set, and so matches no case.
  switch (scancode) {
    case KEY_SPACE:
    case KEY_ENTER:
    case KEY_ENTER_PAD:
      pressLatched = 1;
      break;
    case KEY_ESC:
      escapeLatched = 1;
      break;
    case KEY_TAB:
      if ((key_shifts & KB_SHIFT_FLAG) || key[KEY_LSHIFT] || key[KEY_RSHIFT])
        tabsBack += 1;
      else
        tabsForward += 1;
      break;
  }
}

void SteerPointer() {
  if (PadReady()) poll_joystick();
  // An Escape pressed on a menu belongs to no game.
  if (gameState == 0) escapeLatched = 0;
  if (mouse_x != steeredX || mouse_y != steeredY) steered = 0;

  int digitalX, digitalY, leanX, leanY;
  ReadDirections(digitalX, digitalY, leanX, leanY);
  int step = 0;
  if (digitalX != 0 || digitalY != 0) {
    step = keyStepFirst + framesSteered / 3;
    if (step > keyStepMost) step = keyStepMost;
    framesSteered += 1;
  } else {
    framesSteered = 0;
  }
  int x = mouse_x + digitalX * step + leanX;
  int y = mouse_y + digitalY * step + leanY;
  FollowTabs(x, y);
  if (x != mouse_x || y != mouse_y) MovePointer(x, y);
}

void DrawSteeredPointer() {
  if (steered) draw_sprite(buffer, mousecursor, mouse_x, mouse_y);
}

int ButtonDown() {
  int down = (mouse_b & 1) || key[KEY_SPACE] || key[KEY_ENTER] || key[KEY_ENTER_PAD];
  if (PadReady() && joy[0].num_buttons > 0 && joy[0].button[0].b) down = 1;
  if (pressLatched.exchange(0)) down = 1;
  return down;
}

int EscapeDown() {
  int down = key[KEY_ESC] != 0;
  if (PadReady() && joy[0].num_buttons > padBackButton && joy[0].button[padBackButton].b) down = 1;
  if (escapeLatched.exchange(0)) down = 1;
  return down;
}

const char *ScreenAnnouncement() {
  static char text[96];
  if (gameState != 0 || !menu)
    return "Playing. Lightning falls at the pointer; Escape ends the game.";
  if (menu->screen == MainMenu) return "Main menu. Buttons: Start, Quit.";
  if (menu->screen == Prologue) return "Prologue. Button: Continue.";
  snprintf(text, sizeof text, "Game over. Score: %i. Button: Continue.", score);
  return text;
}

int ButtonCount() {
  Button buttons[2];
  return ScreenButtons(buttons);
}

int PointerButton() {
  Button buttons[2];
  int count = ScreenButtons(buttons);
  for (int i = 0; i < count; i++)
    if (menu->Over(buttons[i].x, buttons[i].y, mouse_x, mouse_y)) return i;
  return -1;
}
