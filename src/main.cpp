#include <allegro.h>
#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>
#endif

#include <cstdlib>
#include <ctime>
#include <new>

#include "abrupt.h"
#include "assets.h"
#include "controls.h"
#include "shell.h"

int main() {
#ifdef ALLEGRO_WITH_XWINDOWS
  // The class a desktop matches the window to its entry by; the library gives
  // it to the window that allegro_init makes.
  xwin_set_window_name("veldrak", "Veldrak");
#endif
  // The macro hands the library the version of the headers we were built with.
  if (allegro_init() != 0)
    return StartupFailed("Cannot start the Allegro library: no display could be opened.");
  PrepareAbruptEnds();
  set_close_button_callback(CloseButton);
  if (install_keyboard() != 0) return StartupFailed("Cannot use the keyboard.");
  if (install_mouse() < 0) return StartupFailed("Cannot use the mouse.");
  if (install_timer() != 0) return StartupFailed("Cannot start the timer.");
  InstallControls();
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 320, 0, 0) != 0)
    return StartupFailed("Cannot open an 800 x 320 window at 32-bit colour.", allegro_error);
  srand(time(NULL));
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, "") != 0)
    return StartupFailed("Error initializing sound system");

  char message[600];
  if (!LoadAssets(message, sizeof message)) return StartupFailed(message);
  try {
    CreateObjects();
  } catch (const std::bad_alloc &) {
    return StartupFailed("There is not enough memory to start the game.");
  }
  score = 0;
  gameRunning = 1;
  set_mouse_sprite(mousecursor);
  install_int(timer1, 1000);
  // Each frame's copy to the window would paint over a pointer that the library
  // draws itself, so a pointer standing still would vanish: let the window
  // system draw it where it can.
  enable_hardware_cursor();
  show_mouse(screen);

  RunOuterLoop();

  DestroyObjects();
  destroy_sample(strikeSample);
  set_mouse_sprite(NULL);
  unload_datafile(data);
  DestroyFrames();
  allegro_exit();
  return 0;
}
END_OF_MAIN()
