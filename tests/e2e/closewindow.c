/* Asks a window to close the way a window manager does when its close button
 * (or Alt+F4) is pressed: a WM_PROTOCOLS client message carrying
 * WM_DELETE_WINDOW. The tests' X servers run no window manager, so the test
 * plays its part. A window that does not take part in the protocol would be
 * killed by a window manager instead; that is reported, and nothing is sent.
 *
 *   closewindow WINDOW-ID     (on $DISPLAY)
 * Exit status: 0 sent, 1 the window does not ask for WM_DELETE_WINDOW, 2 usage
 * or X failure. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  char *end;
  Window window = (Window)strtoul(argv[1], &end, 0);
  if (*end || !window) {
    fprintf(stderr, "closewindow: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "closewindow: cannot open the display\n");
    return 2;
  }
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom *list = NULL;
  int count = 0, asks = 0;
  if (XGetWMProtocols(display, window, &list, &count)) {
    for (int i = 0; i < count; i++) asks |= list[i] == deleteWindow;
    XFree(list);
  }
  if (!asks) {
    fprintf(stderr, "closewindow: window 0x%lx does not ask for WM_DELETE_WINDOW\n", window);
    XCloseDisplay(display);
    return 1;
  }
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)deleteWindow;
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) {
    fprintf(stderr, "closewindow: cannot send to window 0x%lx\n", window);
    XCloseDisplay(display);
    return 2;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
