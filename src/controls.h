#ifndef VELDRAK_CONTROLS_H
#define VELDRAK_CONTROLS_H

// Every hand beside the mouse: the keyboard and a pad steer the same pointer
// and press the same button, and a press shorter than a frame still reaches
// the frame after it. With no key down and no pad, play is the mouse's alone.

// Pointer speeds, in pixels a frame.
const int keyStepFirst = 2;
const int keyStepMost = 12;
const int padStepMost = 10;
// Stick positions this close to the centre are a resting stick's drift.
const int padDeadZone = 24;
// The pad's Back (Select) button, where the library's drivers put it for an
// Xbox-style pad on Linux and on Windows.
const int padBackButton = 6;

// Start-up, after the timer: the library's input callbacks, and a pad if one
// is there (none is no failure).
void InstallControls();
// Forgets every held key and latched press: for the start of a run.
void ResetControls();

// The library's mouse_callback and keyboard_lowlevel_callback. They run on the
// library's input thread, so they only latch.
void MouseEvent(int flags);
void KeyEvent(int scancode);

// Once a frame, before the frame reads the pointer: the arrows, the pad and,
// on the menus, Tab and Shift+Tab move it.
void SteerPointer();
// X moves its pointer only from inside the window, so a player who steers
// while the window system's pointer is elsewhere would see none: a pointer the
// keys or the pad moved is drawn into the frame's picture, after the rest of
// it, where any pointer the window system shows lies over it exactly.
void DrawSteeredPointer();
// The frame's button: the mouse's left, Space or Enter, the pad's bottom
// button, or a press that came and went since the last call.
int ButtonDown();
// Escape, the pad's Back, or an Escape that came and went since the last call.
int EscapeDown();

// For a page or a screen reader: what the screen is, and where the pointer is
// among its buttons (-1 on none).
extern "C" const char *ScreenAnnouncement();
extern "C" int ButtonCount();
extern "C" int PointerButton();

#endif
