/* The web platform's drivers, as the library's headers declare every
 * platform's (see platform/web/src/). */
#ifndef ALWEB_H
#define ALWEB_H

#ifndef ALLEGRO_WEB
   #error bad include
#endif

/* clang-format off */
#define SYSTEM_WEB      AL_ID('W','E','B',' ')
AL_VAR(SYSTEM_DRIVER, system_web);

#define TIMER_WEB       AL_ID('W','E','B','T')
AL_VAR(TIMER_DRIVER, timer_web);

#define KEYBOARD_WEB    AL_ID('W','E','B','K')
AL_VAR(KEYBOARD_DRIVER, keyboard_web);

#define MOUSE_WEB       AL_ID('W','E','B','M')
AL_VAR(MOUSE_DRIVER, mouse_web);

#define GFX_WEB         AL_ID('W','E','B','G')
AL_VAR(GFX_DRIVER, gfx_web);

#define DIGI_WEB        AL_ID('W','E','B','S')
AL_VAR(DIGI_DRIVER, digi_web);

#define JOYSTICK_WEB    AL_ID('W','E','B','J')
AL_VAR(JOYSTICK_DRIVER, joystick_web);
/* clang-format on */

#endif
