#ifndef VELDRAK_SHELL_H
#define VELDRAK_SHELL_H

#include <atomic>

#include "lightning.h"
#include "menu.h"
#include "peasant.h"
#include "stattue.h"

extern int gameState;
extern int gameRunning;
extern int mb;
extern int mouseReleased;
extern int mouseStillPressed;
extern float mx, my;
extern int score;
// Set by the window's close button, on the library's thread; the loops end on
// it between frames, as the quit button ends them.
extern std::atomic<int> closeRequested;

// The frame-rate meter, shared with the library's timer thread. Nothing shows it.
extern std::atomic<int> ticks;
extern std::atomic<int> resting;
extern std::atomic<int> framerate;
extern std::atomic<int> rested;
extern std::atomic<int> counter;

const int numberOfPeasants = 30;
extern Stattue *stattue;
extern Lightning *lightning;
extern Menu *menu;
extern Peasant *peasants[numberOfPeasants];

void timer1();
void CloseButton();
void rest1();

void CreateObjects();
void DestroyObjects();

// The press-edge rule: sample every hand's button once a frame (ButtonDown),
// then update mouseStillPressed after the frame's last reader of it.
void SampleButton();
void KeepPressEdge();

// Black digits on the picture's number cell colour, into buffer.
void PrintNumber(int x, int y, int value);

void DrawMenu();

// A frame is its work, the 14 ms rest and the copy to the window; the parts
// are apart so the frame's cost can be measured without its rest.
void Pace();
void Present();
void MenuFrameBeforeRest();
void PlayFrameBeforeRest();
void PlayFrameAfterRest();
void MenuFrame();
void PlayFrame();
void RunOuterLoop();

// Reports a start-up failure on standard error and, once the library runs, in
// its message box, and gives the exit status for it.
int StartupFailed(const char *message, const char *detail = nullptr);

#endif
