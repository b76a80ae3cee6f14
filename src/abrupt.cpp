#include "abrupt.h"

#include <allegro.h>

#ifdef ALLEGRO_UNIX
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#endif
#ifdef ALLEGRO_WITH_XWINDOWS
#include <X11/Xlib.h>
#endif

namespace {

#ifdef ALLEGRO_WITH_XWINDOWS
// Xlib's own handlers end the process with exit(), and the library's shutdown,
// registered with atexit, then runs on the thread that met the fault, inside
// Xlib, against a broken connection: it aborts or crashes there, or hangs.
// Whichever thread finds the fault ends the process here and now, with nothing
// but write(2) and _exit(2).
[[noreturn]] void EndNow(const char *text, int length) {
  if (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, (size_t)length);
    (void)written;
  }
  _exit(1);
}

int ConnectionLost(Display *) {
  static const char text[] = "The connection to the X server was lost; the game has ended.\n";
  EndNow(text, (int)sizeof text - 1);
}

// Xlib's default ends the game on any refused request as well; the one seen in
// practice is a copy to a window that another program has destroyed.
int RequestRefused(Display *, XErrorEvent *error) {
  char text[200];
  int length = snprintf(text, sizeof text,
                        "The X server refused a request of the game (error %d, request %d.%d), "
                        "so its window is lost; the game has ended.\n",
                        error->error_code, error->request_code, error->minor_code);
  EndNow(text, length < (int)sizeof text ? length : (int)sizeof text - 1);
}
#endif

}  // namespace

void PrepareAbruptEnds() {
#ifdef ALLEGRO_WITH_XWINDOWS
  XSetIOErrorHandler(ConnectionLost);
  XSetErrorHandler(RequestRefused);
#endif
#ifdef ALLEGRO_UNIX
  // The library's handlers run its whole shutdown inside the signal, even when
  // the signal lands in the middle of a copy to the window: it crashes there.
  // The plain default ends the process at once; the game keeps nothing that
  // would need saving, and the X server forgets the window by itself.
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTERM, &plain, nullptr);
  sigaction(SIGINT, &plain, nullptr);
#endif
}
