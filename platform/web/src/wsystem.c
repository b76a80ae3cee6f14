/* The web platform's system driver: the driver lists, the library's message
 * box as a message on the page, the end of the program as the page's end
 * screen, and the few file system questions the library asks (answered from
 * emscripten's in-memory file system, where the page puts the game's files). */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

static int web_sys_init(void)
{
   os_type = OSTYPE_UNKNOWN;
   return 0;
}

/* allegro_exit: the program is done, whether Quit or anything else led here. */
static void web_sys_exit(void)
{
   web_page_ended();
}

static void web_message(AL_CONST char *msg)
{
   char text[4096];
   web_page_message(uconvert(msg, U_CURRENT, text, U_UTF8, sizeof text));
}

static void web_yield(void)
{
   /* Lets the page run (events, presenting) and comes straight back. */
   web_sleep(0);
}

static int web_desktop_depth(void)
{
   return 32;
}

static void web_safe_mode(int *driver, struct GFX_MODE *mode)
{
   *driver = GFX_WEB;
   mode->width = 800;
   mode->height = 320;
   mode->bpp = 32;
}

/* clang-format off */
SYSTEM_DRIVER system_web = {
   SYSTEM_WEB, empty_string, empty_string, "Web page",
   web_sys_init, web_sys_exit,
   NULL, NULL, NULL, NULL,          /* executable name, resource, title, close button */
   web_message,
   NULL, NULL, NULL,                /* assert, console state */
   NULL, NULL, NULL, NULL, NULL,    /* bitmaps: the library's own memory bitmaps */
   NULL, NULL, NULL,                /* palette, vtable */
   NULL, NULL,                      /* display switching */
   web_desktop_depth, NULL, web_safe_mode,
   web_yield,
   NULL, NULL, NULL, NULL,          /* mutexes: one thread */
   NULL, NULL, NULL, NULL, NULL, NULL, NULL
};
/* clang-format on */

/* clang-format off */
_DRIVER_INFO _system_driver_list[] = {
   { SYSTEM_WEB,   &system_web,   TRUE  },
   { SYSTEM_NONE,  &system_none,  FALSE },
   { 0,            NULL,          0     }
};
/* clang-format on */

/* clang-format off */
_DRIVER_INFO _keyboard_driver_list[] = {
   { KEYBOARD_WEB, &keyboard_web, TRUE  },
   { 0,            NULL,          0     }
};
/* clang-format on */

/* clang-format off */
_DRIVER_INFO _timer_driver_list[] = {
   { TIMER_WEB,    &timer_web,    TRUE  },
   { 0,            NULL,          0     }
};
/* clang-format on */

/* clang-format off */
_DRIVER_INFO _mouse_driver_list[] = {
   { MOUSE_WEB,    &mouse_web,    TRUE  },
   { 0,            NULL,          0     }
};
/* clang-format on */

/* clang-format off */
_DRIVER_INFO _gfx_driver_list[] = {
   { GFX_WEB,      &gfx_web,      TRUE  },
   { 0,            NULL,          0     }
};
/* clang-format on */

/* clang-format off */
_DRIVER_INFO _digi_driver_list[] = {
   { DIGI_WEB,     &digi_web,     TRUE  },
   { 0,            NULL,          0     }
};
/* clang-format on */

BEGIN_MIDI_DRIVER_LIST
END_MIDI_DRIVER_LIST

/* The pad's, then the library's "none" (END_JOYSTICK_DRIVER_LIST's). */
/* clang-format off */
_DRIVER_INFO _joystick_driver_list[] = {
   { JOYSTICK_WEB,  &joystick_web,  TRUE  },
   { JOY_TYPE_NONE, &joystick_none, TRUE  },
   { 0,             NULL,           0     }
};
/* clang-format on */

/* --- files ---------------------------------------------------------------- */

int _al_file_isok(AL_CONST char *filename)
{
   (void)filename;
   return TRUE;
}

static int web_stat(AL_CONST char *filename, struct stat *s)
{
   char name[1024];
   if (stat(uconvert(filename, U_CURRENT, name, U_UTF8, sizeof name), s) != 0) {
      *allegro_errno = errno;
      return -1;
   }
   return 0;
}

uint64_t _al_file_size_ex(AL_CONST char *filename)
{
   struct stat s;
   return web_stat(filename, &s) == 0 ? (uint64_t)s.st_size : 0;
}

time_t _al_file_time(AL_CONST char *filename)
{
   struct stat s;
   return web_stat(filename, &s) == 0 ? s.st_mtime : 0;
}

void _al_getdcwd(int drive, char *buf, int size)
{
   char path[1024];
   (void)drive;
   if (getcwd(path, sizeof path))
      do_uconvert(path, U_UTF8, buf, U_CURRENT, size);
   else
      usetc(buf, 0);
}

/* Nothing in the web build lists folders. */
int al_findfirst(AL_CONST char *pattern, struct al_ffblk *info, int attrib)
{
   (void)pattern;
   (void)attrib;
   info->ff_data = NULL;
   *allegro_errno = ENOENT;
   return -1;
}

int al_findnext(struct al_ffblk *info)
{
   (void)info;
   *allegro_errno = ENOENT;
   return -1;
}

void al_findclose(struct al_ffblk *info)
{
   (void)info;
}

void _al_detect_filename_encoding(void)
{
   set_filename_encoding(U_UTF8);
}
