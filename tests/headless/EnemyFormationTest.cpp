// The enemies' shared base: the formation cells, fly-in and hover, the hit
// rules, destruction with its score and drop, the cleared formation and the
// extra enemies from the sides.

#include "tests/headless/EnemyFixture.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/Awards.h"
#include "app/FormationGrid.h"
#include "app/LevelDefinition.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/World.h"
#include "objects/Enemies.h"
#include "objects/EnemyKinds.h"
#include "objects/ExtraEnemies.h"
#include "objects/Hero.h"
#include "objects/Laser.h"
#include "objects/Missile.h"
#include "objects/Powerup.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace EnemyTest;

namespace {

class EnemyFormation : public EnemyFixture {
protected:
    // The contact is only flagged by touch; the frame played after it settles the hit, so a call
    // also moves the rest of the field on by one frame.
    static void shoot(CTheEnemyBase* enemy, int laserKind = LASER_PLAIN)
    {
        touch(enemy, idleShot(laserKind));
        play();
    }

    static bool queued(int enemyKind)
    {
        return std::any_of(gReinforcementQueue.begin(), gReinforcementQueue.end(),
                           [enemyKind](const CReinforcementEntry& entry) { return entry.kind == enemyKind; });
    }
};

TEST_F(EnemyFormation, PlacedEnemiesHoverAboutTheirCellAndWaitBeforeTheirFirstShot)
{
    // Row 2 lies at 11090, so the advancing cases expect their anchor at 9890. Kind 1 then waits
    // longer for its first shot, 3000 in place of 540, while kind 5 keeps its 300.
    struct Case {
        int kind;
        bool advancing;
        float firstShot;
        float cellDepth;
    };
    // During an advance the cells are those of the section scrolled to.
    const Case cases[] = {{1, false, 540, cellZ(2)},
                          {1, true, 3000, cellZ(2) - 1200},
                          {5, false, 300, cellZ(2)},
                          {5, true, 300, cellZ(2) - 1200}};
    for (const Case& c : cases) {
        gLevelAdvancing = c.advancing;
        CTheEnemyBase* enemy = place(c.kind, 2, 3);
        EXPECT_EQ(enemy->state, STATE_IN_FORMATION);
        EXPECT_FLOAT_EQ(enemy->shotTimer, c.firstShot) << c.kind << " " << c.advancing;
        EXPECT_EQ(Ogre::Vector3(enemy->anchor), Ogre::Vector3(cellX(3), gPlayHeight, c.cellDepth));
        EXPECT_EQ(gFormationGrid[23], enemy);
        enemy->dead = true;
        play();
        gFormationGrid[23] = nullptr;
    }
    gLevelAdvancing = false;

    moveShip(700); // out of its sights
    CTheEnemyBase* enemy = place(1, 2, 3);
    // The widest swing is kept because the limit of 3 units alone would also hold for an enemy
    // that never moved.
    float widest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        play();
        Ogre::Vector3 away = enemy->node->getPosition() - Ogre::Vector3(enemy->anchor);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::fabs(away[axis]), 3.001f) << "frame " << frame;
            widest = std::max(widest, std::fabs(away[axis]));
        }
        // The y part of the body's turned x axis is the sine of its roll, so the limit reads as 7
        // degrees to either side.
        Ogre::Vector3 side = enemy->node->getOrientation() * Ogre::Vector3::UNIT_X;
        EXPECT_LE(std::fabs(Ogre::Math::ASin(side.y).valueDegrees()), 7.01f);
    }
    EXPECT_GT(widest, 2.0f) << "the wobble swings";
    // The body looks along its own -z, and 0.99 allows about 8 degrees off +z, the direction of
    // the ship's line; the ship itself stands far to the side at x 700.
    Ogre::Vector3 facing = enemy->node->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    EXPECT_GT(facing.z, 0.99f) << "it faces the ship";
}

TEST_F(EnemyFormation, AReinforcementFliesInToItsCellAndTurnsToFaceTheShip)
{
    gReinforcementSpawner->enqueue(3);
    // Cells are numbered row * 10 + column, so row 1, column 4 is entry 14 of the grid and of the
    // cell reservations.
    ASSERT_TRUE(gReinforcementSpawner->spawnInto(1, 4));
    CTheEnemyBase* enemy = gFormationGrid[14];
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->state, STATE_FLYING_IN);
    // It starts over its own column at x 360, 500 above the play height and 200 beyond the field's
    // far edge.
    EXPECT_EQ(Ogre::Vector3(enemy->position), Ogre::Vector3(cellX(4), gPlayHeight + 500, gFieldZMin - 200));
    EXPECT_EQ(gLiveEnemyCount, 1);

    // At 60 ticks a second, a flight of 2 seconds would still be under way after tick 120; the
    // state changes on tick 121.
    int ticks = enemy->flyInSeconds * 60;
    play(ticks);
    EXPECT_EQ(enemy->state, STATE_FLYING_IN) << "until the time is exceeded";
    EXPECT_NEAR(enemy->position[2], cellZ(1), 0.5f);
    play();
    EXPECT_EQ(enemy->state, STATE_IN_FORMATION);
    EXPECT_EQ(Ogre::Vector3(enemy->anchor), Ogre::Vector3(cellX(4), gPlayHeight, cellZ(1)));
    EXPECT_FALSE(gCellReserved[14]);
    EXPECT_FALSE(gColumnReserved[4]);
    Ogre::Vector3 facing = enemy->node->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    EXPECT_GT(facing.z, 0.99f);
}

TEST_F(EnemyFormation, HitRulesAndTheirDamage)
{
    moveShip(700);
    // Energy starts at 50, so the amounts checked below are 50 less the costs so far: 10 for the
    // shot leaves 40, then 25 for the ram leaves 15.
    CTheEnemyBase* enemy = place(1, 0, 0);
    shoot(enemy);
    EXPECT_EQ(enemy->energy, 40) << "a plain shot costs 10";

    CTheMissile* missile = static_cast<CTheMissile*>(gObjectLists[LIST_MISSILES]->takeNext()->collideable());
    missile->launching = true;
    touch(enemy, missile);
    play();
    EXPECT_EQ(enemy->energy, 40) << "a missile still leaving its launcher does no harm";

    touch(enemy, gHero);
    // Set after the contact is flagged but before the frame, since the ship's protection counts
    // when the contact is settled.
    gHero->invulnerable = true;
    play();
    EXPECT_EQ(enemy->energy, 40) << "no ram while the ship is protected";
    gHero->invulnerable = false;
    touch(enemy, gHero);
    play();
    EXPECT_EQ(enemy->energy, 15);
    EXPECT_TRUE(enemy->smoking);

    // Smoke from 30 down; 31 does not.
    CTheEnemyBase* second = place(1, 0, 1);
    // 41 falls to 31, which is still clear, then to 21, which smokes.
    second->energy = 41;
    shoot(second);
    EXPECT_FALSE(second->smoking);
    shoot(second);
    EXPECT_TRUE(second->smoking);

    CTheEnemyBase* crashed = place(1, 0, 2);
    CTheEnemyBase* other = enemyAt(2, 0, 0);
    touch(crashed, other);
    play();
    EXPECT_EQ(crashed->state, STATE_DYING) << "a crash costs 50";

    CTheEnemyBase* beamed = place(1, 0, 3);
    shoot(beamed, LASER_POWER_BEAM);
    EXPECT_EQ(beamed->energy, 0);
    EXPECT_EQ(beamed->state, STATE_DYING) << "exactly 0 destroys";
    // If the wreck still took damage, this plain shot would bring it to -10.
    shoot(beamed);
    EXPECT_EQ(beamed->energy, 0) << "a wreck takes no more hits";
}

TEST_F(EnemyFormation, DestructionScoresFreesTheCellDropsItsPowerupAndFalls)
{
    moveShip(700);
    CTheEnemyBase* enemy = place(1, 3, 5);
    // A second enemy keeps the formation from counting as cleared, so the level does not move on
    // while the first one falls.
    place(1, 0, 0);
    enemy->dropKind = POWERUP_SHIELD;
    gLevelScore = 0;
    shoot(enemy, LASER_POWER_BEAM);
    EXPECT_EQ(enemy->state, STATE_DYING);
    EXPECT_EQ(gLevelScore, 100);
    EXPECT_EQ(gLiveEnemyCount, 1);
    EXPECT_EQ(gFormationGrid[35], nullptr) << "free for a reinforcement";
    EXPECT_EQ(activeCollideables(CATEGORY_POWERUP, POWERUP_SHIELD), 1);
    EXPECT_GE(activeOf(LIST_EMITTERS), 1) << "an explosion";

    float z = enemy->position[2];
    play(10);
    EXPECT_GT(enemy->position[2], z + 5) << "the wreck falls toward the near edge";
    for (int frame = 0; frame < 200 && isActive(enemy); ++frame)
        play();
    EXPECT_FALSE(isActive(enemy)) << "gone past the near edge";
    EXPECT_TRUE(gReinforcementQueue.empty()) << "a wreck is not queued again";
    EXPECT_EQ(gLiveEnemyCount, 1);
}

// A wreck deals no more damage: one falling over the ship takes none of its
// energy, however many ticks they touch.
TEST_F(EnemyFormation, AWreckFallingOverTheShipCostsItNothing)
{
    moveShip(cellX(5));
    place(1, 0, 0);
    CTheEnemyBase* enemy = place(1, 3, 5);
    enemy->energy = 10;
    gHero->fireHeld = true;
    for (int frame = 0; frame < 20 && enemy->state != STATE_DYING; ++frame)
        play();
    ASSERT_EQ(enemy->state, STATE_DYING) << "the ship's shot brings it down";
    gHero->fireHeld = false;
    bool touched = false;
    for (int frame = 0; frame < 200 && isActive(enemy); ++frame) {
        play();
        // Records that the wreck came within 10 units of the ship's depth; without it, an
        // undamaged ship could simply mean that they never met.
        touched = touched || std::fabs(enemy->position[2] - gHero->position[2]) < 10;
    }
    EXPECT_TRUE(touched) << "the wreck fell across the ship";
    EXPECT_EQ(gHero->energy, 100);
    EXPECT_EQ(gLevelLivesDelta, 0);
}

TEST_F(EnemyFormation, OnlyADiverBroughtDownByAWreckEarnsTheCrashBonus)
{
    moveShip(700);
    place(1, 0, 0);
    for (bool diving : {false, true}) {
        gBonusEvents = 0;
        CTheEnemyBase* victim = place(1, 1, diving ? 2 : 1);
        if (diving) {
            victim->startDive(DIVE_SWEEP);
            victim->wobbleSettling = victim->wobbleRestart = false;
        }
        victim->energy = 50;
        CTheEnemyBase* wreck = enemyAt(2, victim->position[0], victim->position[2]);
        wreck->state = STATE_DYING;
        int bonuses = activeOf(LIST_BONUSES);
        touch(victim, wreck);
        play();
        EXPECT_EQ(victim->state, STATE_DYING);
        EXPECT_EQ(gBonusEvents, diving ? 1 : 0);
        EXPECT_EQ(activeOf(LIST_BONUSES) - bonuses, diving ? 1 : 0);
    }
}

TEST_F(EnemyFormation, CarriersTakeTheDropListInTurnUpToTheLevelsMost)
{
    // Each entry holds its own index, so the kinds carried show the cursor's path: 0 to 4, then
    // back to 1 and not 0. The eleventh enemy gets -1 because the ten drops of gDropMax are used
    // up.
    for (int entry = 0; entry < DROP_LIST_SLOTS; ++entry)
        gDropList[entry] = entry;
    gDropCursor = 0;
    gDropWrap = 4;
    gDropStride = 1;
    gDropMax = 10;
    gPowerupsDropped = 0;
    std::vector<int> carried;
    for (int cell = 0; cell < 11; ++cell)
        carried.push_back(place(1, cell / 10, cell % 10)->dropKind);
    EXPECT_EQ(carried, (std::vector<int>{0, 1, 2, 3, 4, 1, 2, 3, 4, 1, -1}));
}

TEST_F(EnemyFormation, TheLastFormationEnemyStartsTheAdvanceOrTheAwardDisplay)
{
    for (int level : {1, 10}) {
        gLevel = level;
        // What the first round left in the count, grid and queue is cleared, so that the one enemy
        // placed is again the last.
        gLiveEnemyCount = 0;
        std::fill(std::begin(gFormationGrid), std::end(gFormationGrid), nullptr);
        gReinforcementSpawner->clear();
        gLevelAdvancing = false;
        // Zero marks the target as untouched: level 1 must replace it, level 10 must leave it.
        gScrollTargetZ = 0;
        CTheEnemyBase* last = place(1, 0, 0);
        shoot(last, LASER_POWER_BEAM);
        EXPECT_EQ(last->state, STATE_DYING);
        EXPECT_GE(runningActivities(ACT_AWARD_SWEEP) + runningActivities(ACT_AWARD_DISPLAY), 1) << level;
        if (level == 1) {
            EXPECT_FLOAT_EQ(gScrollTargetZ, FIELD_Z - 2 * gSectionLength);
            EXPECT_TRUE(gLevelAdvancing) << "the advance runs";
        } else {
            EXPECT_FLOAT_EQ(gScrollTargetZ, 0) << "a boss level ends through its boss";
            EXPECT_FALSE(gLevelAdvancing);
        }
        deactivateAll();
        clearActivityFlags();
    }
}

// Cleared while the camera still scrolls to it, a formation would move the
// scroll target on under the running advance; its level ends on arrival.
TEST_F(EnemyFormation, AFormationClearedDuringAnAdvanceLeavesTheAdvanceAlone)
{
    gLevel = 2;
    gLevelAdvancing = true;
    CTheEnemyBase* last = place(1, 0, 0);
    // With the advance flag set, this kill brings the live count to 0, yet it may neither move the
    // scroll target from SetUp's FIELD_Z nor start another advance.
    shoot(last, LASER_POWER_BEAM);
    EXPECT_EQ(gLiveEnemyCount, 0);
    EXPECT_FLOAT_EQ(gScrollTargetZ, FIELD_Z) << "the running advance keeps its target";
    EXPECT_EQ(runningActivities(ACT_ADVANCE), 0);
}

// An entry the spawner drops (a placeholder without a sequence) must not
// end the level while a real entry waits behind it.
TEST_F(EnemyFormation, AQueueThatCanStillBringAnEnemyIsNoClearedFormation)
{
    gReinforcementSpawner->enqueue(0);
    gReinforcementSpawner->enqueue(2);
    CTheEnemyBase* last = place(1, 2, 6);
    // One frame does it all: the kill frees cell 26, the spawner passes over the entry of kind 0,
    // and kind 2 starts flying into that cell, so the live count of 1 is the newcomer.
    shoot(last, LASER_POWER_BEAM);
    EXPECT_EQ(gLiveEnemyCount, 1);
    ASSERT_NE(gFormationGrid[26], nullptr);
    EXPECT_EQ(gFormationGrid[26]->kind, 2);
    EXPECT_EQ(gFormationGrid[26]->state, STATE_FLYING_IN);
    EXPECT_FALSE(gLevelAdvancing);
}

TEST_F(EnemyFormation, AnEnemyThatLeavesAliveComesBackLater)
{
    CTheEnemyBase* enemy = place(4, 3, 5);
    moveShip(cellX(5));
    gHero->invulnerable = true; // it dives past the ship unharmed
    enemy->startDive(DIVE_SWEEP);
    for (int frame = 0; frame < 600 && isActive(enemy); ++frame)
        play();
    ASSERT_FALSE(isActive(enemy));
    EXPECT_NE(enemy->state, STATE_DYING);
    EXPECT_FALSE(gDiveActive);
    EXPECT_EQ(gDiveEnemy, nullptr);
    // By the time the loop ends the enemy may still wait in the queue or may already be flying in
    // again, so both places are searched.
    bool comingBack = queued(4);
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
        comingBack = comingBack || (node->collideable()->kind == 4 && node->collideable()->state == STATE_FLYING_IN);
    EXPECT_TRUE(comingBack) << "queued again by its kind";
    EXPECT_TRUE(gReinforceRunning || !queued(4)) << "the last one calls the reinforcements";
}

TEST_F(EnemyFormation, ExtrasComeInFromTheSidesUncountedWithTheirOwnDrops)
{
    struct Case {
        bool bossLevel;
        int slot;
        int started;
        int drop;
    };
    // The order matters, as the two dropped flags are reset just once before the loop: the fourth
    // and sixth cases use up the first aid and the extra life, and the same input then gives
    // points. The first aid of the first case, on a boss level, does not count against the fourth.
    const Case cases[] = {
        {true, 1, 0, POWERUP_FIRST_AID}, {true, 0, 0, POWERUP_POINTS},
        {false, 0, 20, POWERUP_POINTS},  {false, 2, 9, POWERUP_FIRST_AID},
        {false, 2, 9, POWERUP_POINTS},   {false, 2, 15, POWERUP_EXTRA_LIFE},
        {false, 2, 15, POWERUP_POINTS},
    };
    gExtraFirstAidDropped = gExtraLifeDropped = false;
    for (const Case& c : cases) {
        gBossLevel = c.bossLevel;
        gExtrasStarted = c.started;
        CObjectNode* node = gObjectLists[LIST_ENEMY1]->takeNext();
        CTheEnemyBase* extra = static_cast<CTheEnemyBase*>(node->collideable());
        extra->activateExtra(c.slot);
        EXPECT_EQ(extra->dropKind, c.drop) << c.bossLevel << " slot " << c.slot << " " << c.started;
        EXPECT_EQ(extra->state, STATE_DIVING);
        EXPECT_EQ(extra->diveType, DIVE_EXTRA);
        // Both sides start 100 outside the 0 to 800 that the ten columns cover. Slots lie 120
        // apart, going away from the ship: 11000 for slot 0, 10880 for slot 1 and 10760 for slot
        // 2.
        EXPECT_FLOAT_EQ(extra->position[0], extra->entersFromRight ? 900.0f : -100.0f);
        EXPECT_FLOAT_EQ(extra->position[2], FIELD_Z - 50 - 120 * c.slot);
        EXPECT_EQ(gLiveEnemyCount, 0) << "not counted with the formation";
        extra->deactivate();
    }
}

// An extra starts its life as its kind does in the formation: a shielded
// kind with its shield down and its glow on the floor, not with the shield
// its last life ended with.
TEST_F(EnemyFormation, AnExtraStartsWithItsKindsOwnStart)
{
    std::vector<CShieldedEnemy*> lived;
    // Fourteen shielded enemies first live with their shields up and then die, so that their list
    // holds used objects for the extra to come from.
    for (int cell = 0; cell < 14; ++cell) {
        lived.push_back(static_cast<CShieldedEnemy*>(place(2, cell / 10, cell % 10)));
        lived.back()->shieldTimer = 0;
    }
    play(20);
    for (CShieldedEnemy* enemy : lived) {
        ASSERT_TRUE(enemy->shieldUp);
        enemy->dead = true;
    }
    play();

    // With the cursor and the last index both at 0, the activity has only kind 2 to pick. The real
    // activity is run because bringExtra takes its extras from the list of kind 1.
    gExtraKinds[0] = 2;
    gExtraKindLast = gExtraKindCursor = 0;
    startActivity(ACT_EXTRA_ENEMIES, -1, 0);
    play();
    auto* extra = static_cast<CShieldedEnemy*>(gExtraSlots[0]);
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->kind, 2);
    EXPECT_FALSE(extra->shieldUp);
    EXPECT_FLOAT_EQ(extra->shieldAlpha, 0);
    EXPECT_EQ(extra->glowNode->getParent(), gRootNode) << "its glow lies on the floor";
}

// A new run of extras empties the slots while older extras may still be in
// play: an old one leaving must neither clear the newcomer's slot nor count
// the newcomer out, or the boss would wait for its return in vain.
TEST_F(EnemyFormation, AnOldExtraLeavingKeepsTheNewcomersSlotAndCount)
{
    CTheEnemyBase* old = bringExtra(0);
    // Does by hand what a new run does to the slots and the count, while the old extra stays in
    // play.
    std::fill(std::begin(gExtraSlots), std::end(gExtraSlots), nullptr);
    gExtraAlive = 0;
    CTheEnemyBase* newcomer = bringExtra(0);

    // Slot 0 now holds the newcomer, so the old extra has to find that the entry is not its own
    // and leave both slot and count alone; counting it out would take the 1 to 0.
    old->dead = true;
    play();
    EXPECT_EQ(gExtraSlots[0], newcomer);
    EXPECT_EQ(gExtraAlive, 1);
    newcomer->dead = true;
    play();
    EXPECT_EQ(gExtraSlots[0], nullptr);
    EXPECT_EQ(gExtraAlive, 0);
    EXPECT_TRUE(gReinforcementQueue.empty()) << "extras are never queued";
}

} // namespace
