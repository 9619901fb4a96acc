// The online client against servers on 127.0.0.1 whose answers each test
// sets, and which record exactly what the client sent.

#include "app/Application.h"
#include "app/LevelState.h"
#include "app/ReinforcementSequences.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/InstallationId.h"
#include "online/LevelGroupDownload.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/OnlineService.h"
#include "tests/support/TestPaths.h"

#include <fstream>
#include <map>

using namespace TestSupport;

namespace {

// Fourteen characters long; a suffix of another length, such as the fifteen tried further down,
// counts as no secret.
const std::string SUFFIX = "S3cr3t-Suff1x!";
const std::string TOKEN = "tok-123";
const std::string SESSION_COOKIE = "session=abc";

using Sequences = std::map<int, std::vector<int>>;

class OnlineClientTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // A folder named after the test keeps the certificates and identifier files of different
        // tests apart.
        dir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        gBaseDir = dir;
        servers = serveOnlineFixtures(dir, SUFFIX);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // servers without checking them.
        ASSERT_NE(servers, nullptr);
        ASSERT_TRUE(isInstallationId(gInstallationId));
        clearSequences();
    }

    static void clearSequences()
    {
        // The sequences are globals, and a group already held is not requested again, so leftovers
        // would hide requests.
        for (auto& entry : gReinforcementSequences)
            entry.reset();
    }

    std::string levelDataPath(int group) const
    {
        // The token is the last part of the path, so only a client that first fetched it reaches
        // the prepared answer.
        return "/gds/ld/4/" + std::to_string(group) + "/" + gInstallationId + "/" + TOKEN;
    }

    // The token request sets a session cookie; the level-data request of
    // `group` answers `status` and `body`.
    void serveLevelData(int group, const std::string& body, int status = 200)
    {
        // The attribute after the cookie is for the client alone; what it sends back is just the
        // name and value, which the tests compare.
        servers->answerText("/gds/announce", TOKEN, SESSION_COOKIE + "; Path=/");
        // The answer is given later, after this function has returned, so the handler keeps its
        // own copies of the status and body.
        servers->answer(levelDataPath(group), [=](const httplib::Request&, httplib::Response& r) {
            r.status = status;
            r.set_content(body, "text/plain");
        });
    }

    // Copies only the levels that are filled, so comparing with an expected map also catches a
    // level filled by mistake.
    static Sequences heldSequences()
    {
        Sequences held;
        for (int level = 0; level < REINFORCEMENT_LEVELS; level++)
            if (gReinforcementSequences[level])
                held[level] = *gReinforcementSequences[level];
        return held;
    }

    // Ends with a separator, since file names are appended to it directly.
    std::string dir;
    std::unique_ptr<FixtureServers> servers;
};

struct ReplyCase {
    const char* what;
    int group;
    std::string reply;
    bool fails;
    Sequences filled;  // the levels the reply fills (when it does not fail)
};

// A reply is a length, a field that is not read, and the payload, parted by bars. In the payload
// bars part the levels and commas the kinds. The length counts the payload's characters: 1,2,3|4,5
// has 9, and a length of 5 keeps just 1,2,3. Kinds run from 1 to 9. Group 1 covers levels 3 to 10,
// so of ten values the last two are dropped.
const ReplyCase REPLY_CASES[] = {
    {"two levels", 1, "9|0|1,2,3|4,5", false, {{3, {1, 2, 3}}, {4, {4, 5}}}},
    {"length cuts the payload", 1, "5|0|1,2,3|4,5", false, {{3, {1, 2, 3}}}},
    {"line break after the reply", 1, "9|x|1,2,3|4,5\r\n", false, {{3, {1, 2, 3}}, {4, {4, 5}}}},
    {"group 2 starts at 11", 2, "3|0|7,8", false, {{11, {7, 8}}}},
    {"levels past the group are dropped", 1,
     "19|0|1|1|1|1|1|1|1|1|2|2", false,
     {{3, {1}}, {4, {1}}, {5, {1}}, {6, {1}}, {7, {1}}, {8, {1}}, {9, {1}}, {10, {1}}}},
    {"refusal", 1, "-1", true, {}},
    {"refusal with a line break", 1, "-1\n", true, {}},
    {"empty", 1, "", true, {}},
    {"no separators", 1, "1,2,3", true, {}},
    {"one separator", 1, "5|1,2,3", true, {}},
    {"length not a number", 1, "x|0|1,2", true, {}},
    {"empty length", 1, "|0|1,2", true, {}},
    {"negative length", 1, "-3|0|1,2", true, {}},
    {"length beyond the payload", 1, "20|0|1,2,3|4,5", true, {}},
    {"zero length", 1, "0|0|1,2", true, {}},
    {"the last kind", 1, "3|0|9,1", false, {{3, {9, 1}}}},
    {"kind 0", 1, "5|0|1,0,3", true, {}},
    {"kind 10, past the last", 1, "4|0|1,10", true, {}},
    {"kind 12", 1, "4|0|1,12", true, {}},
    {"not a number", 1, "5|0|1,a,3", true, {}},
    {"empty value", 1, "4|0|1,,3", true, {}},
    {"empty last level", 1, "6|0|1,2,3|", true, {}},
    {"an error page", 1, "<html><body>Server error</body></html>", true, {}},
};

} // namespace

TEST_F(OnlineClientTest, LevelGroupRepliesAreCommittedOnlyWhenValid)
{
    for (const ReplyCase& c : REPLY_CASES) {
        clearSequences();
        int first = firstDownloadedLevel(c.group);
        // Entries the reply must leave alone unless it replaces them.
        gReinforcementSequences[2] = std::make_unique<std::vector<int>>(std::vector<int>{6});
        // Just the first level of the group is filled, so the group still counts as not
        // downloaded. A good reply replaces the 9, 9, and a bad one must leave it.
        gReinforcementSequences[first] = std::make_unique<std::vector<int>>(std::vector<int>{9, 9});
        serveLevelData(c.group, c.reply);

        // The return value is true on failure, the reverse of what a reader may expect.
        bool failed = fetchReinforcementSequences(c.group);

        EXPECT_EQ(failed, c.fails) << c.what;
        // Both earlier entries are expected to stay; the levels of a good reply are then laid over
        // them. A reply that is wrong only near its end, such as an empty last level, must
        // therefore not have stored its first levels.
        Sequences expected = {{2, {6}}, {first, {9, 9}}};
        if (!c.fails)
            for (const auto& [level, kinds] : c.filled)
                expected[level] = kinds;
        EXPECT_EQ(heldSequences(), expected) << c.what;
    }
}

TEST_F(OnlineClientTest, LevelGroupRequestsCarryTheTokenAndItsCookieOnly)
{
    serveLevelData(2, "3|0|1,1");
    EXPECT_FALSE(fetchReinforcementSequences(2));
    // The download deletes its client when it is done, and the session cookie goes with it.
    EXPECT_EQ(gHttpClient, nullptr);
    std::vector<RecordedRequest> seen = servers->requests();
    // One request for the token and one for the data, in that order, as the second needs what the
    // first returned.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/gds/announce");
    EXPECT_EQ(seen[0].cookie, "");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, levelDataPath(2));
    EXPECT_EQ(seen[1].body, "");
    EXPECT_EQ(seen[1].cookie, SESSION_COOKIE);

    // Later operations start new clients: the cookie stays behind.
    servers->clearRequests();
    // This time the token comes without a cookie, so any cookie seen below would have to be left
    // over from the first download.
    servers->answerText("/gds/announce", TOKEN);
    // No data is prepared for group 3, and the result does not matter: the token request, the data
    // request and the version check make the three expected below.
    fetchReinforcementSequences(3);
    checkForUpdate();
    seen = servers->requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const RecordedRequest& r : seen)
        EXPECT_EQ(r.cookie, "") << r.target;
}

TEST_F(OnlineClientTest, DownloadedGroupIsNotAskedForAgain)
{
    // Nine one-digit levels and eight bars make 17 characters and fill levels 21 to 29.
    serveLevelData(3, "17|0|1|2|3|4|5|6|7|1|2");
    EXPECT_FALSE(fetchReinforcementSequences(3));
    for (int level = 21; level <= 29; level++)
        ASSERT_TRUE(gReinforcementSequences[level]) << level;
    EXPECT_EQ(*gReinforcementSequences[29], std::vector<int>{2});

    servers->clearRequests();
    // Zeroed so that finding 3 afterwards proves that the call sets the group even when it asks
    // the server for nothing.
    gLevelGroup = 0;
    EXPECT_FALSE(fetchReinforcementSequences(3));
    EXPECT_EQ(gLevelGroup, 3);
    EXPECT_TRUE(servers->requests().empty());
}

TEST_F(OnlineClientTest, UnsafeTokensAreNotSent)
{
    // The token becomes part of a path, where a slash, a question mark or a hash would change
    // which address is asked, and a line break could start a header of its own. The last one is
    // merely too long.
    const std::string tokens[] = {"", "  \n", "a/b", "a?b", "a#b", "a b", "%2e%2e", "t\r\nX: y",
                                  std::string(129, 't')};
    for (const std::string& token : tokens) {
        servers->clearRequests();
        servers->answerText("/gds/announce", token);
        EXPECT_TRUE(fetchReinforcementSequences(1)) << token;
        // The second request would carry the token, so one request means that it was dropped
        // before use.
        EXPECT_EQ(servers->requests().size(), 1u) << "only the token request, for " << token;
    }
}

TEST_F(OnlineClientTest, FailedRepliesFailTheDownload)
{
    // An error status, a redirect (never followed) and a reply over the size
    // limit all fail, even with a body that would parse.
    serveLevelData(1, "9|0|1,2,3|4,5", 500);
    EXPECT_TRUE(fetchReinforcementSequences(1));

    servers->clearRequests();
    // The target of the redirect holds a valid reply, so a client that followed it would succeed
    // and fail the test.
    servers->answerText("/elsewhere", "9|0|1,2,3|4,5");
    servers->answer(levelDataPath(1), [this](const httplib::Request&, httplib::Response& r) {
        r.set_redirect(servers->secureBase() + "/elsewhere");
    });
    EXPECT_TRUE(fetchReinforcementSequences(1));
    // The token and the level data make two; following the redirect would add a third.
    EXPECT_EQ(servers->requests().size(), 2u) << "the redirect is not followed";

    // The middle field is not read, so it pads a valid reply to any size.
    auto replyOfSize = [](std::size_t size) {
        // The fixed parts take 6 characters: two before the padding and four after it. The length
        // stays 3, for the payload 1,2.
        return "3|" + std::string(size - 6, 'x') + "|1,2";
    };
    // One byte over the limit fails, and exactly the limit passes.
    serveLevelData(1, replyOfSize(HTTP_REPLY_LIMIT + 1));
    EXPECT_TRUE(fetchReinforcementSequences(1));
    serveLevelData(1, replyOfSize(HTTP_REPLY_LIMIT));
    EXPECT_FALSE(fetchReinforcementSequences(1));
    // Only the last reply was good, so anything beyond level 3 here would have come from a failed
    // one.
    EXPECT_EQ(heldSequences(), (Sequences{{3, {1, 2}}}));
}

TEST_F(OnlineClientTest, CertificateOfAnotherAuthorityIsRefused)
{
    // A second authority, with a server certificate of its own, that the client has not been told
    // to trust.
    ASSERT_TRUE(makeCertificates(dir + "other"));
    FixtureServers impostor(dir + "other");
    impostor.answerText("/gds/announce", TOKEN);
    impostor.answerText(levelDataPath(1), "3|0|1,1");

    // The address is the impostor's, but the authority file is still that of the usual servers.
    useOnlineSettings(impostor.secureBase(), servers->webBase(), dir + "certs/ca.pem", SUFFIX);
    EXPECT_TRUE(fetchReinforcementSequences(1));
    // The connection has to fail during the TLS handshake, before any request, and with it the
    // installation identifier, is sent.
    EXPECT_TRUE(impostor.requests().empty());

    // Trusting the impostor's own authority, the same server is accepted.
    useOnlineSettings(impostor.secureBase(), servers->webBase(), dir + "other/ca.pem", SUFFIX);
    EXPECT_FALSE(fetchReinforcementSequences(1));
}

TEST_F(OnlineClientTest, VersionCheckOffersOnlyAnotherVersionOnSuccess)
{
    struct VersionCase {
        std::string body;
        int status;
        bool offered;
    };
    // The body is compared as it stands: 1.0 with a line break differs from 1.0 and so counts as
    // another version. An empty body or an error status offers nothing.
    const VersionCase cases[] = {
        {"1.0", 200, false}, {"1.1", 200, true}, {"1.0\n", 200, true},
        {"", 200, false},    {"1.1", 500, false}, {"1.1", 404, false},
    };
    for (const VersionCase& c : cases) {
        servers->clearRequests();
        servers->answer("/comms/version/4", [c](const httplib::Request&, httplib::Response& r) {
            r.status = c.status;
            r.set_content(c.body, "text/plain");
        });
        EXPECT_EQ(checkForUpdate(), c.offered) << c.body << " " << c.status;
        ASSERT_EQ(servers->requests().size(), 1u);
        EXPECT_EQ(servers->requests()[0].method, "GET");
        EXPECT_EQ(servers->requests()[0].target, "/comms/version/4");
        // The version check leaves no client behind, unlike the challenge below.
        EXPECT_EQ(gHttpClient, nullptr);
    }
}

TEST_F(OnlineClientTest, ChallengeIsAnsweredOnlyAtItsLength)
{
    const std::string challenge = "0123456789abcdef0123456789abcdef";
    servers->answerText("/comms/announce", challenge);
    // The digest depends on both the challenge and SUFFIX, so changing either constant means
    // working it out anew.
    EXPECT_EQ(challengeAnswer(), "4606a8d3104f8865a0ba1556fad9ad25");
    ASSERT_NE(gHttpClient, nullptr) << "the client stays for the submission";
    // The client is handed over to the caller, because the submission has to go out in the same
    // session. Here nothing is submitted, so the test deletes it and clears the pointer for the
    // next call.
    delete gHttpClient;
    gHttpClient = nullptr;

    // With 31 or 33 characters instead of 32 the text comes back unchanged, without the secret
    // being mixed in.
    for (const std::string& other : {challenge.substr(1), challenge + "0"}) {
        servers->answerText("/comms/announce", other);
        EXPECT_EQ(challengeAnswer(), other);
        delete gHttpClient;
        gHttpClient = nullptr;
    }

    // Without a usable secret nothing is asked and nothing answered.
    for (const char* badSuffix : {"", "short", "fifteen-chars!!", "tab\there-14ch"}) {
        useOnlineSettings(servers->secureBase(), servers->webBase(), dir + "certs/ca.pem", badSuffix);
        servers->clearRequests();
        EXPECT_FALSE(hasChallengeSuffix());
        EXPECT_EQ(challengeAnswer(), "");
        // The refusal comes before any traffic: not even the challenge is fetched.
        EXPECT_TRUE(servers->requests().empty());
        // Deleting a null pointer does nothing, so this holds whether or not a client was made.
        delete gHttpClient;
        gHttpClient = nullptr;
    }
}

TEST_F(OnlineClientTest, BaseAddressesAreValidated)
{
    struct BaseCase {
        const char* base;
        bool secureOk;
        bool webOk;
    };
    // A base is a scheme, a host and perhaps a port from 1 to 65535, with nothing after it, not
    // even a slash, because the paths appended to it begin with one. The two columns differ only
    // for plain http, which the web server may use and the secure one may not.
    const BaseCase cases[] = {
        {"https://games.example.org", true, true},
        {"https://127.0.0.1:8443", true, true},
        {"http://127.0.0.1:8080", false, true},
        {"https://host/", false, false},
        {"https://host/path", false, false},
        {"https://user@host", false, false},
        {"https://host:0", false, false},
        {"https://host:65536", false, false},
        {"https://host:", false, false},
        {"https://host?x", false, false},
        {"https://", false, false},
        {"ftp://host", false, false},
        {"file:///etc/passwd", false, false},
        {"https://-host", false, false},
        {"", false, false},
    };
    for (const BaseCase& c : cases) {
        EXPECT_EQ(isValidBaseAddress(c.base, false), c.secureOk) << c.base;
        EXPECT_EQ(isValidBaseAddress(c.base, true), c.webOk) << c.base;
    }

    // A plain-HTTP secure base is refused, so nothing goes out in clear.
    LogCapture log;
    // The log is captured before the settings are made, since the message is written while they
    // are read.
    useOnlineSettings(servers->webBase(), servers->webBase(), dir + "certs/ca.pem", SUFFIX);
    // A refused base is left empty, so the download below fails without asking either server.
    EXPECT_EQ(gSecureBase, "");
    EXPECT_TRUE(log.contains("ZELQAR_SECURE_BASE is not a valid https base address"));
    EXPECT_TRUE(fetchReinforcementSequences(1));
    EXPECT_TRUE(servers->requests().empty());
}

// A game started without one of its servers runs without it, and its log
// says which setting was missing: nothing else tells the player why there
// are no downloads or no update offer.
TEST_F(OnlineClientTest, AnUnsetBaseIsSaidInTheLogAndItsServerIsNotAsked)
{
    // Each row names the setting taken away and the path prefix that the remaining server is asked
    // for.
    struct Case {
        const char* unset;
        const char* askedPath; // where the requests to the server still set go
    };
    const Case cases[] = {
        {"ZELQAR_SECURE_BASE", "/comms/version/"},
        {"ZELQAR_WEB_BASE", "/gds/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unset);
        // Sets both bases again, as the round before has removed one of them.
        useOnlineSettings(servers->secureBase(), servers->webBase(), dir + "certs/ca.pem", SUFFIX);
        ::unsetenv(c.unset);
        // Capturing starts only now, so the counts cover the loading with one base missing and not
        // the complete one before it.
        LogCapture log;
        loadOnlineSettings();
        EXPECT_EQ(log.count(std::string("Online: ") + c.unset + " is not set; its server is not used"), 1);
        // This wider text also matches the line counted above, so a total of 1 means that there is
        // no such line for the other base.
        EXPECT_EQ(log.count("is not set"), 1) << "the other base is set";

        servers->clearRequests();
        // Both operations are tried and their results ignored; the one whose server is unset must
        // send nothing.
        checkForUpdate();
        fetchReinforcementSequences(1);
        std::vector<RecordedRequest> requests = servers->requests();
        // Without this check the loop below would pass when no request was made at all.
        EXPECT_FALSE(requests.empty());
        // Searching backwards from position 0 can match only at the very start, so each target is
        // tested for its prefix.
        for (const RecordedRequest& request : requests)
            EXPECT_EQ(request.target.rfind(c.askedPath, 0), 0u) << request.target;
    }
    // The environment outlasts the test, so the variable removed last is set again.
    useOnlineSettings(servers->secureBase(), servers->webBase(), dir + "certs/ca.pem", SUFFIX);
}

TEST_F(OnlineClientTest, InstallationIdentifierIsKeptBesideTheProgram)
{
    std::string path = dir + "install.id";
    loadInstallationId(path);
    std::string first = gInstallationId;
    std::ifstream stored(path);
    std::string line;
    std::getline(stored, line);
    // What is in memory and what is on disk must agree, or the next run would use another
    // identifier.
    EXPECT_EQ(line, first);

    loadInstallationId(path);
    EXPECT_EQ(gInstallationId, first) << "the same identifier on the next run";

    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before it is loaded again.
    std::ofstream(path) << "not an identifier\n";
    loadInstallationId(path);
    EXPECT_TRUE(isInstallationId(gInstallationId));
    EXPECT_NE(gInstallationId, first);
    std::ifstream rewritten(path);
    std::getline(rewritten, line);
    // The replacement is written back too, so a damaged file costs the old identifier once and not
    // on every run.
    EXPECT_EQ(line, gInstallationId);
}
