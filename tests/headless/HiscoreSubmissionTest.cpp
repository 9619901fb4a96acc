// Hiscore submission and the web pages, against servers on 127.0.0.1 that
// record what the game sends, and a stand-in xdg-open on PATH that records
// what the game asks the browser to open.

#include "app/Application.h"
#include "app/PlayerNotices.h"
#include "online/Endpoints.h"
#include "online/HiscoreSubmission.h"
#include "online/HttpClient.h"
#include "resources/ProfileStore.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/OnlineService.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/TestPaths.h"

#include <cstring>

using namespace TestSupport;

namespace {

// Checks that a hiscore reaches the service only as a proper answer to its challenge, and that the
// player and the log are told the outcome. SetUp starts local servers, points the game's globals
// at them and makes a profile. A test then sets the servers' answers, calls submitHiscore() and
// reads back the recorded requests, the log lines and the notices. Answers must be set before the
// submission, which first gets the challenge and then posts the score with the cookie that came
// with it. The page tests read what a recording browser was asked to open.
const std::string SUFFIX = "S3cr3t-Suff1x!";
// Has the 32 characters the game insists on; the tests cut or lengthen it by one to have it
// refused.
const std::string CHALLENGE = "0123456789abcdef0123456789abcdef";
const std::string INSTALLATION = "0123456789abcdef0123456789abcdef";

// Gives each test its own directory, servers and profile. The game reads them through globals,
// which SetUp fills in anew for each test.
class HiscoreSubmissionTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Named after the running test, so that profiles and opened pages of one test are not
        // found by another.
        dir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        gBaseDir = dir;
        servers = serveOnlineFixtures(dir, SUFFIX);
        ASSERT_NE(servers, nullptr);
        gInstallationId = INSTALLATION;

        gProfilesPath = dir + "profiles.dat";
        gProfileStore = new CProfileStore;
        gProfileStore->open();
        // The space and the ampersand in the name would break a form body or a path if they were
        // sent as they are.
        ASSERT_TRUE(gProfileStore->create("Ann &Bo"));
        gProfileStore->current.score = 1200;
        gPlayerNotices.clear();
    }

    void TearDown() override
    {
        delete gProfileStore;
        // The global must not be left pointing at the deleted store.
        gProfileStore = nullptr;
    }

    // Each number is an index into the record's awards, and the indexes set here are what the
    // submission lists: {0, 3} is sent as 0,3. The record is changed directly, so its guard is
    // renewed afterwards.
    void earnAwards(std::initializer_list<int> awards)
    {
        for (int award : awards)
            gProfileStore->current.awards[award] = 1;
        gProfileStore->renewGuard();
    }

    void serveChallenge(const std::string& challenge)
    {
        // The cookie is handed out with the challenge. Only session=xyz should come back with the
        // POST, as Path is an attribute for the client and not part of the value.
        servers->answerText("/comms/announce", challenge, "session=xyz; Path=/");
        servers->answerText("/comms/ghs/4", "stored");
    }

    std::string dir;
    std::unique_ptr<FixtureServers> servers;
};

} // namespace

// The GET carries no cookie and the POST carries the one the GET was answered with, so both went
// through one client. That client is gone once the submission returns.
TEST_F(HiscoreSubmissionTest, SubmissionAnswersTheChallengeOnItsClient)
{
    earnAwards({0, 3});
    serveChallenge(CHALLENGE);
    EXPECT_TRUE(submitHiscore());
    EXPECT_EQ(gHttpClient, nullptr);

    std::vector<RecordedRequest> seen = servers->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/comms/announce");
    EXPECT_EQ(seen[0].cookie, "");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].target, "/comms/ghs/4");
    EXPECT_EQ(seen[1].cookie, "session=xyz");
    // MD5 of "1.0" + MD5(challenge + suffix) + "4" + identifier + "1200" + "0,3".
    EXPECT_EQ(seen[1].body, "v=1.0&game_id=4&sn=" + INSTALLATION +
                                "&name=Ann%20%26Bo&topscore=1200&awards=0,3"
                                "&new_hs=5e69d075428056c4ce048a04cdf4e380");
    // The suffix takes part only through the hash in new_hs; neither it nor the inner hash may be
    // readable in the body.
    EXPECT_EQ(seen[1].body.find(SUFFIX), std::string::npos);
    EXPECT_EQ(seen[1].body.find("4606a8d3104f8865a0ba1556fad9ad25"), std::string::npos)
        << "the answer itself is never sent";
}

// The awards field stays in the body with nothing after it, and the hash is made over the same
// empty list.
TEST_F(HiscoreSubmissionTest, NoAwardsLeavesTheListEmpty)
{
    serveChallenge(CHALLENGE);
    EXPECT_TRUE(submitHiscore());
    ASSERT_EQ(servers->requests().size(), 2u);
    std::string body = servers->requests()[1].body;
    EXPECT_NE(body.find("&topscore=1200&awards=&new_hs=1f9948caecd7521ffc5a63f467fcc5b6"),
              std::string::npos)
        << body;
}

TEST_F(HiscoreSubmissionTest, NothingIsSentWithoutAGoodChallengeOrSecret)
{
    // Lengths of 31, 33 and 0 characters: one too few, one too many and none at all.
    for (const std::string& challenge : {CHALLENGE.substr(1), CHALLENGE + "0", std::string()}) {
        servers->clearRequests();
        serveChallenge(challenge);
        EXPECT_FALSE(submitHiscore());
        // The one request is the GET for the challenge.
        EXPECT_EQ(servers->requests().size(), 1u) << "no POST after a challenge of "
                                                  << challenge.size() << " characters";
        EXPECT_EQ(gHttpClient, nullptr);
    }

    // A refused submission reports failure.
    servers->clearRequests();
    serveChallenge(CHALLENGE);
    // Must come after serveChallenge, which sets an accepting answer for the same path.
    servers->answer("/comms/ghs/4", [](const httplib::Request&, httplib::Response& r) {
        r.status = 403;
    });
    EXPECT_FALSE(submitHiscore());

    // Has 17 characters where 14 are needed. The game finds this out before it connects, so not
    // even the challenge is asked for.
    const std::string badSecret = "0123456789abcdefg";
    useOnlineSettings(servers->secureBase(), servers->webBase(), dir + "certs/ca.pem", badSecret);
    servers->clearRequests();
    LogCapture log;
    EXPECT_FALSE(submitHiscore());
    EXPECT_TRUE(servers->requests().empty());
    EXPECT_EQ(log.count("ZELQAR_CHALLENGE_SUFFIX is missing or not 14 printable characters"), 1);
    // The log may say that the setting is wrong but must not quote it.
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find(badSecret), std::string::npos);
}

// Letters, digits and - . _ ~ stay as they are, and other bytes become % and two hex digits. It
// goes byte by byte: an accented letter of two bytes in UTF-8 becomes %C3%A9. An encoded & or =
// cannot start a field of its own in the form.
TEST_F(HiscoreSubmissionTest, NamesAreCutToTheirFieldAndPercentEncoded)
{
    struct NameCase {
        std::string name;
        const char* encoded;
    };
    const NameCase cases[] = {
        {"Ann99", "Ann99"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"Ann Bo", "Ann%20Bo"},
        {"a&topscore=9", "a%26topscore%3D9"},
        {"../x/y?z#w%", "..%2Fx%2Fy%3Fz%23w%25"},
        {"\xc3\xa9\x7f", "%C3%A9%7F"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(percentEncode(c.name), c.encoded) << c.name;

    char field[PROFILE_NAME_LENGTH + 1];
    // Fills the whole field, so there is no NUL to stop at: the name must end at 20 characters by
    // its length alone.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(recordName(field), std::string(20, 'x')) << "a field without NUL";
    // The x characters behind the new NUL are still there and must not show up in the name.
    std::strcpy(field, "Bo");
    EXPECT_EQ(recordName(field), "Bo");
}

// The slash in the name is encoded, so it does not become another step of the path. Among the
// refused addresses, the base with a 0 added starts with the same text but names another port, so
// a plain comparison of beginnings would let it through.
TEST_F(HiscoreSubmissionTest, PagesOpenOnlyUnderTheWebServer)
{
    useRecordingBrowser(dir);
    std::string players = servers->webBase() + "/games/windows/shooters/zelqar/players/";

    // One at a time: each browser is a process of its own.
    openHiscorePage("Ann &Bo/2", 1200);
    std::string expected = players + "Ann%20%26Bo%2F2/1200\n";
    // The recorded pages add up over the test, so expected grows by one line with each page
    // opened.
    EXPECT_EQ(openedPages(dir, 1), expected);
    // Without a name the address stops at the list of players, and the score is left out too.
    openHiscorePage("", 0);
    expected += players + "\n";
    EXPECT_EQ(openedPages(dir, 2), expected);
    EXPECT_TRUE(openWebPage(gUpdatesPageUrl));
    expected += servers->webBase() + "/games/windows/updates/zelqar\n";
    EXPECT_EQ(openedPages(dir, 3), expected);

    // Anything else never reaches the browser.
    for (const std::string& url :
         {std::string("http://elsewhere.example/x"), servers->webBase() + "0/x",
          servers->webBase() + "/a b", std::string("file:///etc/passwd"), std::string()})
        EXPECT_FALSE(openWebPage(url)) << url;
}

// The page does not depend on the submission: it opens with the same name and score after a failed
// one.
TEST_F(HiscoreSubmissionTest, FailedChallengeStillOpensThePage)
{
    useRecordingBrowser(dir);
    serveChallenge("short");
    EXPECT_FALSE(submitHiscore());
    openHiscorePage("Ann &Bo", 1200);
    EXPECT_EQ(openedPages(dir, 1), servers->webBase() + "/games/windows/shooters/zelqar/players/Ann%20%26Bo/1200\n");
}

// Every submission says in the log what became of it: why it did not reach
// the table (no connection, no good challenge, the server's answer) or that
// it was taken. What the server wrote is shown short and printable.
TEST_F(HiscoreSubmissionTest, EachSubmissionSaysInTheLogWhatBecameOfIt)
{
    struct OutcomeCase {
        const char* what;
        bool reachable;
        int challengeStatus;
        std::string challenge;
        // A 0 stands for a POST that is not expected to happen, as no good challenge came before
        // it.
        int postStatus;
        std::string reply;
        std::string logged;
        std::string told; // the player's line; none when the table took it
    };
    const std::string of = "Online: the hiscore of Ann &Bo (1200) ";
    const std::string notTaken = "The hiscore of Ann &Bo (1200) was not taken: ";
    // What the server wrote is cut to 60 characters. In the odd reply the control character
    // becomes a question mark, 59 of the 70 x follow it, and the rest, line break included, gives
    // way to three dots.
    const OutcomeCase cases[] = {
        {"taken", true, 200, CHALLENGE, 200, "stored", of + "was taken: the server answered 200 \"stored\"", ""},
        {"refused", true, 200, CHALLENGE, 403, "refused", of + "was not taken: the server answered 403 \"refused\"",
         notTaken + "the hiscore server refused it"},
        {"not stored", true, 200, CHALLENGE, 500, "not stored",
         of + "was not taken: the server answered 500 \"not stored\"", notTaken + "the hiscore server answered 500"},
        {"an odd reply", true, 200, CHALLENGE, 502, "\x01" + std::string(70, 'x') + "\r\nmore",
         of + "was not taken: the server answered 502 \"?" + std::string(59, 'x') + "...\"",
         notTaken + "the hiscore server answered 502"},
        {"no session", true, 503, "no session", 0, "",
         of + "is not sent: no challenge of 32 characters came, the server answered 503 \"no session\"",
         notTaken + "the hiscore server gave no challenge"},
        {"a short challenge", true, 200, "short", 0, "",
         of + "is not sent: no challenge of 32 characters came, the server answered 200 \"short\"",
         notTaken + "the hiscore server gave no challenge"},
        {"no server", false, 0, "", 0, "",
         of + "is not sent: no challenge of 32 characters came, no answer: Failed to connect to 127.0.0.1 port 1",
         notTaken + "the hiscore server could not be reached"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        useOnlineSettings(c.reachable ? servers->secureBase() : "https://127.0.0.1:1", servers->webBase(),
                          dir + "certs/ca.pem", SUFFIX);
        auto answering = [](int status, const std::string& body) {
            // Captures copies, since the handler runs during the submission, long after the
            // arguments of this call are gone.
            return [=](const httplib::Request&, httplib::Response& r) {
                r.status = status;
                r.set_content(body, "text/plain");
            };
        };
        servers->answer("/comms/announce", answering(c.challengeStatus, c.challenge));
        servers->answer("/comms/ghs/4", answering(c.postStatus, c.reply));
        LogCapture log;
        EXPECT_EQ(submitHiscore(), c.postStatus == 200);
        // One line for each submission, whatever its outcome.
        ASSERT_EQ(log.count("Online: the hiscore of "), 1);
        EXPECT_EQ(log.count(c.logged), 1) << log.lines().back();
        // The notices are not cleared between the cases, so this also shows that a submission's
        // line takes the place of the one before it.
        EXPECT_EQ(gPlayerNotices.lines(), c.told.empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.told});
    }
}
