/* Plays a window manager that never lets a window appear: it takes over the
 * mapping of the screen's top-level windows and maps none of them, so a
 * program that waits for its window to show waits there until it is ended.
 * The window of each request held is written on standard output, one a line.
 * It runs until killed or the display goes.
 *
 *   holdmap     (on $DISPLAY)
 * Exit status: 2 when the display cannot be opened or another window manager
 * already runs there. */
#include <X11/Xlib.h>
#include <stdio.h>

static int taken = 0;

static int Refused(Display *display, XErrorEvent *error) {
  (void)display;
  taken = error->error_code == BadAccess;
  return 0;
}

int main(void) {
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "holdmap: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(Refused);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  if (taken) {
    fprintf(stderr, "holdmap: another window manager runs on this display\n");
    return 2;
  }
  /* Ready: only now are requests redirected here. */
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapRequest) {
      printf("0x%lx\n", event.xmaprequest.window);
      fflush(stdout);
    }
  }
}
