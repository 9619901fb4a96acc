#pragma once
// The two abstract bases of every object of play, and the codes they carry.

#include "objects/EnemyKind.h"

#include <OgreVector.h>

#include <cstdint>

enum CollisionCategory {
    CATEGORY_HERO = 1,
    CATEGORY_ENEMY = 2, // enemies and bosses
    CATEGORY_LASER = 3,
    CATEGORY_POWERUP = 4,
    CATEGORY_MISSILE = 5,
    CATEGORY_SHIELD = 6,
};

enum EnemyState {
    STATE_IN_FORMATION = 0,
    STATE_FLYING_IN = 1,
    STATE_DIVING = 11,
    STATE_AWAY = 12, // a boss off the field
    STATE_DYING = 13,
};

// The kind of bosses 1 to 4; such objects collide at any height.
constexpr int KIND_BOSS = 666;
// Boss 5 collides only near the play plane, as enemies do.
constexpr int KIND_BOSS_5 = 5;

enum PowerupKind {
    POWERUP_LASER = 0,
    POWERUP_WIDE_LASER = 1,
    POWERUP_POINTS = 2,
    POWERUP_RAPID_FIRE = 3,
    POWERUP_FIRST_AID = 4,
    POWERUP_POWER_LASER = 5,
    POWERUP_SHIELD = 6,
    POWERUP_EXTRA_LIFE = 7,
};

// Each kind's material and side (whom it harms) are given in `styleOf`
// (objects/Laser.cpp).
enum LaserKind : int {
    LASER_WIDE = -2,
    LASER_POWER_BEAM = -1,
    LASER_PLAIN = 0,
    LASER_RED = 1,
    LASER_BLUE = 2,
    LASER_YELLOW = 3,
    LASER_AIMED_GREEN = 4,
    LASER_ENEMY_BEAM = 5,
    LASER_ORANGE = 6,
    LASER_AIMED_RED = 7,
};

// Whose shot a laser is, kept in its `kind`; a shot turned back by a
// deflector changes side.
enum ShotSide {
    SHOT_OF_HERO = 0,
    SHOT_OF_ENEMY = 1,
};

// Copies a point into an object's x, y, z fields (objects keep their
// position beside their scene node's).
inline void storePoint(float (&to)[3], const Ogre::Vector3& at)
{
    to[0] = at.x;
    to[1] = at.y;
    to[2] = at.z;
}

extern std::int32_t gNextCollideableId;
extern std::int32_t gNextNonCollideableId;

// Base of everything that takes part in collision tests. Objects live in
// fixed pools for the whole run, so the destructor is not virtual.
class CCollideableObject {
public:
    CCollideableObject();

    virtual void reset() = 0;      // prepare the pooled object for a new level
    virtual void update() = 0;     // one tick while active
    virtual void deactivate() = 0; // leave the scene before going home
    virtual void trigger() {}      // the class's reaction after a caller changed it
    virtual void tag() {}

    std::int32_t id;
    std::int32_t category = 0;
    std::int32_t kind = 0;
    float size[3] = {};
    float halfSize[3] = {};
    bool dead = false;
    bool hit = false;
    float position[3] = {};
    std::int32_t state = 0;
    float impulse = 0;
    bool launching = false;
    std::int32_t hitByCategory = 0;
    CCollideableObject* hitBy = nullptr;
    float (*redirect)[3] = nullptr;
    std::int32_t damage = 1;

protected:
    ~CCollideableObject() = default;
};

// The energy a shot or missile takes from whatever it strikes: ten times
// its damage.
inline std::int32_t contactDamage(const CCollideableObject& striker) { return 10 * striker.damage; }

// Base of everything that only shows or schedules.
class CNonCollideableObject {
public:
    CNonCollideableObject();

    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void deactivate() = 0;

    std::int32_t id;
    std::int32_t kind = 0;
    bool finished = false;

protected:
    ~CNonCollideableObject() = default;
};
