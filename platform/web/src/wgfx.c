/* The web platform's graphics driver: `screen` is a linear 32-bit bitmap in
 * the program's memory, which the page copies to its <canvas> at the start
 * of every rest (platform/web/page/page.js), and the mouse pointer is the
 * page's own cursor, made from the sprite the program sets. */
#include <string.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

static unsigned char *pixels = NULL;

static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth);
static void web_gfx_exit(BITMAP *b);
static int web_set_mouse_sprite(BITMAP *sprite, int xfocus, int yfocus);
static int web_show_mouse(BITMAP *bmp, int x, int y);
static void web_hide_mouse(void);
static void web_move_mouse(int x, int y);

/* clang-format off */
GFX_DRIVER gfx_web = {
   GFX_WEB, empty_string, empty_string, "Web canvas",
   web_gfx_init, web_gfx_exit,
   NULL, NULL, NULL, NULL, NULL, NULL,   /* scroll, vsync, palette, triple buffering */
   NULL, NULL, NULL, NULL,               /* video bitmaps */
   NULL, NULL,                           /* system bitmaps */
   web_set_mouse_sprite, web_show_mouse, web_hide_mouse, web_move_mouse,
   NULL, NULL, NULL, NULL, NULL,
   0, 0,                                 /* the size, set by init */
   TRUE,                                 /* linear */
   0, 0, 0, 0,
   TRUE                                  /* windowed: a canvas in a page */
};
/* clang-format on */

static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP *b;

   if (color_depth != 32) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE,
               get_config_text("The web canvas is 32-bit colour only"));
      return NULL;
   }
   if ((v_w != 0 && v_w != w) || (v_h != 0 && v_h != h) || w <= 0 || h <= 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE,
               get_config_text("The web canvas has no virtual screen"));
      return NULL;
   }
   pixels = _AL_MALLOC_ATOMIC((size_t)w * h * 4);
   if (!pixels) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   memset(pixels, 0, (size_t)w * h * 4);
   b = _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, 32, w * 4);
   if (!b) {
      _AL_FREE(pixels);
      pixels = NULL;
      return NULL;
   }
   gfx_web.w = w;
   gfx_web.h = h;
   gfx_web.vid_mem = w * h * 4;
   /* The layout of a 24-bit X visual, as on Linux: the pictures then load to
    * the very pixel values the native game has. The library's default for a
    * new platform puts red at 0, which the page would show with red and blue
    * swapped. Alpha is left as the pictures have it (0); the page sets it. */
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
   _rgb_a_shift_32 = 24;
   web_screen_open(pixels, w, h);
   return b;
}

/* The blit that ends a frame comes just before the next frame's work, so the
 * next rest's start is the first moment the page can take the picture; there
 * the copy counts in the frame's cost, as the native blit to X does, and the
 * picture is the page's before its next paint. */
void _web_gfx_rest_begins(void)
{
   if (pixels)
      web_screen_present();
}

static void web_gfx_exit(BITMAP *b)
{
   (void)b;
   web_cursor_show(0);
   web_screen_close();
   _AL_FREE(pixels);
   pixels = NULL;
}

/* The sprite as RGBA for the page: the mask colour transparent, the rest opaque. */
static int web_set_mouse_sprite(BITMAP *sprite, int xfocus, int yfocus)
{
   unsigned char *rgba;
   int x, y;

   if (!sprite || bitmap_color_depth(sprite) != 32)
      return -1;
   rgba = _AL_MALLOC_ATOMIC((size_t)sprite->w * sprite->h * 4);
   if (!rgba)
      return -1;
   for (y = 0; y < sprite->h; y++) {
      for (x = 0; x < sprite->w; x++) {
         int c = getpixel(sprite, x, y);
         unsigned char *p = rgba + 4 * ((size_t)y * sprite->w + x);
         p[0] = getr32(c);
         p[1] = getg32(c);
         p[2] = getb32(c);
         p[3] = (c == MASK_COLOR_32) ? 0 : 255;
      }
   }
   web_cursor_set(rgba, sprite->w, sprite->h, xfocus, yfocus);
   _AL_FREE(rgba);
   return 0;
}

static int web_show_mouse(BITMAP *bmp, int x, int y)
{
   (void)bmp;
   (void)x;
   (void)y;
   web_cursor_show(1);
   return 0;
}

static void web_hide_mouse(void)
{
   web_cursor_show(0);
}

/* The browser moves its cursor itself. */
static void web_move_mouse(int x, int y)
{
   (void)x;
   (void)y;
}
