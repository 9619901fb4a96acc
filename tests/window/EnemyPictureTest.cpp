// A formation in play and each boss in the real game window, with the
// game's own archives.

#include "app/Application.h"
#include "app/GameStates.h"
#include "app/LevelLifeCycle.h"
#include "app/LevelState.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"
#include "app/PlayField.h"
#include "app/PlayFrameListener.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "objects/Bosses.h"
#include "objects/Enemies.h"
#include "objects/EnemyKinds.h"
#include "objects/Hero.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"
#include "tests/support/GameWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace TestSupport;

namespace {

// How much the nodes change the picture around `where`: the same frame
// drawn again with them hidden, nothing moving in between.
double showsAt(const std::vector<Ogre::SceneNode*>& nodes, const Ogre::Vector3& where, const std::string& name)
{
    // Leaving the play state keeps the objects in place while the two pictures are drawn, so the
    // nodes' visibility is what differs between them.
    gStateSwitch.leave();
    Ogre::Image shown = loadPicture(screenshot(name));
    // The second argument carries the change down to child nodes, so parts attached below a node
    // vanish with it.
    for (Ogre::SceneNode* node : nodes)
        node->setVisible(false, true);
    Ogre::Image hidden = loadPicture(screenshot(name + "-hidden"));
    for (Ogre::SceneNode* node : nodes)
        node->setVisible(true, true);
    // The hidden picture is already in memory and served only the comparison; the one with the
    // nodes showing stays on disk to be looked at.
    std::filesystem::remove(testOutputPath(name + "-hidden.png"));
    // Play has to be entered again before returning, because callers go on to run ticks and
    // compare later frames.
    gStateSwitch.switchTo(gPlayListener);
    return differenceAround(shown, hidden, onScreen(where), 20);
}

bool archivesBuilt() { return std::filesystem::exists(gameDir() + "/res/common.oz"); }

// The skip and the ASSERT checks return from this function only, which is enough because each boss
// test does nothing but call it.
void showBoss(int number, int level)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    const std::string name = "enemies-boss" + std::to_string(number);
    startGameInWindow(name);
    playLevelInWindow(level);
    renderTicks(260);
    // Bosses are numbered from 1 and the arrays from 0, so boss 5 is gBosses[4] and its node
    // gBossNodes[4].
    CTheBossBase* boss = gBosses[number - 1];
    if (number == 5) { // no level brings it in: the walk-in as its activation starts it
        boss->activate();
        gActiveCollideables->moveIn(gBossNodes[4]);
    }
    // Holds for all five: the fifth was moved into this list just above, the others must have been
    // brought in by the level within the 260 ticks.
    ASSERT_EQ(gBossNodes[number - 1]->currentListId, LIST_ACTIVE_COLLIDEABLE);
    // These ticks have to last until the boss has left its fly-in state, which the next check
    // demands.
    renderTicks(number == 5 ? 30 : 300);
    EXPECT_NE(boss->state, STATE_FLYING_IN);
    Ogre::Vector3 at(boss->position[0], boss->position[1], boss->position[2]);
    EXPECT_GT(showsAt({boss->node}, at, name), 0.05) << "the boss shows where it is";
}

} // namespace

TEST(EnemyPicture, AFormationInPlay)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    startGameInWindow("enemies-formation");
    playLevelInWindow(2);
    renderTicks(260);
    std::vector<Ogre::SceneNode*> nodes;
    CTheEnemyBase* sample = nullptr;
    // Collects the node of every enemy in play; the sample ends up as the last one in the list.
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next)
        if (node->collideable()->category == CATEGORY_ENEMY) {
            sample = static_cast<CTheEnemyBase*>(node->collideable());
            nodes.push_back(sample->node);
        }
    // Needs at least six enemies, and thereby also guarantees that the sample is not null when it
    // is used below.
    ASSERT_GT(nodes.size(), 5u) << "the formation is placed";
    Ogre::Vector3 cell(sample->position[0], sample->position[1], sample->position[2]);
    // The whole formation is hidden for the comparison, but the difference is measured only around
    // the sample's cell.
    EXPECT_GT(showsAt(nodes, cell, "enemies-formation"), 0.05) << "an enemy shows in its cell";

    // One of them on a dive toward the ship.
    sample->startDive(DIVE_SWEEP);
    // The dive moves the enemy during these ticks, so its position is read afresh before the
    // picture is measured.
    renderTicks(90);
    Ogre::Vector3 diver(sample->position[0], sample->position[1], sample->position[2]);
    EXPECT_GT(showsAt({sample->node}, diver, "enemies-dive"), 0.05) << "the diver shows on its way";
}

// A shield and its glow on the floor are drawn from the first tick of
// their fade-in, and not at all once faded out, when they would show
// nothing.
TEST(EnemyPicture, AShieldShowsFromItsFadeInAndIsNotDrawnOnceDown)
{
    REQUIRE_DISPLAY();
    if (!archivesBuilt())
        GTEST_SKIP() << "the game's archives are not built";
    startGameInWindow("enemies-shield");
    playLevelInWindow(2);
    renderTicks(260);
    CShieldedEnemy* enemy = nullptr;
    // Stops at the first shielded enemy. The kind is checked along with the category before the
    // cast, since the list holds other collideables too.
    for (CObjectNode* node = gActiveCollideables->head; node && !enemy; node = node->next)
        if (node->collideable()->category == CATEGORY_ENEMY && node->collideable()->kind == KIND_SHIELDED)
            enemy = static_cast<CShieldedEnemy*>(node->collideable());
    ASSERT_NE(enemy, nullptr) << "level 2 places shielded enemies";
    // Reads both entities at the moment of the call, and either one being visible counts as drawn.
    auto drawn = [enemy] { return enemy->shieldEntity->isVisible() || enemy->glowEntity->isVisible(); };
    // Runs until the shield is down and no fade is under way, which takes no ticks if that is
    // already so. The cap of 600 keeps a shield that never drops from hanging the test; the
    // assertion after it then fails.
    for (int tick = 0; tick < 600 && (enemy->shieldUp || enemy->fadingIn || enemy->fadingOut); ++tick)
        renderTicks(1);
    ASSERT_FALSE(enemy->shieldUp);
    EXPECT_FALSE(drawn()) << "the lowered shield is drawn";

    enemy->shieldTimer = 0; // it comes up in the next tick
    renderTicks(1);
    ASSERT_TRUE(enemy->fadingIn);
    // The enemy's own node is left out, so its body is in both pictures and only the shield and
    // glow are measured.
    const std::vector<Ogre::SceneNode*> parts = {enemy->shieldNode, enemy->glowNode};
    Ogre::Vector3 at(enemy->position[0], enemy->position[1], enemy->position[2]);
    // After a single tick the shield is still nearly transparent, so the threshold is 0.001 here,
    // against 0.05 once its alpha has reached 1.
    EXPECT_GT(showsAt(parts, at, "enemies-shield-rising"), 0.001) << "the shield shows as it fades in";
    renderTicks(25);
    ASSERT_FLOAT_EQ(enemy->shieldAlpha, 1);
    // The enemy may have moved during the 25 ticks, so the place to measure is taken again.
    at = Ogre::Vector3(enemy->position[0], enemy->position[1], enemy->position[2]);
    EXPECT_GT(showsAt(parts, at, "enemies-shield-up"), 0.05) << "the raised shield shows";
}

TEST(EnemyPicture, BossOne) { showBoss(1, 10); }
TEST(EnemyPicture, BossTwo) { showBoss(2, 20); }
TEST(EnemyPicture, BossThree) { showBoss(3, 30); }
TEST(EnemyPicture, BossFour) { showBoss(4, 40); }
// Level 41 only provides the field here: showBoss activates this boss itself, while levels 10, 20,
// 30 and 40 bring in theirs.
TEST(EnemyPicture, BossFive) { showBoss(5, 41); }
