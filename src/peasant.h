#ifndef VELDRAK_PEASANT_H
#define VELDRAK_PEASANT_H

enum PeasantState { Idle = 0, Running = 1, Attacking = 2, Shocked = 3 };

// One attacker. It knows nothing of the statue or the bolt: it is handed the
// bolt's frame and the pointer's x, and reports a landed blow in hitStatue.
class Peasant {
 public:
  int x;
  int startX;
  int y;
  int state;
  int direction;
  int frameDelay;
  int frame;
  int lastRunFrame;
  int lastAttackFrame;
  int lastShockFrame;
  int attackPause;
  int swinging;
  int hitStatue;
  int kills;

  Peasant(int startX, int direction);
  ~Peasant() {}

  void UpdatePeasant(int lightningFrame, int mouseX);
  void TestCollision(int mouseX);
  void Attack();
  void ResetPeasant();
  void TotalReset();
};

#endif
