// Draws every picture of the game and synthesises its sound.
//
//   veldrak_art RUN_DIR ART_DIR
//
// RUN_DIR gets the strike sound and the contact sheet; ART_DIR gets the eleven
// pictures for the datafile (pictures/NN.bmp, in datafile order), the icons,
// and previews composed like the game's own frames.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas.h"
#include "files.h"
#include "pictures.h"
#include "scenes.h"

namespace {

using namespace layout;

struct Picture {
  const char *name;
  BITMAP *(*draw)();
  int frames;  // frames side by side; 1 for a whole picture
  int zoom;    // on the contact sheet
};

// Datafile order: the game finds its pictures by position.
const Picture pictures[] = {
    {"background", DrawBackground, 1, 1},
    {"bolt", DrawBoltSheet, BoltFrames, 1},
    {"main menu", DrawMainMenu, 1, 1},
    {"pointer", DrawPointer, 1, 4},
    {"attack", DrawAttackSheet, AttackFrames, 3},
    {"running", DrawRunningSheet, RunFrames, 2},
    {"shocked", DrawShockedSheet, ShockFrames, 3},
    {"prologue", DrawPrologue, 1, 1},
    {"score screen", DrawScoreScreen, 1, 1},
    {"statue", DrawStatueSheet, StatueFrames, 1},
    {"status bar", DrawStatusBar, 1, 1},
};
constexpr int Count = sizeof pictures / sizeof pictures[0];

// Every frame of every picture on a checkerboard, labelled with its index.
BITMAP *ContactSheet(BITMAP *const *pics, BITMAP *icon, BITMAP *icon16, BITMAP *icon24) {
  const int width = 1056, gap = 6, labelH = 14;
  struct Item {
    BITMAP *bmp;
    int zoom, x, y;
  };
  std::vector<Item> items;
  std::vector<std::pair<std::string, std::pair<int, int>>> labels;
  int y = gap;
  auto row = [&](const std::string &label, std::vector<BITMAP *> frames, int zoom) {
    labels.push_back({label, {gap, y}});
    int x = gap, rowH = 0, top = y + labelH;
    for (BITMAP *f : frames) {
      int w = f->w * zoom, h = f->h * zoom;
      if (x + w > width - gap) {
        x = gap;
        top += rowH + gap;
        rowH = 0;
      }
      items.push_back({f, zoom, x, top});
      x += w + gap;
      rowH = std::max(rowH, h);
    }
    y = top + rowH + gap * 2;
  };
  for (int i = 0; i < Count; i++) {
    std::vector<BITMAP *> frames;
    for (int k = 0; k < pictures[i].frames; k++)
      frames.push_back(SheetFrame(pics[i], pictures[i].frames, k));
    char label[80];
    snprintf(label, sizeof label, "%d %s  %dx%d%s", i, pictures[i].name, pics[i]->w, pics[i]->h,
             pictures[i].zoom > 1 ? "  (enlarged)" : "");
    row(label, frames, pictures[i].zoom);
  }
  row("icons 32x32, 24x24, 16x16  (enlarged)", {icon, icon24, icon16}, 4);
  BITMAP *sheet = create_bitmap_ex(32, width, y);
  clear_to_color(sheet, makecol32(40, 40, 48));
  for (const Item &it : items) {
    for (int yy = 0; yy < it.bmp->h * it.zoom; yy++)
      for (int xx = 0; xx < it.bmp->w * it.zoom; xx++) {
        int sx = xx / it.zoom, sy = yy / it.zoom;
        int c = getpixel(it.bmp, sx, sy);
        if (c == (int)bitmap_mask_color(it.bmp))
          c = ((xx / 8 + yy / 8) & 1) ? makecol32(150, 150, 158) : makecol32(110, 110, 118);
        putpixel(sheet, it.x + xx, it.y + yy, c);
      }
    if (it.bmp != icon && it.bmp != icon16 && it.bmp != icon24) destroy_bitmap(it.bmp);
  }
  for (const auto &l : labels)
    textout_ex(sheet, font, l.first.c_str(), l.second.first, l.second.second + 3,
               makecol32(240, 240, 240), -1);
  return sheet;
}

bool Check(bool ok, const std::string &what) {
  if (!ok) fprintf(stderr, "veldrak_art: cannot write %s\n", what.c_str());
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s RUN_DIR ART_DIR\n", argv[0]);
    return 2;
  }
  std::string run = argv[1], art = argv[2];
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "veldrak_art: cannot start the library\n");
    return 1;
  }
  set_color_depth(32);
  set_color_conversion(COLORCONV_NONE);

  BITMAP *pics[Count];
  bool ok = true;
  for (int i = 0; i < Count; i++) {
    pics[i] = pictures[i].draw();
    char name[64];
    snprintf(name, sizeof name, "/pictures/%02d.bmp", i);
    ok = Check(save_bitmap((art + name).c_str(), pics[i], nullptr) == 0, art + name) && ok;
  }

  BITMAP *icon = DrawIcon();
  ok = Check(save_bitmap((art + "/veldrak-icon.bmp").c_str(), icon, nullptr) == 0, "icon bitmap") &&
       ok;
  ok = Check(WritePng(art + "/veldrak.png", icon, true), "icon png") && ok;
  ok =
      Check(WriteXpmSource(art + "/veldrak-icon.c", icon, "veldrak_icon_xpm"), "icon source") && ok;

  // The desktop's icon sizes: 16 and 24 drawn for their size, the rest whole
  // multiples of a drawn one, so every pixel stays a crisp block.
  struct IconSize {
    int size, from, factor;
  } iconSizes[] = {{16, 16, 1}, {24, 24, 1},  {32, 32, 1}, {48, 24, 2},
                   {64, 32, 2}, {128, 32, 4}, {256, 32, 8}};
  BITMAP *small16 = DrawSmallIcon(16), *small24 = DrawSmallIcon(24);
  // The Windows icon: the sizes Explorer and the title bar ask for.
  std::vector<BITMAP *> ico;
  for (const IconSize &s : iconSizes) {
    BITMAP *base = s.from == 16 ? small16 : s.from == 24 ? small24 : icon;
    BITMAP *big = Enlarged(base, s.factor);
    std::string name = art + "/icons/veldrak-" + std::to_string(s.size) + ".png";
    ok = Check(WritePng(name, big, true), name) && ok;
    if (s.size == 16 || s.size == 24 || s.size == 32 || s.size == 48 || s.size == 256)
      ico.push_back(big);
    else
      destroy_bitmap(big);
  }
  ok = Check(WriteIco(art + "/veldrak.ico", ico), "icon ico") && ok;
  for (BITMAP *b : ico) destroy_bitmap(b);

  const int rate = 22050;
  ok = Check(WriteWav(run + "/veldrak.wav", Thunder(rate), rate), "veldrak.wav") && ok;

  BITMAP *sheet = ContactSheet(pics, icon, small16, small24);
  ok = Check(WritePng(run + "/contact-sheet.png", sheet, false), "contact sheet") && ok;
  destroy_bitmap(sheet);

  struct Screen {
    const char *name;
    int index;
  } screens[] = {{"mainmenu", 2}, {"prologue", 7}, {"scorescreen", 8}};
  for (const Screen &s : screens) {
    BITMAP *c = ComposeScreen(pics[0], pics[s.index]);
    if (s.index == 8)
      textprintf_ex(c, font, FinalScoreX, FinalScoreY, makecol32(0, 0, 0), Col(pal::TextBackground),
                    "%i", 42);
    ok = Check(WritePng(art + "/preview-" + s.name + ".png", c, false), s.name) && ok;
    // What the window shows on the main menu, for the install test.
    if (s.index == 2)
      ok = Check(WritePpm(art + "/expect-mainmenu.ppm", c), "expect-mainmenu.ppm") && ok;
    destroy_bitmap(c);
  }
  BITMAP *play = PlayScene(pics);
  ok = Check(WritePng(art + "/preview-play.png", play, false), "preview-play.png") && ok;
  destroy_bitmap(play);
  // The collapse as the player sees it, stage by stage on the real ground.
  BITMAP *fall = create_bitmap_ex(32, StatueFrames * 120, 150);
  for (int i = 0; i < StatueFrames; i++) {
    blit(pics[0], fall, StatueX - 12, StatueY - 10, i * 120, 0, 120, 150);
    BITMAP *f = SheetFrame(pics[9], StatueFrames, i);
    draw_sprite(fall, f, i * 120 + 12, 10);
    destroy_bitmap(f);
  }
  ok = Check(WritePng(art + "/preview-collapse.png", fall, false), "preview-collapse.png") && ok;
  destroy_bitmap(fall);

  for (BITMAP *b : pics) destroy_bitmap(b);
  for (BITMAP *b : {icon, small16, small24}) destroy_bitmap(b);
  return ok ? 0 : 1;
}
