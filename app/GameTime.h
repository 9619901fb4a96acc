#pragma once
// Game time is counted in ticks of 1/60 second. The game states advance
// their objects in whole ticks, however long a frame takes, so that play is
// the same at any frame rate: a frame runs as many one-tick steps as have
// come due, and what is left of a tick waits for the next frame.

constexpr float gTicksPerSecond = 60.0f;

// A frame longer than this many ticks (a level build, a page fault) runs
// only this many steps; the rest of its time is dropped.
constexpr int MAX_STEPS_PER_FRAME = 15;

// Ticks of the current step: one in the stepped states, the whole frame in
// the intro.
extern float gSpeedFactor;

// Ticks of the frame the running state last took, after its spike rule.
extern float gFrameTicks;

// False in the second and later steps of a frame: what must be seen on
// screen for a frame waits for a step that begins one.
extern bool gFirstStepOfFrame;

// The speed factors as a fresh start has them.
void resetSpeedFactors();

// The ticks of a frame that took `seconds`.
inline float ticksFor(float seconds) { return gTicksPerSecond * seconds; }

// The menu and the award display smooth out a sudden long frame (a level or
// menu build): a value above `limit` times the previous non-zero one becomes
// twice the previous one.
inline float spikeLimited(float ticks, float previous, float limit)
{
    if (previous != 0 && ticks > limit * previous)
        return 2 * previous;
    return ticks;
}

// The whole ticks a game state owes its objects. Every clock is known to
// the class, so that a reset can restart them all.
class CTickClock {
public:
    CTickClock();
    ~CTickClock();
    CTickClock(const CTickClock&) = delete;
    CTickClock& operator=(const CTickClock&) = delete;

    // Starts afresh, as its state enters: nothing of an earlier run is owed.
    void restart();
    static void restartAll();
    // The steps due after a frame of `ticks`, at most MAX_STEPS_PER_FRAME.
    int stepsFor(float ticks);
    // The part of a tick that the last frame left over, 0 to below 1.
    float fraction() const { return owed; }

private:
    // A fresh clock holds half a tick, so that frames of about one tick
    // each, a little early or late, still run one step each instead of none
    // and two.
    static constexpr float FRESH = 0.5f;

    float owed = FRESH;
};

// Runs a frame of `ticks` as one-tick steps. The first step always runs;
// each later one only while `stillCurrent()` holds, since a step may hand
// the frame over to another state or tear the level down.
template <class Step, class StillCurrent>
void runTicks(CTickClock& clock, float ticks, Step step, StillCurrent stillCurrent)
{
    int steps = clock.stepsFor(ticks);
    for (int i = 0; i < steps; ++i) {
        if (i > 0 && !stillCurrent())
            break;
        gFirstStepOfFrame = i == 0;
        gSpeedFactor = 1;
        step();
    }
    gFirstStepOfFrame = true;
}
