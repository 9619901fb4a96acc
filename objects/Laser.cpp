#include "objects/Laser.h"

CTheLaser::CTheLaser()
{
    category = CATEGORY_LASER;
}

// Flight and hits are not written yet.
void CTheLaser::reset() {}
void CTheLaser::update() {}
void CTheLaser::deactivate() {}
