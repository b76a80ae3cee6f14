#ifndef VELDRAK_PLAY_H
#define VELDRAK_PLAY_H

// The difficulty ramp runs on play ticks counted over every game since start-up.
extern int gameProgress;
extern int enemyDelay;
extern int currentPeasant;

// One play tick's logic, from the ramp to the score.
void PlayTick();
// Runs once each time the play loop ends, by Escape or by the statue's fall.
void EndOfGame();
// The play field into buffer, background to status bar.
void DrawPlayField();
// The health and the score, printed after the frame's rest.
void DrawPlayNumbers();

#endif
