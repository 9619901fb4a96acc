#include "objects/Laser.h"

float gShotHalfWidth = 3.5f;
float gShotHalfLength = 11.5f;
float gBeamHalfWidth = 7.5f;
float gBeamLength = 800;
float gBeamHalfLength = 400;
Ogre::Vector3 gWideLeftDir(-0.2f, 0, -1), gWideRightDir(0.2f, 0, -1);
Ogre::Quaternion gWideLeftOrientation, gWideRightOrientation;
Ogre::Quaternion gShotOrientation;
Ogre::Vector3 gEnemyShotDir(0, 0, 1);
float gBeamAlpha = 0;
Ogre::TextureUnitState* gBeamUnit = nullptr;
Ogre::TextureUnitState* gHeroBeamUnit = nullptr;
Ogre::TextureUnitState* gEnemyBeamUnit = nullptr;
bool gLaserHitToggle = false;

CTheLaser::CTheLaser()
{
    category = CATEGORY_LASER;
}

void CTheLaser::reset() {}
void CTheLaser::update() {}
void CTheLaser::deactivate() {}
void CTheLaser::trigger() {}
void CTheLaser::initShared() {}
void CTheLaser::start(int, float, float, float, bool, const Ogre::Quaternion&, const Ogre::Vector3&,
                      CCollideableObject*, bool)
{
}
CTheLaser* startLaser(int, float, float, float, bool, const Ogre::Quaternion&, const Ogre::Vector3&,
                      CCollideableObject*, bool)
{
    return nullptr;
}
