#pragma once
// The per-frame steps of the timed events of play: the dive launcher, the
// ship's blink and re-entry after a lost life, the reinforcements, the extra
// enemies and the boss's return, the camera shake and the two power-up
// timers.

class CActivity;

// One formation cell of the dive scan; the scan ends with a dive or when it
// has found no enemy to send.
void stepDive(CActivity& activity);

// The ship blinks while it is protected after a lost life.
void stepHeroBlink(CActivity& activity);

// Set-up and frame of ACT_HERO_REENTRY: the ship flies back in from behind
// the near edge, to its line or, during an in-place advance, ahead of the
// scrolling camera.
void setUpHeroReentry(CActivity& activity);
void stepHeroReentry(CActivity& activity);

// One attempt to bring the next queued enemy into a random cell.
void stepReinforce(CActivity& activity);

// At most one new extra enemy a frame, up to the limit; then the boss's
// return when one was asked for.
void stepExtraEnemies(CActivity& activity);

// The boss comes back once no extra enemy is left.
void stepBossEntry(CActivity& activity);

// The camera swings sideways, growing to the target and dying away.
void stepCameraShake(CActivity& activity);

void stepRapidFire(CActivity& activity);
void stepShield(CActivity& activity);
