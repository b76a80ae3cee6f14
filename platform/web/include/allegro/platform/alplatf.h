/* The web build's platform, in place of the header the library's own CMake
 * writes from alplatf.h.cmake: that CMake has no web target, so the web build
 * compiles the library's portable core itself with this include folder first. */
#define ALLEGRO_WEB

/* These are always defined now. */
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
