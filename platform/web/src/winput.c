/* The web platform's mouse and keyboard drivers: the page hands its pointer
 * events (mouse, pen and touch alike: a tap is a press of the left button
 * where it lands) and its key events to the exported functions below, in
 * game pixels and DOM key codes.
 *
 * The game looks at the buttons and keys once a frame, and the page's events
 * only arrive while it rests; a press and its release often come in the same
 * rest (a quick click, a tap). So a release is held back until the game has
 * had a frame's look at the press: a press is seen when a rest has ended
 * after it and the next rest begins. */
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

static int mouse_on = FALSE;
static int keys_on = FALSE;
static int min_x, min_y, max_x = 799, max_y = 319;
static int mickey_x, mickey_y;

/* Rests ended so far; a press remembers the count it came at. */
static unsigned rests_ended;

/* --- the latch --------------------------------------------------------------- */

#define BUTTON(b) (KEY_MAX + (b))

static struct {
   int down;        /* as the game is to see it */
   unsigned since;  /* rests_ended when it went down */
   int seen;        /* the game has had its frame's look */
   int release_due; /* released by the player, held back until seen */
} latch[KEY_MAX + 3];

static void apply(int i, int down)
{
   if (i >= KEY_MAX) {
      int bit = 1 << (i - KEY_MAX);
      _mouse_b = down ? (_mouse_b | bit) : (_mouse_b & ~bit);
      _handle_mouse_input();
   }
   else if (down) {
      _handle_key_press(scancode_to_ascii(i), i);
   }
   else {
      _handle_key_release(i);
   }
}

static void press(int i)
{
   latch[i].release_due = FALSE;
   if (latch[i].down)
      return; /* the browser's own key repeat */
   latch[i].down = TRUE;
   latch[i].since = rests_ended;
   latch[i].seen = FALSE;
   apply(i, TRUE);
}

static void release(int i)
{
   if (!latch[i].down)
      return;
   if (!latch[i].seen) {
      latch[i].release_due = TRUE;
      return;
   }
   latch[i].down = FALSE;
   latch[i].release_due = FALSE;
   apply(i, FALSE);
}

void _web_input_rest_begins(void)
{
   int i;
   for (i = 0; i < KEY_MAX + 3; i++) {
      if (!latch[i].down || latch[i].seen || rests_ended == latch[i].since)
         continue;
      latch[i].seen = TRUE;
      if (latch[i].release_due) {
         latch[i].down = FALSE;
         latch[i].release_due = FALSE;
         apply(i, FALSE);
      }
   }
}

void _web_input_rest_ends(void)
{
   rests_ended++;
}

static void release_all(int from, int to)
{
   int i;
   for (i = from; i < to; i++) {
      if (latch[i].down)
         apply(i, FALSE);
      latch[i].down = latch[i].release_due = FALSE;
   }
}

/* --- the mouse --------------------------------------------------------------- */

static int web_mouse_init(void)
{
   mouse_on = TRUE;
   return 3;
}

static void web_mouse_exit(void)
{
   release_all(BUTTON(0), BUTTON(3));
   mouse_on = FALSE;
}

static void place(int x, int y)
{
   _mouse_x = CLAMP(min_x, x, max_x);
   _mouse_y = CLAMP(min_y, y, max_y);
   _handle_mouse_input();
}

/* position_mouse: the program moves the pointer (keys, a pad), which no page
 * can do to the system's; the page shows the pointer there itself. */
static void web_mouse_position(int x, int y)
{
   place(x, y);
   web_cursor_moved(_mouse_x, _mouse_y);
}

static void web_mouse_range(int x1, int y1, int x2, int y2)
{
   min_x = x1;
   min_y = y1;
   max_x = x2;
   max_y = y2;
   place(_mouse_x, _mouse_y);
}

static void web_mouse_mickeys(int *mx, int *my)
{
   *mx = mickey_x;
   *my = mickey_y;
   mickey_x = mickey_y = 0;
}

/* The cursor is the page's in any case. */
static void web_mouse_hardware_cursor(int mode)
{
   (void)mode;
}

/* clang-format off */
MOUSE_DRIVER mouse_web = {
   MOUSE_WEB, empty_string, empty_string, "Web pointer",
   web_mouse_init, web_mouse_exit,
   NULL, NULL,
   web_mouse_position, web_mouse_range, NULL, web_mouse_mickeys,
   NULL, web_mouse_hardware_cursor, NULL
};
/* clang-format on */

EMSCRIPTEN_KEEPALIVE void web_pointer_moved(int x, int y)
{
   if (!mouse_on)
      return;
   mickey_x += x - _mouse_x;
   mickey_y += y - _mouse_y;
   place(x, y);
}

/* button: 0 left, 1 right, 2 middle, as the library numbers mouse_b's bits. */
EMSCRIPTEN_KEEPALIVE void web_pointer_button(int button, int down)
{
   if (!mouse_on || button < 0 || button > 2)
      return;
   if (down)
      press(BUTTON(button));
   else
      release(BUTTON(button));
}

/* --- the keyboard ------------------------------------------------------------ */

static int web_key_init(void)
{
   keys_on = TRUE;
   return 0;
}

static void web_key_exit(void)
{
   release_all(0, KEY_MAX);
   keys_on = FALSE;
}

static int web_key_ascii(int scancode)
{
   if (scancode >= KEY_A && scancode <= KEY_Z)
      return 'a' + scancode - KEY_A;
   if (scancode >= KEY_0 && scancode <= KEY_9)
      return '0' + scancode - KEY_0;
   switch (scancode) {
      case KEY_ESC: return 27;
      case KEY_ENTER: return 13;
      case KEY_SPACE: return ' ';
      case KEY_TAB: return 9;
      case KEY_BACKSPACE: return 8;
   }
   return 0;
}

/* clang-format off */
KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB, empty_string, empty_string, "Web keys",
   FALSE,
   web_key_init, web_key_exit,
   NULL, NULL, NULL, NULL, NULL,
   web_key_ascii, NULL
};
/* clang-format on */

/* The DOM's key codes (KeyboardEvent.keyCode) of the keys a game may want. */
static int scancode_of(int code)
{
   if (code >= 65 && code <= 90)
      return KEY_A + code - 65;
   if (code >= 48 && code <= 57)
      return KEY_0 + code - 48;
   if (code >= 112 && code <= 123)
      return KEY_F1 + code - 112;
   switch (code) {
      case 27: return KEY_ESC;
      case 13: return KEY_ENTER;
      case 32: return KEY_SPACE;
      case 9: return KEY_TAB;
      case 8: return KEY_BACKSPACE;
      case 37: return KEY_LEFT;
      case 38: return KEY_UP;
      case 39: return KEY_RIGHT;
      case 40: return KEY_DOWN;
      case 16: return KEY_LSHIFT;
      case 17: return KEY_LCONTROL;
      case 18: return KEY_ALT;
   }
   return 0;
}

/* The page's modifier bits (web_key's shifts) as the library's. */
static int shifts_of(int shifts)
{
   return ((shifts & 1) ? KB_SHIFT_FLAG : 0) | ((shifts & 2) ? KB_CTRL_FLAG : 0) |
          ((shifts & 4) ? KB_ALT_FLAG : 0);
}

/* shifts: 1 Shift, 2 Ctrl, 4 Alt held, as the event says; key_shifts holds
 * them before the press reaches keyboard_lowlevel_callback (Shift+Tab). A
 * right Shift is told apart by the page (right 1, else 0). Returns whether
 * the key is one the driver knows. */
EMSCRIPTEN_KEEPALIVE int web_key(int code, int down, int shifts, int right)
{
   int scancode = scancode_of(code);
   if (!keys_on || !scancode)
      return 0;
   if (scancode == KEY_LSHIFT && right)
      scancode = KEY_RSHIFT;
   _key_shifts = shifts_of(shifts);
   if (down)
      press(scancode);
   else
      release(scancode);
   return 1;
}

/* The focus has left the game: its releases go elsewhere, so every key down
 * is let go (after the game's look at it, as any release). */
EMSCRIPTEN_KEEPALIVE void web_keys_up(void)
{
   int i;
   if (!keys_on)
      return;
   _key_shifts = 0;
   for (i = 0; i < KEY_MAX; i++)
      release(i);
}
