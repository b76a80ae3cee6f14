// On 64-bit Windows a pointer does not fit in a long. This draws what the game
// draws (text, masked sprites plain and mirrored, blits) and a flood fill into
// a bitmap whose pixels lie above 4 GiB, and the same into an ordinary one,
// and compares them pixel by pixel. wine keeps the heap low, so the high
// memory is reserved by hand at a fixed address far above 4 GiB.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <winalleg.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const int W = 96, H = 40;

// Moves the bitmap's pixels to MEM; the old ones stay where they were.
void MoveLines(BITMAP *b, unsigned char *mem) {
  int pitch = W * 4;
  b->dat = mem;
  for (int y = 0; y < H; y++) b->line[y] = mem + y * pitch;
}

void Draw(BITMAP *target, BITMAP *sprite) {
  clear_to_color(target, makecol(232, 242, 151));
  draw_sprite(target, sprite, 2, 20);
  draw_sprite_h_flip(target, sprite, 24, 20);
  masked_blit(sprite, target, 2, 2, 48, 22, 12, 12);
  blit(sprite, target, 0, 0, 70, 20, 16, 16);
  textout_ex(target, font, "0123456789", 4, 4, makecol(0, 0, 0), makecol(232, 242, 151));
  rect(target, 88, 2, 94, 8, makecol(10, 20, 30));
  floodfill(target, 90, 4, makecol(200, 0, 0));
}

}  // namespace

int main() {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);

  BITMAP *sprite = create_bitmap(16, 16);
  clear_to_color(sprite, makecol(255, 0, 255));
  circlefill(sprite, 8, 8, 6, makecol(40, 90, 200));
  putpixel(sprite, 1, 1, makecol(250, 250, 0));

  BITMAP *low = create_bitmap(W, H);
  BITMAP *high = create_bitmap(W, H);
  void *keep = high->dat;
  // 64 GiB up: no truncation to 32 bits can land in it.
  void *mem = VirtualAlloc((void *)(uintptr_t)0x1000000000ULL, 1 << 20, MEM_RESERVE | MEM_COMMIT,
                           PAGE_READWRITE);
  if (!mem || (uintptr_t)mem < ((uintptr_t)1 << 32)) {
    printf("high_memory: cannot reserve memory above 4 GiB (got %p)\n", mem);
    return 2;
  }
  MoveLines(high, (unsigned char *)mem);
  printf("high_memory: ordinary bitmap at %p, high bitmap at %p\n", low->line[0], high->line[0]);

  Draw(low, sprite);
  Draw(high, sprite);
  long differ = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (getpixel(low, x, y) != getpixel(high, x, y)) differ++;
  printf("high_memory: %ld of %d pixels differ\n", differ, W * H);

  high->dat = keep;
  return differ == 0 ? 0 : 1;
}
