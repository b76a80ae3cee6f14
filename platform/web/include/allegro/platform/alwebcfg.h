/* What the library's configuration needs to know about the web platform
 * (WebAssembly under emscripten, one thread, in a browser's page). Reached
 * from alconfig.h through patches/0001-web-platform.patch. */
#ifndef ALWEBCFG_H
#define ALWEBCFG_H

#ifndef SCAN_DEPEND
   #include <fcntl.h>
   #include <unistd.h>
#endif

#define ALLEGRO_PLATFORM_STR "Web"

#define ALLEGRO_HAVE_DIRENT_H 1
#define ALLEGRO_HAVE_INTTYPES_H 1
#define ALLEGRO_HAVE_STDINT_H 1
#define ALLEGRO_HAVE_SYS_TIME_H 1
#define ALLEGRO_HAVE_SYS_STAT_H 1

/* The C library has strcasecmp but none of these; the library has its own. */
#define ALLEGRO_NO_STRICMP
#define ALLEGRO_NO_STRLWR
#define ALLEGRO_NO_STRUPR

/* wasm32 is little-endian; one thread, so no ALLEGRO_MULTITHREADED. The
 * program's main is its own: the page calls it, no magic main is needed. */
#define ALLEGRO_LITTLE_ENDIAN
#define ALLEGRO_NO_MAGIC_MAIN

#define ALLEGRO_EXTRA_HEADER "allegro/platform/alweb.h"

#endif
