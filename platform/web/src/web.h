/* What the web platform's driver files share among themselves: the page's
 * side of each driver (platform/web/js/library.js) and the input latch. */
#ifndef VELDRAK_WEB_H
#define VELDRAK_WEB_H

/* The page's side, in library.js. */
void web_page_message(const char *text);
void web_page_ended(void);
void web_screen_open(void *pixels, int w, int h);
void web_screen_close(void);
void web_screen_present(void);
void web_cursor_set(const void *rgba, int w, int h, int xfocus, int yfocus);
void web_cursor_show(int shown);
void web_cursor_moved(int x, int y);
void web_timer_start(void);
void web_timer_stop(void);
/* The one sleep of the program's thread, an asynchronous import (ASYNCIFY). */
void web_sleep(unsigned int ms);
int web_audio_open(int rate, int chunk_frames);
/* The first pad: axes 0 and 1, then buttons 0-15 (1 pressed, 0 not); all 0
 * with none. */
void web_pad_read(float *pad);
void web_audio_close(void);

/* The rest's two ends, for the input latch (winput.c): a press that came and
 * went within one rest is held until the frame after it has looked. */
void _web_input_rest_begins(void);
void _web_input_rest_ends(void);

/* The rest's start, for the screen (wgfx.c): the frame's picture goes to the
 * page there, as the native blit shows it within the frame. */
void _web_gfx_rest_begins(void);

#endif
