#ifndef VELDRAK_STATTUE_H
#define VELDRAK_STATTUE_H

// The statue the player defends. Health is lowered from outside, by the play tick.
class Stattue {
 public:
  int x;
  int y;
  int frameDelay;
  int frame;
  int lastFrame;
  int health;
  int standing;
  int collapsing;

  Stattue();
  ~Stattue() {}

  void UpdateStattue();
  // Leaves frameDelay alone: a collapse cut short by Escape hands its count on.
  void ResetStattue();
};

#endif
