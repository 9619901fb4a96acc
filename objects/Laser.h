#pragma once
// Laser shots and beam halves of both sides.

#include "objects/ObjectBase.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
class Entity;
class TextureUnitState;
} // namespace Ogre

class CTheEnemyBase;
class CTheBossBase;

// Box and beam measures, published by the first reset.
extern float gShotHalfWidth;
extern float gShotHalfLength;
extern float gBeamHalfWidth;
extern float gBeamLength;
extern float gBeamHalfLength;

extern Ogre::Vector3 gWideLeftDir, gWideRightDir;
extern Ogre::Quaternion gWideLeftOrientation, gWideRightOrientation;
extern Ogre::Quaternion gShotOrientation;
extern Ogre::Vector3 gEnemyShotDir; // straight toward the near edge

// One alpha for the beam that fades now, applied to the unit of the beam
// started last.
extern float gBeamAlpha;
extern Ogre::TextureUnitState* gBeamUnit;
extern Ogre::TextureUnitState* gHeroBeamUnit;
extern Ogre::TextureUnitState* gEnemyBeamUnit;

// Picks the hit sound; the shield barrier reads it too.
extern bool gLaserHitToggle;

class CTheLaser : public CCollideableObject {
public:
    CTheLaser();

    void reset() override;
    void update() override;
    void deactivate() override;
    // Turned back by a deflector: flies along `redirect` as an enemy shot.
    void trigger() override;

    // The orientations and the beam units; called once by world set-up.
    static void initShared();

    // Puts the shot (a beam half its owner carries along) at x, y, z.
    void moveTo(float x, float y, float z);
    // Destroys the shot: sparks thrown toward the near edge (variant 0) or
    // the far edge (1), and the hit sound.
    void burst(int sparkVariant);

    // Starts a shot of a LaserKind at (x, y, z). orientation and direction
    // matter only for the aimed kinds, owner and ownerIsBoss only for an
    // enemy beam (the enemy or boss whose beam this half is). The caller
    // moves the laser into play afterwards.
    void start(int laserKind, float x, float y, float z, bool firstOfPair,
               const Ogre::Quaternion& orientation = Ogre::Quaternion::ZERO,
               const Ogre::Vector3& direction = Ogre::Vector3::ZERO,
               CCollideableObject* owner = nullptr, bool ownerIsBoss = false);

    float scale = 1;
    float beamScaleZ = 1;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    bool firstOfPair = false;
    bool isBeam = false;
    bool isWide = false;
    float beamTimer = 0;
    bool ownerIsBoss = false;
    CTheEnemyBase* ownerEnemy = nullptr;
    CTheBossBase* ownerBoss = nullptr;

private:
    bool handleContact();
    void flyAsHeroShot();
    void flyAsEnemyShot();
    void fadeHeroBeam();
    void fadeEnemyBeam();
    void releaseHeroBeam();
    void releaseOwnersBeam();
};

// Takes a laser from its pool, starts it and makes it active; null when
// all are flying (nothing is fired then).
CTheLaser* startLaser(int laserKind, float x, float y, float z, bool firstOfPair,
                      const Ogre::Quaternion& orientation = Ogre::Quaternion::ZERO,
                      const Ogre::Vector3& direction = Ogre::Vector3::ZERO,
                      CCollideableObject* owner = nullptr, bool ownerIsBoss = false);

// The beams' fade and the hit sound's toggle as at a fresh start; the
// measured shapes stay, since the world measured them.
void resetLaserState();
