// The software centre's screenshots, drawn from the packed datafile so they
// show exactly the pictures the game loads.
//
//   veldrak_screenshots DAT OUT_DIR
//
// OUT_DIR gets mainmenu.png and play.png, each 800 x 320.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files.h"
#include "scenes.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s DAT OUT_DIR\n", argv[0]);
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "veldrak_screenshots: cannot start the library\n");
    return 1;
  }
  set_color_depth(32);
  set_color_conversion(COLORCONV_NONE);
  DATAFILE *data = load_datafile(argv[1]);
  const int count = 11;
  BITMAP *pictures[count];
  for (int i = 0; i < count; i++) {
    if (!data || data[i].type != DAT_BITMAP || bitmap_color_depth((BITMAP *)data[i].dat) != 32) {
      fprintf(stderr, "veldrak_screenshots: %s does not hold the game's %d pictures\n", argv[1],
              count);
      return 1;
    }
    pictures[i] = (BITMAP *)data[i].dat;
  }
  std::string out = argv[2];
  BITMAP *menu = ComposeScreen(pictures[0], pictures[2]);
  BITMAP *play = PlayScene(pictures);
  bool ok =
      WritePng(out + "/mainmenu.png", menu, false) && WritePng(out + "/play.png", play, false);
  if (!ok) fprintf(stderr, "veldrak_screenshots: cannot write into %s\n", out.c_str());
  destroy_bitmap(menu);
  destroy_bitmap(play);
  unload_datafile(data);
  return ok ? 0 : 1;
}
