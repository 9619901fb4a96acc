#pragma once
// Building a level from nothing, and taking the world apart again.

// The level to build from a stored level number: a number outside 1 to 50
// (a damaged record) gives level 1, so that no table is read out of range.
int playableLevel(int storedLevel);

// Builds the level of the active profile: corridor, ship, camera, light,
// reinforcement queue, formation placement and level intro. Leaves the
// world empty when the level group's enemy data could not be had.
void startLevel();

// The build once the level group's resources are loaded: pools, corridor,
// ship, camera, light, queue, formation placement and intro for gLevel.
void buildLoadedLevel();

// Resets every pooled object the level can need.
void resetPools();

// Takes every object out of play and destroys the corridor.
void deactivateAll();

// Writes score and lives into the HUD.
void updateHud();

// Empties the score and lives captions.
void clearHudCaptions();

// Turns a level without its enemy data into the connection-error notice,
// with no HUD numbers over it.
void enterConnectionErrorMenu();

// Fills the reinforcement queue for the level; -1 means gLevel.
void buildReinforcementQueue(int level);

// The level lacks the enemy sequence that its formation and reinforcements
// need (levels 3 and up that are not tenth levels).
bool levelDataMissing(int level);
