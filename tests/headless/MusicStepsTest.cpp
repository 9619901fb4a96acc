#include "app/Activity.h"
#include "app/GameTime.h"
#include "app/LevelState.h"
#include "app/StateFlags.h"
#include "audio/SoundTables.h"
#include "tests/support/GameWorld.h"

using namespace TestSupport;

namespace {

class MusicSteps : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        resetWorld();
        gPaused = false;
        gSpeedFactor = 1;
        gMusicVolume = 90;
        gLevel = 3;
    }
};

} // namespace

// Without a sound card the tracks are silent, but every fade keeps its time.
TEST_F(MusicSteps, FadesTakeTheirTimeFromTheMusicVolume)
{
    struct Case {
        int type;
        int track;
        int updates;   // the fade's ticks and the frame that ends it
        int trackAfter;
    } cases[] = {
        {ACT_MUSIC_STOP, 1, 46, -1},   // 90 down by 2 a tick
        {ACT_MUSIC_PAUSE, 1, 91, 1},   // down by 1 a tick
        {ACT_MUSIC_NEXT, 1, 46, 2},    // then the next level track
        {ACT_MUSIC_RESUME, 1, 91, 1},  // up by 1 a tick
        {ACT_MUSIC_RESUME, -1, 1, -1}, // nothing to resume
    };
    for (const Case& c : cases) {
        gCurrentTrack = c.track;
        CActivity* fade = startActivity(c.type, -1, 0);
        EXPECT_EQ(updatesUntilFinished(fade), c.updates) << "type " << c.type;
        EXPECT_EQ(gCurrentTrack, c.trackAfter) << "type " << c.type;
    }
}
