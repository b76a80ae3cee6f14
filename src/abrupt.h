#ifndef VELDRAK_ABRUPT_H
#define VELDRAK_ABRUPT_H

// How the game ends when its display is taken away (status 1 and a line on
// standard error) or it is told to stop by SIGTERM or SIGINT (at once, by that
// signal): never through the library's shutdown, which cannot run safely from
// there. Called once the library has started, since it replaces what the
// library set up.
void PrepareAbruptEnds();

#endif
