// The dives of CTheEnemyBase: how a dive starts, the diving tick, the bank
// steps and the seven patterns.

#include "objects/Banking.h"
#include "objects/Enemies.h"
#include "app/Activity.h"
#include "app/FormationGrid.h"
#include "app/GameTime.h"
#include "app/ObjectPools.h"
#include "app/LevelDefinition.h"
#include "app/LevelFlowSteps.h"
#include "app/PlayField.h"
#include "audio/SoundTables.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/SpeedSteps.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float BANK_LIMIT = 25;  // degrees
// Scaled by gSpeedFactor on use. At a factor of 1, five steps cover the way from level to
// BANK_LIMIT.
constexpr float BANK_STEP = 5;    // degrees per tick
constexpr float SPECIAL_DRIFT = 2; // side speed a special diver's wreck takes
// Counted in waitTime, which grows by gSpeedFactor a tick, so the wait stretches and shrinks with
// the game speed.
constexpr float MOVE_WAIT = 300;   // ticks between two moves of the blade, hop and flip

// Starts fast and comes to rest: at u = 0.5 three quarters of the change are done. u must stay
// within 0 to 1, since beyond 1 the value runs back toward begin.
float arrive(float begin, float change, float u) { return begin + change * u * (2 - u); }
// Starts from rest and ends at full speed: at u = 0.5 just a quarter of the change is done.
float accelerate(float begin, float change, float u) { return begin + change * u * u; }

Ogre::Quaternion turnAbout(float degrees, const Ogre::Vector3& axis)
{
    return Ogre::Quaternion(Ogre::Degree(degrees), axis);
}

// The same roll within one turn, so that the landed angle is a plain bank.
float wrapDegrees(float degrees)
{
    // fmod keeps the sign and leaves less than one turn, so a single correction is enough. 360
    // gives 0, 385 gives 25, -270 gives 90, and -180 becomes 180.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180)
        wrapped -= 360;
    else if (wrapped <= -180)
        wrapped += 360;
    return wrapped;
}

} // namespace

// Takes the enemy out of the formation, enters it as the current diver and clears what an earlier
// dive left behind. The movement itself comes from dive() on later ticks.
void CTheEnemyBase::startDive(int type)
{
    if (type == DIVE_FLIP) {
        // One flip at a time: a second request returns before anything has changed, so that enemy
        // keeps its cell and its state.
        if (gFlipDiveActive)
            return;
        gFlipDiveActive = true;
        // Marks which enemy took the slot, so that CTheEnemy9::onDeactivate frees it for the
        // holder and not for some other flipper.
        holdsFlipSlot = true;
    }
    // Cells are numbered row by row. The range test keeps a row or column outside the grid from
    // indexing past the array, and the comparison with this spares a cell that already belongs to
    // another enemy.
    int cell = row * FORMATION_COLUMNS + column;
    if (cell >= 0 && cell < FORMATION_CELLS && gFormationGrid[cell] == this)
        gFormationGrid[cell] = nullptr;
    gDiveActive = true;
    gDiveEnemy = this;

    state = STATE_DIVING;
    diveType = type;
    depthSpeed = 0;
    sideSpeed = 0;
    std::fill(std::begin(phaseDone), std::end(phaseDone), false);
    reinforcementCalled = false;
    passCount = 0;
    wobbleSettling = true; // the hover first glides back into the cell
    wobbleRestart = true;

    // diveSweep does not pick a heading itself, so the side is fixed here: an enemy at x 500 with
    // the ship at 300 heads toward lower x. Weave and multi-pass choose theirs once the approach
    // has ended.
    if (type == DIVE_SWEEP)
        headingNegative = position[0] > gHero->position[0];
    else if (type == DIVE_BLADE)
        trigger();
}

// Clears the record just for the enemy that is in it. The blade and the hopper let go in mid-dive
// and fly on, so another diver may be entered by the time this is called again.
void CTheEnemyBase::releaseDive()
{
    if (gDiveEnemy != this)
        return;
    gDiveActive = false;
    gDiveEnemy = nullptr;
}

void CTheEnemyBase::refillCell()
{
    // dive() calls this on every settled tick; the flag limits it to one reinforcement per dive,
    // until startDive clears it.
    if (reinforcementCalled)
        return;
    playEffect(EFFECT_ENGINE);
    playEffect(EFFECT_ROBOT_VOICE_1 + voice);
    gReinforcementSpawner->spawnInto(row, column);
    reinforcementCalled = true;
}

// Gives -1 for a kind without a dive of its own, which dive() tests with < 0.
int ownDiveOf(int kind)
{
    switch (kind) {
    case KIND_BLADE: return DIVE_BLADE;
    case KIND_HOPPER: return DIVE_HOP;
    case KIND_FLIPPER: return DIVE_FLIP;
    default: return -1;
    }
}

// One tick of a dive. While wobbleSettling is set there is just the hover: no reinforcement, no
// pattern and no shots. After that the pattern moves the body first, and the shot test uses the
// new height.
void CTheEnemyBase::dive()
{
    if (wobbleSettling) {
        hover();
        return;
    }
    // The hopper calls its reinforcement at the top of its rise instead.
    if (kind != KIND_HOPPER)
        refillCell();
    switch (diveType) {
    case DIVE_SWEEP:
        diveSweep();
        break;
    case DIVE_WEAVE:
        diveWeave();
        break;
    case DIVE_MULTI_PASS:
        diveMultiPass();
        break;
    case DIVE_BLADE:
        diveBlade();
        break;
    case DIVE_HOP:
        diveHop();
        break;
    case DIVE_FLIP:
        diveFlip();
        break;
    case DIVE_EXTRA:
        // A kind with a dive of its own has no swoop as an extra.
        if (ownDiveOf(kind) < 0)
            diveExtra();
        break;
    default:
        break;
    }
    // No shots from 20 or more above the play plane. A multi-pass diver that climbs away at 7 a
    // tick from the plane itself falls silent on its third tick.
    if (!dead && position[1] < gPlayHeight + 20)
        fire();
}

// ------------------------------------------------------------ bank steps --

void CTheEnemyBase::applyBank()
{
    // The bank is applied after the base orientation, so it rolls the body about its own long axis
    // whichever way yaw has turned it. Patterns that set the node directly must refresh
    // baseOrientation, or the next bank would snap the body back to the old facing.
    node->setOrientation(baseOrientation * turnAbout(bank, Ogre::Vector3::UNIT_Z));
}

void CTheEnemyBase::rollPositive()
{
    lastRollPositive = true;
    if (bankToward(bank, BANK_LIMIT, BANK_STEP * gSpeedFactor))
        applyBank();
}

void CTheEnemyBase::rollNegative()
{
    lastRollPositive = false;
    if (bankToward(bank, -BANK_LIMIT, BANK_STEP * gSpeedFactor))
        applyBank();
}

// Levels out in the direction of the heading: a bank of the other sign
// snaps to level at once.
void CTheEnemyBase::rollLevel()
{
    if (levelToward(bank, headingNegative, BANK_STEP * gSpeedFactor))
        applyBank();
}

// ---------------------------------------------------------- common moves --

// A run toward the ship's side; true when it has ended.
bool CTheEnemyBase::sideRun(float accel)
{
    // The end test sees the position before this tick's move, as callers run moveBySpeeds
    // afterwards. With the ship at x 400, an enemy at 398 moving 5 a tick ends its run on the next
    // call, at 403. Within 100 of the wall ahead it ends too. Speed and heading are left as they
    // are for the caller to deal with.
    float step = accel * gSpeedFactor;
    if (!headingNegative) {
        rollPositive();
        growCappedBefore(sideSpeed, step, sideSpeedMax);
        return gHero->position[0] <= position[0] || position[0] > gFieldXMax - 100;
    }
    rollNegative();
    lowerCappedBefore(sideSpeed, step, -sideSpeedMax);
    return position[0] <= gHero->position[0] || position[0] < gFieldXMin + 100;
}

void CTheEnemyBase::sideSlowDown()
{
    rollLevel();
    // Clamping at zero keeps the last step from reversing the motion: a speed of 0.1 with a step
    // of 0.2 becomes 0, not -0.1.
    float step = sideAccel * gSpeedFactor;
    if (sideSpeed > 0)
        sideSpeed = std::max(sideSpeed - step, 0.0f);
    else if (sideSpeed < 0)
        sideSpeed = std::min(sideSpeed + step, 0.0f);
}

// Pulls toward the target without braking ahead of it, so the body overshoots and swings about
// that depth. With a target of 100, a body at 103 loses speed but drifts on until the speed has
// changed sign.
void CTheEnemyBase::depthHold(float target, float accel, float limit)
{
    bool grow;
    if (position[2] < target) {
        pastDepthTarget = false;
        grow = true;
    } else if (position[2] > target) {
        pastDepthTarget = true;
        grow = false;
    } else {
        // Exactly on the target the push of the last side is kept, so the direction does not flip
        // for one tick.
        grow = !pastDepthTarget;
    }
    float step = accel * gSpeedFactor;
    // A speed that an earlier phase left above the limit is cut to it at once when growing, but
    // comes down step by step when shrinking.
    depthSpeed = grow ? std::min(depthSpeed + step, limit) : std::max(depthSpeed - step, -limit);
}

// Takes the step per tick and scales it here, whereas lowerCappedBefore is handed a step already
// scaled. Scaling before this call would count gSpeedFactor twice.
void CTheEnemyBase::growDepthSpeed(float step, float limit)
{
    growCappedBefore(depthSpeed, step * gSpeedFactor, limit);
}

// Moves in x and z alone; a pattern that changes height does so itself. It runs after the phase
// code so that new speeds count on the same tick.
void CTheEnemyBase::moveBySpeeds()
{
    position[0] += sideSpeed * gSpeedFactor;
    position[2] += depthSpeed * gSpeedFactor;
}

// -------------------------------------------------------------- patterns --

void CTheEnemyBase::diveSweep()
{
    if (!phaseDone[0]) {
        if (sideRun(sideAccel)) {
            phaseDone[0] = true;
            playEffect(EFFECT_FLYBY);
            // startDive does not clear this latch, so it is reset before the second phase reads
            // it.
            sweepDiving = false;
        }
    } else {
        // An enemy beyond the ship first backs up until it is level with it. From then on the
        // latch keeps it going forward; without it the enemy would turn back as soon as it had
        // passed the ship.
        if (position[2] <= gHero->position[2] || sweepDiving) {
            growDepthSpeed(depthAccelFast, depthSpeedMaxFast);
            sweepDiving = true;
        } else {
            lowerCappedBefore(depthSpeed, depthAccelFast * gSpeedFactor, -depthSpeedMaxFast);
        }
        sideSlowDown();
    }
    moveBySpeeds();
}

void CTheEnemyBase::diveWeave()
{
    // Three phases: forward to 50 short of the camera's depth, across to the ship while holding
    // that depth, then forward again as the side speed dies away.
    if (!phaseDone[0]) {
        growDepthSpeed(0.1f, depthSpeedMaxFast);
        if (position[2] > gCameraPos.z - 50) {
            phaseDone[0] = true;
            headingNegative = gHero->position[0] < position[0];
            playEffect(EFFECT_FLYBY);
        }
    } else if (!phaseDone[1]) {
        depthHold(gCameraPos.z, 2 * depthAccel, depthSpeedMax);
        if (sideRun(sideAccel)) {
            phaseDone[1] = true;
            playEffect(EFFECT_FLYBY);
        }
    } else {
        growDepthSpeed(0.2f, depthSpeedMaxFast);
        sideSlowDown();
    }
    moveBySpeeds();
}

void CTheEnemyBase::diveMultiPass()
{
    if (!phaseDone[0]) {
        growDepthSpeed(0.1f, depthSpeedMaxFast);
        if (position[2] > gCameraPos.z - 50) {
            phaseDone[0] = true;
            headingNegative = gHero->position[0] < position[0];
            // Compares with the ship's edge on the low-z side. With the ship at z 100 and 40 long
            // that edge is at 80: an enemy at 75 starts a side run, one at 85 goes straight to the
            // exit phase.
            if (position[2] <= gHero->position[2] - gHero->size[2] / 2) {
                playEffect(EFFECT_FLYBY);
            } else { // already level with the ship or behind it: away at once
                bouncesOffWalls = false;
                phaseDone[1] = true;
                playEffect(EFFECT_ENGINE);
            }
        }
    } else if (!phaseDone[1]) {
        depthHold(gCameraPos.z, 2 * depthAccel, depthSpeedMax);
        if (sideRun(2 * sideAccel)) {
            // The run that finds the count full still takes place, so passes = 2 allows three side
            // runs: two that reopen the approach and a third that leads to the exit.
            if (passCount < passes) {
                passCount += 1;
                phaseDone[0] = false; // the next tick aims at the ship again
                playEffect(EFFECT_FLYBY);
            } else {
                phaseDone[1] = true;
                playEffect(EFFECT_ENGINE);
                bouncesOffWalls = false;
                // Close to a side the exit heading is turned inward: at x 120 and heading toward
                // lower x, it leaves toward higher x instead.
                if (position[0] < 150 && headingNegative)
                    headingNegative = false;
                else if (position[0] > 650 && !headingNegative)
                    headingNegative = true;
            }
        }
    } else {
        // The result is ignored on purpose of the exit: the enemy keeps accelerating past the ship
        // while it climbs, and backs off toward low z once it is above 100.
        sideRun(sideAccel);
        if (position[1] > 100)
            lowerCappedBefore(depthSpeed, 0.5f * gSpeedFactor, -depthSpeedMaxFast);
        position[1] += 7 * gSpeedFactor;
    }
    moveBySpeeds();
    if (position[2] < gFieldZMin - 100)
        leaveField();
}

// The special dives place the body by their own tweens; their side speed
// only gives a wreck its drift.
void CTheEnemyBase::diveBlade()
{
    float half = gCorridorWidth / 2;
    // Fixes the rush when it begins: it goes to where the ship is now and does not follow it. Note
    // the indices: tweenBegin is by axis (0 x, 1 height, 2 z), but tweenChange holds height in 0,
    // x in 1 and z in 2.
    auto setUpRush = [this, half](float turns) {
        tweenBegin[0] = position[0];
        tweenBegin[2] = position[2];
        tweenChange[1] = gHero->position[0] - position[0];
        tweenChange[2] = gHero->position[2] - position[2];
        angleBegin = yaw;
        angleChange = position[0] > half ? -turns : turns;
        sideSpeed = gHero->position[0] < position[0] ? -SPECIAL_DRIFT : SPECIAL_DRIFT;
    };

    if (!phaseDone[0]) {
        phaseTime = 0;
        tweenBegin[2] = position[2];
        tweenChange[2] = gCameraPos.z - position[2];
        angleBegin = yaw;
        angleChange = position[0] > half ? -180.0f : 180.0f;
        sideSpeed = tumbles ? SPECIAL_DRIFT : -SPECIAL_DRIFT;
        phaseDone[0] = true;
    }
    if (!phaseDone[1]) { // approach to mid-field, turning
        // Over the 60 ticks arrive gets 0 to 1 while easeInOut gets 0 to 2, hence the different
        // divisors.
        position[2] = arrive(tweenBegin[2], tweenChange[2], phaseTime / 60);
        yaw = angleBegin + easeInOut(phaseTime / 30, angleChange);
        node->setOrientation(turnAbout(yaw, Ogre::Vector3::UNIT_Y));
        phaseTime += gSpeedFactor;
        if (phaseTime < 60)
            return;
        // phaseTime grows by gSpeedFactor and may step over 60, so the exact end values are set
        // here rather than left to the last tween step.
        position[2] = tweenBegin[2] + tweenChange[2];
        yaw = angleBegin + angleChange;
        node->setOrientation(turnAbout(yaw, Ogre::Vector3::UNIT_Y));
        baseOrientation = node->getOrientation();
        phaseTime = 0;
        phaseDone[1] = true;
        // Gives 900 to 1620 degrees in steps of 180. A draw of 1 makes 1080, three whole turns
        // that keep the facing; a draw of 2 makes 1260, three and a half turns that reverse it.
        setUpRush(900.0f + 180.0f * float(std::rand() % 5));
        releaseDive(); // a new dive may start while the robot rushes on
        return;
    }
    if (!phaseDone[2]) { // spinning rush at the ship
        float e = phaseTime / 90;
        position[0] = tweenBegin[0] + easeInOut(e, tweenChange[1]);
        position[2] = tweenBegin[2] + easeInOut(e, tweenChange[2]);
        yaw = angleBegin + easeInOut(e, angleChange);
        node->setOrientation(turnAbout(yaw, Ogre::Vector3::UNIT_Y));
        phaseTime += gSpeedFactor;
        if (phaseTime < 180)
            return;
        position[0] = tweenBegin[0] + tweenChange[1];
        position[2] = tweenBegin[2] + tweenChange[2];
        yaw = angleBegin + angleChange;
        node->setOrientation(turnAbout(yaw, Ogre::Vector3::UNIT_Y));
        baseOrientation = node->getOrientation();
        phaseDone[2] = true;
        waitTime = 0;
        return;
    }
    waitTime += gSpeedFactor;
    if (waitTime < MOVE_WAIT)
        return;
    // Five whole turns, so this rush ends with the facing it began with. Only phase 2 is reopened:
    // the approach is not flown again, and the robot repeats wait and rush from where it stands.
    setUpRush(1800);
    phaseTime = 0;
    phaseDone[2] = false;
}

void CTheEnemyBase::diveHop()
{
    if (!phaseDone[0]) {
        phaseTime = 0;
        tweenBegin[1] = position[1];
        tweenChange[0] = 300 - position[1];
        angleBegin = yaw;
        angleChange = 180;
        sideSpeed = tumbles ? SPECIAL_DRIFT : -SPECIAL_DRIFT;
        phaseDone[0] = true;
    }
    if (!phaseDone[1]) { // rise, turning round
        position[1] = accelerate(tweenBegin[1], tweenChange[0], phaseTime / 60);
        yaw = angleBegin + easeInOut(phaseTime / 30, 180);
        node->setOrientation(turnAbout(yaw, Ogre::Vector3::UNIT_Y));
        phaseTime += gSpeedFactor;
        if (phaseTime < 60)
            return;
        // Later hops of the same dive come through here too, but reinforcementCalled then stops a
        // second refill.
        refillCell();
        position[1] = 300;
        yaw = angleBegin + 180;
        node->setOrientation(turnAbout(yaw, Ogre::Vector3::UNIT_Y));
        baseOrientation = node->getOrientation();
        phaseTime = 0;
        tweenBegin[0] = position[0];
        tweenBegin[2] = position[2];
        tweenChange[1] = gHero->position[0] - position[0];
        tweenChange[2] = gHero->position[2] - position[2];
        angleBegin = yaw;
        rollBegin = bank;
        rollChange = 360;
        // With the ship at exactly the same x neither branch applies, and angleChange keeps the
        // 180 set before the rise.
        if (gHero->position[0] > position[0])
            angleChange = 180;
        else if (gHero->position[0] < position[0])
            angleChange = -180;
        releaseDive(); // a new dive may start while the hopper goes on
        sideSpeed = gHero->position[0] < position[0] ? -SPECIAL_DRIFT : SPECIAL_DRIFT;
        phaseDone[1] = true;
        return;
    }
    if (!phaseDone[2]) { // the hop onto the ship's place, with a full roll
        float u = phaseTime / 60;
        position[0] = arrive(tweenBegin[0], tweenChange[1], u);
        position[2] = arrive(tweenBegin[2], tweenChange[2], u);
        node->setOrientation(turnAbout(rollBegin + easeInOut(phaseTime / 30, rollChange), Ogre::Vector3::UNIT_Z));
        phaseTime += gSpeedFactor;
        if (phaseTime < 60)
            return;
        position[0] = tweenBegin[0] + tweenChange[1];
        position[2] = tweenBegin[2] + tweenChange[2];
        yaw = angleBegin + angleChange;
        bank = 0;
        // Matches the yaw reckoned above: starting from 0, the rise makes it 180 and the hop 0 or
        // 360, both of which face as the identity does.
        node->setOrientation(Ogre::Quaternion::IDENTITY);
        baseOrientation = Ogre::Quaternion::IDENTITY;
        phaseTime = 0;
        // It lands on the play plane, where the ship and its shots fly:
        // standing on the floor, it would be out of the shots' reach.
        tweenBegin[1] = position[1];
        tweenChange[0] = gPlayHeight - position[1];
        phaseDone[2] = true;
        return;
    }
    if (!phaseDone[3]) { // the drop onto the play plane
        position[1] = accelerate(tweenBegin[1], tweenChange[0], phaseTime / 12);
        phaseTime += gSpeedFactor;
        if (phaseTime < 12)
            return;
        position[1] = tweenBegin[1] + tweenChange[0];
        playEffect(EFFECT_HARD_METAL_HIT);
        startActivity(ACT_CAMERA_SHAKE, -1, 0);
        phaseDone[3] = true;
        waitTime = 0;
        return;
    }
    waitTime += gSpeedFactor;
    // Clearing all phases starts the whole hop again from the rise, with a fresh look at where the
    // ship is.
    if (waitTime >= MOVE_WAIT)
        std::fill(std::begin(phaseDone), std::end(phaseDone), false);
}

void CTheEnemyBase::diveFlip()
{
    if (!phaseDone[0]) {
        // Two clocks run side by side: phaseTime times the rise and the descent at 45 ticks each,
        // phaseTime2 the turn and travel over the full 90.
        phaseTime = phaseTime2 = 0;
        tweenBegin[1] = position[1];
        tweenChange[0] = 350 - position[1];
        if (!flipped) { // the loop forward to mid-field
            angleBegin = pitch;
            tweenBegin[2] = position[2];
            tweenChange[2] = gCameraPos.z - position[2];
            angleChange = 360;
        } else { // a barrel roll over to the other half of the field
            angleBegin = bank;
            tweenBegin[0] = position[0];
            // Lands at x 50 to 349 from the upper half and at 450 to 749 from the lower. From x
            // 500 a draw of 120 gives a target of 170, a change of -330 and a roll of +360.
            float target = position[0] >= 400 ? float(std::rand() % 300 + 50) : float(std::rand() % 300 + 450);
            tweenChange[1] = target - position[0];
            angleChange = target < position[0] ? 360.0f : -360.0f;
        }
        riseFirst = true;
        phaseDone[0] = true;
        sideSpeed = tumbles ? SPECIAL_DRIFT : -SPECIAL_DRIFT;
    }
    if (!phaseDone[1]) {
        // The clamp holds the height at its end value should this clock pass 45 before the other
        // reaches 90.
        position[1] = tweenBegin[1] + easeInOut(std::min(phaseTime, 45.0f) / 22.5f, tweenChange[0]);
        float e = std::min(phaseTime2, 90.0f) / 45;
        float angle = angleBegin + easeInOut(e, angleChange);
        if (!flipped) {
            position[2] = tweenBegin[2] + easeInOut(e, tweenChange[2]);
            pitch = angle;
            node->setOrientation(turnAbout(pitch, Ogre::Vector3::UNIT_X));
        } else {
            position[0] = tweenBegin[0] + easeInOut(e, tweenChange[1]);
            bank = angle;
            node->setOrientation(turnAbout(bank, Ogre::Vector3::UNIT_Z));
        }
        phaseTime += gSpeedFactor;
        phaseTime2 += gSpeedFactor;
        if (phaseTime >= 45) {
            position[1] = tweenBegin[1] + tweenChange[0];
            if (riseFirst) { // and down again to the play plane
                riseFirst = false;
                // The overrun past 45 is dropped, so the descent can lag behind. At a speed factor
                // of 2 the rise ends at 46, and when phaseTime2 reaches 90 this clock shows 44;
                // the landing below therefore sets the height outright.
                phaseTime = 0;
                tweenBegin[1] = 350;
                tweenChange[0] = gPlayHeight - 350;
            }
        }
        if (phaseTime2 >= 90) {
            position[1] = tweenBegin[1] + tweenChange[0];
            if (!flipped) {
                position[2] = tweenBegin[2] + tweenChange[2];
                pitch = angleBegin + angleChange;
                node->setOrientation(turnAbout(pitch, Ogre::Vector3::UNIT_X));
            } else {
                position[0] = tweenBegin[0] + tweenChange[1];
                // A whole roll lands level: the turret's shots are raised
                // by the bank, and 360 degrees would lift them over the ship.
                bank = wrapDegrees(angleBegin + angleChange);
                node->setOrientation(turnAbout(bank, Ogre::Vector3::UNIT_Z));
            }
            // Set after either move, so the loop is flown once and each later round is a barrel
            // roll, until onActivate clears the flag.
            flipped = true;
            beforeFirstFlip = false;
            waitTime = 0;
            phaseDone[1] = true;
        }
    } else {
        waitTime += gSpeedFactor;
        if (waitTime >= MOVE_WAIT)
            phaseDone[0] = phaseDone[1] = false;
    }
    // Taken every tick, in the wait as well, so that a bank applied later builds on the attitude
    // the flip has reached.
    baseOrientation = node->getOrientation();
}

// Extras keep apart: slot 2 from slot 1 (or else slot 0) within 100,
// slot 1 from slot 0 within 150.
void CTheEnemyBase::aimSpacing()
{
    // Gives null for an empty slot, for this enemy itself and for one far enough away. Distance
    // counts in x alone.
    auto near = [this](int slot, float distance) {
        CTheEnemyBase* other = gExtraSlots[slot];
        return other && other != this && std::fabs(other->position[0] - position[0]) < distance ? other : nullptr;
    };
    CTheEnemyBase* other = nullptr;
    if (sideSlot == 2) {
        other = near(1, 100);
        if (!other)
            other = near(0, 100);
    } else if (sideSlot == 1) {
        other = near(0, 150);
    }
    if (other)
        headingNegative = !other->headingNegative;
}

void CTheEnemyBase::diveExtra()
{
    if (!phaseDone[0]) { // swoop in from the side
        // phaseTime counts ticks, so the seconds are converted: at 60 ticks a second, a fly-in of
        // 2 seconds lasts 120.
        float duration = flyInSeconds * gTicksPerSecond;
        position[1] = tweenBegin[1] + tweenChange[0] * phaseTime / duration;
        float step = sideAccel * gSpeedFactor;
        if (!headingNegative) {
            rollPositive();
            growCappedBefore(sideSpeed, step, sideSpeedMax);
            // Past the turning point the extra heads for the ship, and bouncesOffWalls goes on.
            // The end of the swoop sets it as well, for an extra that has not come that far.
            if (position[0] > extraTurnX) {
                bouncesOffWalls = true;
                headingNegative = gHero->position[0] < position[0];
            }
        } else {
            rollNegative();
            lowerCappedBefore(sideSpeed, step, -sideSpeedMax);
            if (position[0] < extraTurnX) {
                bouncesOffWalls = true;
                headingNegative = gHero->position[0] < position[0];
            }
        }
        phaseTime += gSpeedFactor;
        if (phaseTime >= duration) {
            position[1] = gPlayHeight;
            phaseDone[0] = true;
            headingNegative = gHero->position[0] < position[0];
            playEffect(EFFECT_ROBOT_VOICE_1 + voice);
            bouncesOffWalls = true;
        }
    } else if (!phaseDone[1]) {
        // A phase of a single tick that aims at the ship. Each finished side run leads back here,
        // so the extra keeps swinging across the ship's x.
        headingNegative = gHero->position[0] < position[0];
        phaseDone[1] = true;
    } else { // track the ship ahead of it
        aimSpacing();
        // Comes after aimSpacing so that a heading changed for spacing steers this same tick.
        if (sideRun(sideAccel))
            phaseDone[1] = false;
        if (gCameraPos.z <= gScrollTargetZ + 400) {
            // Near the end of an advance the extras drift off over the near
            // edge; a boss's extras stay until they are shot.
            if (!gBossLevel)
                depthSpeed = std::min(depthSpeed + depthAccel * gSpeedFactor, 0.5f);
        } else {
            // Staggers the extras in depth: slot 0 holds 50 short of the camera's z, slot 1 170
            // and slot 2 290.
            depthHold(gCameraPos.z - 50 - 120 * sideSlot, depthAccel, depthSpeedMax);
        }
    }
    moveBySpeeds();
}
