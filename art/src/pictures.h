#ifndef VELDRAK_ART_PICTURES_H
#define VELDRAK_ART_PICTURES_H

#include <allegro.h>

// Where the game puts things, which the pictures must agree with.
namespace layout {
constexpr int ScreenW = 800, ScreenH = 320;
constexpr int StatueX = 352, StatueY = 142, StatueW = 96, StatueH = 128, StatueFrames = 10;
constexpr int PeasantY = 242, PeasantSize = 32;
constexpr int LeftStopX = 340, RightStopX = 429;   // the right-hand peasant is drawn mirrored
constexpr int FeetY = PeasantY + PeasantSize - 1;  // the row the peasants' soles stand on
constexpr int BoltW = 128, BoltH = 270, BoltFrames = 3, BoltColumn = 100;
constexpr int RunFrames = 13, AttackFrames = 3, ShockFrames = 7;
constexpr int ButtonW = 160, ButtonH = 32;
constexpr int StartX = 320, StartY = 112, QuitX = 320, QuitY = 160, ContinueX = 320,
              ContinueY = 192;
constexpr int FinalScoreX = 384, FinalScoreY = 157;
constexpr int ScoreX = 45, ScoreY = 37, HealthX = 728, HealthY = 37;
constexpr int IconSize = 32;
}  // namespace layout

// One function per picture; each returns a new 32-bit bitmap with the mask
// colour wherever the background should show through.
BITMAP *DrawBackground();
BITMAP *DrawBoltSheet();
BITMAP *DrawMainMenu();
BITMAP *DrawPointer();
BITMAP *DrawAttackSheet();
BITMAP *DrawRunningSheet();
BITMAP *DrawShockedSheet();
BITMAP *DrawPrologue();
BITMAP *DrawScoreScreen();
BITMAP *DrawStatueSheet();
BITMAP *DrawStatusBar();
BITMAP *DrawIcon();
BITMAP *DrawSmallIcon(int size);  // 16 or 24

// Pieces the icon borrows from the play field.
void DrawStatueFrame(BITMAP *bmp, int x, int y, int stage);

#endif
