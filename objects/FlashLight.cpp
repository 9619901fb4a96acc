#include "objects/FlashLight.h"

int gActiveLightCount = 0;

// The lights' and billboards' behaviour is not written yet.
void CTheLight::reset() {}
void CTheLight::update() {}
void CTheLight::deactivate() {}

void CTheBonus::reset() {}
void CTheBonus::update() {}
void CTheBonus::deactivate() {}
