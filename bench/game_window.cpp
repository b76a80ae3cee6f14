/*
 * Picks the game's window from the root's direct children by size, and runs the game as a child
 * process.
 */
#include "game_window.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// Xlib's default handler would end the program if a window vanished between being listed and being
// read.
int IgnoreXErrors(Display *, XErrorEvent *) { return 0; }

Window FindGameWindow(Display *d) {
  Window root = DefaultRootWindow(d), parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; i++) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
        a.width == gameWidth && a.height == gameHeight)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

pid_t Launch(char **command) {
  pid_t pid = fork();
  if (pid == 0) {
    execvp(command[0], command);
    perror(command[0]);
    // Unlike exit, this leaves the stdio buffers copied from the parent unflushed.
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  // Reaps the killed child, so no zombie stays.
  waitpid(pid, nullptr, 0);
}
