/* The web platform's timer driver. The library's timers (install_int) run
 * from a page interval that hands the time passed to _handle_timer_tick. The
 * rest really rests: the program's one thread gives the page back to the
 * browser through web_sleep (ASYNCIFY, js/library.js), so the page draws,
 * takes its events and plays sound meanwhile; rest_callback calls its
 * callback before each short sleep and after the last, all through the rest. */
#include <math.h>

#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

/* The sleeps within a rest that has a callback. Browsers wake a page that
 * sleeps again and again no sooner than 4 ms, so a shorter last piece would
 * still cost 4: the last piece takes what is left of two. */
#define CALLBACK_STEP_MS 4
/* A sleeping page wakes up to a millisecond or two late (the page's own work
 * runs meanwhile): the last of the rest is waited out awake, as the native
 * driver waits out all of it. */
#define AWAKE_MS 2

static double last_tick;
static unsigned long rests;

static int web_timer_init(void)
{
   last_tick = emscripten_get_now();
   web_timer_start();
   return 0;
}

static void web_timer_exit(void)
{
   web_timer_stop();
}

static void web_rest(unsigned int ms, void (*callback)(void))
{
   double end = emscripten_get_now() + ms;

   _web_gfx_rest_begins();
   _web_input_rest_begins();
   for (;;) {
      double left;
      if (callback)
         callback();
      left = end - emscripten_get_now();
      if (left <= 0)
         break;
      if (left <= AWAKE_MS)
         continue;
      left = ceil(left - AWAKE_MS);
      if (callback && left > 2 * CALLBACK_STEP_MS)
         left = CALLBACK_STEP_MS;
      web_sleep((unsigned int)left);
   }
   rests++;
   _web_input_rest_ends();
}

/* clang-format off */
TIMER_DRIVER timer_web = {
   TIMER_WEB, empty_string, empty_string, "Web timer",
   web_timer_init, web_timer_exit,
   NULL, NULL, NULL, NULL,   /* the library's own timer queue */
   NULL, NULL,
   web_rest
};
/* clang-format on */

/* From the page's interval: the time since the last call, in the library's
 * timer units, with the fraction kept for the next call. A hidden tab calls
 * seldom; the library then runs each timer as often as its period has passed. */
EMSCRIPTEN_KEEPALIVE void web_timer_tick(void)
{
   double now = emscripten_get_now();
   long ticks = (long)((now - last_tick) * TIMERS_PER_SECOND / 1000.0);
   if (ticks <= 0)
      return;
   last_tick += ticks * 1000.0 / TIMERS_PER_SECOND;
   _handle_timer_tick((int)ticks);
}

/* How many rests have ended: the page and its tests count frames by it. */
EMSCRIPTEN_KEEPALIVE unsigned long web_rests(void)
{
   return rests;
}
