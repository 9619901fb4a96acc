// The game's online client against the real local service on 127.0.0.1,
// and the service's own promises: it checks every submission, keeps what
// it accepted across a restart and stops cleanly.

#include "app/Application.h"
#include "app/ReinforcementSequences.h"
#include "online/Endpoints.h"
#include "online/HiscoreSubmission.h"
#include "online/HttpClient.h"
#include "online/LevelGroupDownload.h"
#include "resources/Md5.h"
#include "resources/ProfileStore.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/OnlineService.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <sstream>

using namespace TestSupport;

namespace {

const std::string SUFFIX = "Local-Secret-1";

class OnlineServiceTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        dir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
        gBaseDir = dir;
        useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
        for (auto& entry : gReinforcementSequences)
            entry.reset();
    }

    void TearDown() override
    {
        delete gProfileStore;
        gProfileStore = nullptr;
    }

    void playAs(const std::string& name, int score)
    {
        delete gProfileStore;
        gProfilesPath = dir + "profiles.dat";
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        ASSERT_TRUE(gProfileStore->create(name));
        gProfileStore->current.score = score;
        gProfileStore->current.awards[2] = 1;
        gProfileStore->renewGuard();
    }

    std::string hiscorePage()
    {
        CHttpClient client;
        return client.get(gHiscorePageUrl);
    }

    int logLines(const std::string& text)
    {
        std::istringstream log(service.logText());
        int count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

    std::string dir;
    LocalService service;
};

} // namespace

TEST_F(OnlineServiceTest, EveryLevelGroupDownloadsPlayableSequences)
{
    EXPECT_FALSE(checkForUpdate()) << "the service runs the game's own version";
    for (int group = 1; group <= 5; group++)
        ASSERT_FALSE(fetchReinforcementSequences(group)) << "group " << group;

    for (int level = 0; level < REINFORCEMENT_LEVELS; level++) {
        const auto& kinds = gReinforcementSequences[level];
        if (level < 3 || level > 50) {
            EXPECT_FALSE(kinds) << "level " << level;
            continue;
        }
        ASSERT_TRUE(kinds) << "level " << level;
        // Enough for every reinforcement a level queues.
        EXPECT_GE(kinds->size(), 29u) << "level " << level;
        // Only kinds that the level's group brings into play.
        static const int HIGHEST_KIND[] = {0, 4, 6, 7, 8, 9};
        EXPECT_GE(*std::min_element(kinds->begin(), kinds->end()), 1);
        EXPECT_LE(*std::max_element(kinds->begin(), kinds->end()), HIGHEST_KIND[(level - 1) / 10 + 1])
            << "level " << level;
    }

    // Downloaded groups are not asked for again.
    int asked = logLines("GET /gds/ld/4/");
    EXPECT_EQ(asked, 5);
    EXPECT_FALSE(fetchReinforcementSequences(2));
    EXPECT_EQ(logLines("GET /gds/ld/4/"), asked);
    EXPECT_EQ(logLines(gInstallationId + "/<token> 200"), asked) << "tokens are not logged";
}

TEST_F(OnlineServiceTest, LevelDataNeedsTheTokenOfTheSameSession)
{
    CHttpClient owner, stranger;
    std::string token = owner.get(gGdsTokenUrl);
    ASSERT_TRUE(isUrlSafeToken(token));
    std::string url = gLevelDataUrl + "1/" + gInstallationId + "/" + token;
    EXPECT_EQ(stranger.get(url), "") << "no cookie, no data";
    EXPECT_NE(owner.get(url), "");
    EXPECT_EQ(owner.get(url), "") << "a token serves one request";
}

TEST_F(OnlineServiceTest, OnlyCheckedSubmissionsAreStoredAndTheyOutliveARestart)
{
    playAs("Ann <&> Bo", 4321);
    ASSERT_TRUE(submitHiscore());
    std::string page = hiscorePage();
    EXPECT_NE(page.find("<td>Ann &lt;&amp;&gt; Bo</td><td>4321</td><td>2</td>"), std::string::npos)
        << page;

    // A digest that does not match the challenge's answer is refused, and
    // so is a second use of a challenge or a submission without the
    // challenge's cookie. (The clients go before the restart: a connection
    // they keep open would hold up the service's stop.)
    auto client = std::make_unique<CHttpClient>();
    std::string challenge = client->get(gChallengeUrl);
    ASSERT_EQ(challenge.size(), 32u);
    std::string wrongAnswer = std::string(32, '0');
    std::string forged = hiscoreBody("Mallory", 999999, "", wrongAnswer);
    EXPECT_FALSE(client->post(gHiscoreSubmitUrl, forged));

    std::string answer = CMd5().md5Hex(challenge + SUFFIX);
    std::string honest = hiscoreBody("Eve", 5000, "", answer);
    EXPECT_FALSE(client->post(gHiscoreSubmitUrl, honest)) << "that challenge is used up";
    challenge = client->get(gChallengeUrl);
    honest = hiscoreBody("Eve", 5000, "", CMd5().md5Hex(challenge + SUFFIX));
    EXPECT_FALSE(CHttpClient().post(gHiscoreSubmitUrl, honest)) << "another client's challenge";
    client.reset();

    EXPECT_TRUE(service.stop()) << "SIGTERM ends the service with status 0";
    ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    page = hiscorePage();
    EXPECT_NE(page.find("<td>Ann &lt;&amp;&gt; Bo</td><td>4321</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("Mallory"), std::string::npos);
    EXPECT_EQ(page.find("Eve"), std::string::npos);

    // The player's own page marks the entry.
    CHttpClient web;
    std::string own = web.get(hiscorePageAddress("Ann <&> Bo", 4321));
    EXPECT_NE(own.find("<tr class=\"you\"><td>1</td><td>Ann &lt;&amp;&gt; Bo</td>"), std::string::npos)
        << own;
    EXPECT_EQ(logLines("POST /comms/ghs/4 200"), 1);
    EXPECT_EQ(logLines("POST /comms/ghs/4 403"), 3);
}
