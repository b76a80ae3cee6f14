#include "shell.h"

#include <allegro.h>

#include <cstdio>

#include "assets.h"
#include "controls.h"
#include "play.h"

int gameState = 0;
int gameRunning = 1;
int mb = 0;
int mouseReleased = 1;
int mouseStillPressed = 0;
float mx = 0, my = 0;
int score = 0;
std::atomic<int> closeRequested(0);

std::atomic<int> ticks(0);
std::atomic<int> resting(0);
std::atomic<int> framerate(0);
std::atomic<int> rested(0);
std::atomic<int> counter(0);

Stattue *stattue = NULL;
Lightning *lightning = NULL;
Menu *menu = NULL;
Peasant *peasants[numberOfPeasants];

void timer1() {
  counter += 1;
  framerate = ticks.load();
  ticks = 0;
  rested = resting.load();
}

void rest1() { resting += 1; }

void CloseButton() { closeRequested = 1; }

void CreateObjects() {
  stattue = new Stattue;
  lightning = new Lightning;
  menu = new Menu;
  for (int i = 0; i < numberOfPeasants; i++)
    peasants[i] = i < numberOfPeasants / 2 ? new Peasant(-32, 0) : new Peasant(801, 1);
}

void DestroyObjects() {
  for (int i = 0; i < numberOfPeasants; i++) {
    delete peasants[i];
    peasants[i] = NULL;
  }
  delete stattue;
  delete lightning;
  delete menu;
  stattue = NULL;
  lightning = NULL;
  menu = NULL;
}

void SampleButton() {
  mb = ButtonDown();
  mouseReleased = mb == 1 ? 0 : 1;
}

void KeepPressEdge() { mouseStillPressed = mouseReleased == 0 ? 1 : 0; }

void Pace() {
  ticks += 1;
  resting = 0;
  rest_callback(14, rest1);
}

void Present() {
  unscare_mouse();
  acquire_screen();
  blit(buffer, screen, 0, 0, 0, 0, 800, 320);
  release_screen();
}

void DrawMenu() {
  draw_sprite(buffer, bg, 0, 0);
  BITMAP *picture = menu->screen == MainMenu   ? mainmenu
                    : menu->screen == Prologue ? prologue
                                               : scorescreen;
  draw_sprite(buffer, picture, 0, 0);
  if (menu->screen == ScoreScreen) PrintNumber(384, 157, score);
}

void PrintNumber(int x, int y, int value) {
  // Made each time, for whatever colour depth the screen has.
  int textBackground = makecol(232, 242, 151);
  // What textprintf_ex draws, formatted on the stack: the library's own
  // formatter allocates on every call, and a frame allocates nothing.
  char text[16];
  snprintf(text, sizeof text, "%i", value);
  textout_ex(buffer, font, text, x, y, makecol(0, 0, 0), textBackground);
}

void MenuFrameBeforeRest() {
  SteerPointer();
  mx = (float)mouse_x;
  my = (float)mouse_y;
  SampleButton();
  menu->UpdateMenu((int)mx, (int)my, mb);
  KeepPressEdge();
  scare_mouse();
  DrawMenu();
  DrawSteeredPointer();
  if (menu->startGame == 1) gameState = 1;
  if (menu->quitRequested == 1) gameRunning = 0;
}

void MenuFrame() {
  MenuFrameBeforeRest();
  Pace();
  Present();
}

void PlayFrameBeforeRest() {
  SteerPointer();
  PlayTick();
  scare_mouse();
  DrawPlayField();
  DrawSteeredPointer();
}

void PlayFrameAfterRest() {
  DrawPlayNumbers();
  Present();
}

void PlayFrame() {
  PlayFrameBeforeRest();
  Pace();
  PlayFrameAfterRest();
}

void RunOuterLoop() {
  while (gameRunning == 1 && closeRequested == 0) {
    if (gameState == 0) {
      while (menu->startGame == 0 && gameRunning == 1 && closeRequested == 0) MenuFrame();
    }
    if (gameState == 1) {
      // Tested between frames only: a frame in which any changes is still shown.
      while (EscapeDown() == 0 && stattue->standing == 1 && closeRequested == 0) PlayFrame();
      EndOfGame();
    }
  }
}

int StartupFailed(const char *message, const char *detail) {
  const char *sep = detail && detail[0] ? "\n" : "";
  if (!detail) detail = "";
  // Also for a terminal or a launcher's log: the library's message box falls
  // back to standard output, and without a running library there is no box.
  fprintf(stderr, "%s%s%s\n", message, sep, detail);
  if (system_driver) allegro_message("%s%s%s", message, sep, detail);
  return 1;
}
