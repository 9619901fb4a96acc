/*
 * Holds two fixed tables: one ties each effect's file name to a function that makes its samples
 * and to a peak level, the other ties each music file to its song text. Nothing is synthesised
 * while the tables are built; a buffer comes into being only when a row's make is called. The peak
 * is a plain number beside the function and is not passed to it, so the makers work without
 * knowing their final loudness.
 */
#include "tools/sounds/EffectTable.h"

#include "tools/sounds/Energy.h"
#include "tools/sounds/Impacts.h"
#include "tools/sounds/Jingles.h"
#include "tools/sounds/Motion.h"
#include "tools/sounds/RobotVoices.h"

// The static table is built on the first call and lives until the program ends, so the reference
// and pointers to its rows stay valid. The const return keeps callers from adding rows, which
// could move the others.
const std::vector<CEffectRecipe>& effectRecipes()
{
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in make; a row therefore writes its settings in as constants. The first row runs explosion
    // with seed 11 for 0.8 s, or 17640 samples, with noise darkening from 5000 Hz and a thump
    // falling from 105 Hz. The second has another seed, so its noise differs as well as its tone.
    static const std::vector<CEffectRecipe> RECIPES = {
        {"ex1.oo", [] { return explosion(11, 0.8f, 5000.0f, 105.0f); }, 0.9f},
        {"ex2.oo", [] { return explosion(12, 0.8f, 4400.0f, 90.0f); }, 0.9f},
        {"b_ex.oo", [] { return bossExplosion(21); }, 0.95f},
        {"b_ex2.oo", [] { return heavyExplosion(31); }, 0.93f},
        {"fall1.oo", [] { return fallingWhine(41, 1400.0f, 260.0f, 7.0f); }, 0.55f},
        {"fall2.oo", [] { return fallingWhine(42, 1250.0f, 210.0f, 5.0f); }, 0.55f},
        {"concrete1.oo", [] { return concreteThud(91, 95.0f); }, 0.75f},
        {"concrete2.oo", [] { return concreteThud(92, 80.0f); }, 0.75f},
        {"flyby.oo", [] { return shortWhoosh(111); }, 0.6f},
        {"engine.oo", [] { return engineBurst(121); }, 0.7f},
        {"hero_laser1.oo", [] { return laserZap(0.15f, 2400.0f, 480.0f, 0.3, 6000.0f); }, 0.45f},
        {"hero_laser2.oo", [] { return laserZap(0.15f, 2200.0f, 420.0f, 0.22, 5500.0f); }, 0.45f},
        {"enemy_laser1.oo", [] { return laserZap(0.2f, 1100.0f, 180.0f, 0.5, 3000.0f); }, 0.5f},
        {"enemy_laser2.oo", [] { return laserZap(0.2f, 1000.0f, 150.0f, 0.4, 2600.0f); }, 0.5f},
        {"robot1.oo", [] { return robotChatter(1); }, 0.6f},
        {"robot2.oo", [] { return robotChatter(2); }, 0.6f},
        {"robot3.oo", [] { return robotChatter(3); }, 0.6f},
        {"robot4.oo", [] { return robotChatter(4); }, 0.6f},
        {"robot5.oo", [] { return robotChatter(5); }, 0.6f},
        {"robot6.oo", [] { return robotChatter(6); }, 0.6f},
        {"robot7.oo", [] { return robotChatter(7); }, 0.6f},
        {"laser_hit1.oo", [] { return sparkHit(241, 2400.0f); }, 0.5f},
        {"laser_hit2.oo", [] { return sparkHit(242, 2000.0f); }, 0.5f},
        {"robot_damage1.oo", [] { return robotYelp(1); }, 0.7f},
        {"robot_damage2.oo", [] { return robotYelp(2); }, 0.7f},
        {"a1.oo", [] { return awardFanfare(1); }, 0.8f},
        {"a2.oo", [] { return awardFanfare(2); }, 0.8f},
        {"powerup.oo", [] { return pickupChime(); }, 0.7f},
        {"extra_life.oo", [] { return extraLifeJingle(); }, 0.75f},
        {"power_laser.oo", [] { return powerBeam(321); }, 0.9f},
        {"shield_on.oo", [] { return shieldHum(331, true); }, 0.65f},
        {"shield_off.oo", [] { return shieldHum(341, false); }, 0.65f},
        {"shock1.oo", [] { return electricZap(351, 110.0f); }, 0.6f},
        {"shock2.oo", [] { return electricZap(352, 95.0f); }, 0.6f},
        {"missile.oo", [] { return missileLaunch(371); }, 0.7f},
        {"bonus.oo", [] { return bonusDing(); }, 0.7f},
        {"electric.oo", [] { return servoWhine(391); }, 0.5f},
        {"attaching.oo", [] { return mechanicalClunk(401); }, 0.8f},
        {"boss_engine_busted.oo", [] { return dyingEngine(411); }, 0.85f},
        {"boss_snd1.oo", [] { return metalGroan(1); }, 0.85f},
        {"boss_snd2.oo", [] { return metalGroan(2); }, 0.85f},
        {"huge_flyby.oo", [] { return hugeFlyby(441); }, 0.9f},
        {"area_completed.oo", [] { return victorySting(); }, 0.85f},
        {"heroenginepass.oo", [] { return jetPass(461); }, 0.85f},
        {"charge.oo", [] { return chargeUp(471); }, 0.7f},
        {"sword.oo", [] { return bladeSlash(481); }, 0.7f},
        {"hard_metal_hit.oo", [] { return metalClang(491); }, 0.9f},
        {"liftcamera.oo", [] { return cameraLift(501); }, 0.65f},
        {"vexo.oo", [] { return logoJingle(); }, 0.85f},
    };
    return RECIPES;
}

const std::vector<CMusicTrack>& musicTracks()
{
    // The output file comes first and the song text second; swapping them would still compile,
    // since both are plain strings.
    static const std::vector<CMusicTrack> TRACKS = {
        {"m3.oo", "m3.song"}, {"m2.oo", "m2.song"}, {"m1.oo", "m1.song"}, {"boss.oo", "boss.song"}};
    return TRACKS;
}
