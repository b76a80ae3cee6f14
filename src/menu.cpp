#include "menu.h"

Menu::Menu()
    : screen(MainMenu), startButtonX(320), startButtonY(112), quitButtonX(320), quitButtonY(160),
      continueButtonX(320), continueButtonY(192), overStart(0), overQuit(0), overContinue(0),
      buttonWidth(160), buttonHeight(32), startGame(0), quitRequested(0) {}

// Strict on all four sides, so the quit and continue buttons, which touch at
// y 192, never both claim that line.
int Menu::Over(int bx, int by, int mx, int my) const {
  return (bx < mx && mx < bx + buttonWidth && by < my && my < by + buttonHeight) ? 1 : 0;
}

void Menu::UpdateMenu(int mx, int my, int mb) {
  // Each block looks at screen afresh, so a move made above is seen below.
  if (screen == MainMenu) {
    overStart = Over(startButtonX, startButtonY, mx, my);
    overQuit = Over(quitButtonX, quitButtonY, mx, my);
    if (overStart == 1 && mb == 1) screen = Prologue;
    if (overQuit == 1 && mb == 1) quitRequested = 1;
  }
  if (screen == Prologue) {
    overContinue = Over(continueButtonX, continueButtonY, mx, my);
    if (overContinue == 1 && mb == 1) startGame = 1;
  }
  if (screen == ScoreScreen) {
    overContinue = Over(continueButtonX, continueButtonY, mx, my);
    if (overContinue == 1 && mb == 1) screen = MainMenu;
  }
}

void Menu::ResetMenu() {
  screen = MainMenu;
  overStart = 0;
  overQuit = 0;
  overContinue = 0;
  startGame = 0;
}
