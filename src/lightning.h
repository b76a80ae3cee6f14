#ifndef VELDRAK_LIGHTNING_H
#define VELDRAK_LIGHTNING_H

// The player's bolt: three pictures for 1, 2 and 2 ticks, then a 40-tick cooldown.
class Lightning {
 public:
  float x;
  float y;
  int frame;
  int active;
  int cooldown;
  int frameDelay;

  Lightning();
  ~Lightning() {}

  void UpdateLightning(float x, float y, int mb, int stillPressed);
};

// Whether this tick's strike sound is due. Read before UpdateLightning: it sees
// the cooldown before the update lowers it, so the first tick the cooldown allows
// a bolt gives that bolt no sound.
int StrikeSoundDue(int mb, const Lightning &bolt, int stillPressed);

#endif
