#ifndef VELDRAK_MENU_H
#define VELDRAK_MENU_H

enum MenuScreen { MainMenu = 0, Prologue = 1, ScoreScreen = 2 };

// The three screens outside play. The buttons are areas of the window; what the
// player sees of them is painted into each screen's picture.
class Menu {
 public:
  int screen;
  int startButtonX;
  int startButtonY;
  int quitButtonX;
  int quitButtonY;
  int continueButtonX;
  int continueButtonY;
  int overStart;
  int overQuit;
  int overContinue;
  int buttonWidth;
  int buttonHeight;
  int startGame;
  int quitRequested;

  Menu();
  ~Menu() {}

  // A button acts on every frame the left button is down over it: no press edge.
  void UpdateMenu(int mx, int my, int mb);
  // Leaves quitRequested alone: once asked, the program ends.
  void ResetMenu();
  // Whether (mx, my) is on the button whose corner is (bx, by).
  int Over(int bx, int by, int mx, int my) const;
};

#endif
