// The local service on the wire: the bytes of every reply the game, a
// browser or a stray client gets, and the limits that hold against hostile
// clients, checked with raw requests from loopback addresses.

#include "RequestParser.h"
#include "SecureRoutes.h"
#include "ServiceLimits.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/OnlineService.h"
#include "tests/support/TestPaths.h"

#include <regex>

using namespace TestSupport;

namespace {

const std::string SUFFIX = "Local-Secret-1";
const std::string INSTALLATION = "0123456789abcdef0123456789abcdef";

int portOf(const std::string& base)
{
    return std::stoi(base.substr(base.rfind(':') + 1));
}

// Challenges, tokens and session ids are random: each shows as <hex>.
std::string masked(const std::string& reply)
{
    return std::regex_replace(reply, std::regex("[0-9a-f]{32}"), "<hex>");
}

std::string get(const std::string& target, const std::string& headers = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

std::string post(const std::string& target, const std::string& body, const std::string& headers = "")
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string textReply(const std::string& status, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// A new session's challenge or token, as masked.
const std::string ANNOUNCED = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 32\r\n"
                              "Content-Type: text/plain\r\n"
                              "Set-Cookie: zelqar_session=<hex>; Path=/; Secure; HttpOnly\r\n\r\n<hex>";

std::string htmlReply(const std::string& page)
{
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + page;
}

std::string emptyReply(const std::string& status)
{
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

std::string hiscoresPage(const std::string& gameOver, const std::string& rows)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zelqar hiscores</title></head><body>\n"
           "<h1>Zelqar hiscores</h1>\n" +
           gameOver + "<table>\n<tr><th>Rank</th><th>Player</th><th>Score</th><th>Awards</th></tr>\n" + rows +
           "</table>\n</body></html>\n";
}

const std::string UPDATES_PAGE =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zelqar updates</title></head><body>\n"
    "<h1>Zelqar updates</h1>\n<p>The current version is 1.0.</p>\n</body></html>\n";

const std::string PLAYERS = "/games/windows/shooters/zelqar/players/";
const std::string HOST = "Host: 127.0.0.1\r\n";

class ServiceRepliesTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        dir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
        web = portOf(service.webBase());
        secure = portOf(service.secureBase());
    }

    std::string onWeb(const std::string& request) { return exchangeRaw(web, request); }
    std::string onSecure(const std::string& request) { return exchangeRaw(secure, request, service.caFile()); }

    // An honest submission on a session of its own; the reply to its POST.
    std::string submit(const std::string& name, int score, const std::string& awards)
    {
        return submitDirectly(secure, service.caFile(), SUFFIX, INSTALLATION, name, score, awards);
    }

    std::string dir;
    LocalService service;
    int web = 0, secure = 0;
};

struct WireCase {
    bool secure;
    std::string request;
    std::string reply;
};

} // namespace

// What every route and every refusal answers, down to the byte, as the
// service has always answered it.
TEST_F(ServiceRepliesTest, EveryRouteAnswersItsBytes)
{
    const std::string noPage = textReply("404 Not Found", "no such page");
    const WireCase cases[] = {
        {false, get("/comms/version/4"), textReply("200 OK", "1.0")},
        {false, "GET /comms/version/4 HTTP/1.0\r\n\r\n", textReply("200 OK", "1.0")},
        {false, get("/comms/version/4?x=1"), textReply("200 OK", "1.0")},
        {false, get("/comms/version/%34"), textReply("200 OK", "1.0")},
        {false, get("/comms/version/4", "Connection: keep-alive\r\n") + get("/comms/version/4"),
         textReply("200 OK", "1.0")},
        {false, get("/games/windows/updates/zelqar"), htmlReply(UPDATES_PAGE)},
        {false, get(PLAYERS), htmlReply(hiscoresPage("", ""))},
        {false, get(PLAYERS + "Ann%20%3Cb%3E/12"),
         htmlReply(hiscoresPage("<p>Ann &lt;b&gt;'s game ended with 12 points.</p>\n", ""))},
        {false, get(PLAYERS + "Ann/12#top"), htmlReply(hiscoresPage("<p>Ann's game ended with 12 points.</p>\n", ""))},
        {false, get(PLAYERS + "%FF%FE%00Ann/12"),
         htmlReply(hiscoresPage("<p>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                "Ann's game ended with 12 points.</p>\n",
                                ""))},
        {false, get(PLAYERS + "Ann"), noPage},
        {false, get(PLAYERS + "Ann/012"), noPage},
        {false, get(PLAYERS + "Ann+Bo/12"), noPage},
        {false, get(PLAYERS + "a/b/12"), noPage},
        {false, get(PLAYERS + "../x/1"), noPage},
        {false, get("/games/windows/shooters/zelqar/players"), emptyReply("404 Not Found")},
        {false, get("/comms/version/4/"), emptyReply("404 Not Found")},
        // An escaped slash is part of its segment, never a separator.
        {false, get("/comms%2Fversion/4"), emptyReply("404 Not Found")},
        {false, get("/comms/version%2F4"), emptyReply("404 Not Found")},
        {true, get("/comms%2Fannounce"), emptyReply("404 Not Found")},
        {false, get("/comms/announce"), emptyReply("404 Not Found")},
        {false, "DELETE /comms/version/4 HTTP/1.1\r\n" + HOST + "\r\n", emptyReply("404 Not Found")},
        {false, "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", emptyReply("404 Not Found")},
        {false, "GET http://127.0.0.1/comms/version/4 HTTP/1.1\r\n" + HOST + "\r\n", emptyReply("404 Not Found")},
        {false, "POST /comms/version/4 HTTP/1.1\r\n" + HOST + "Content-Length: 3\r\n\r\nabc",
         emptyReply("404 Not Found")},
        {false, "POST /x HTTP/1.1\r\n" + HOST + "Content-Length: 3\r\nExpect: 100-continue\r\n\r\nabc",
         "HTTP/1.1 100 Continue\r\n\r\n" + emptyReply("404 Not Found")},
        {false, "HELLO\r\n\r\n", emptyReply("400 Bad Request")},
        {false, "POST /x HTTP/1.1\r\n" + HOST + "Transfer-Encoding: xyz\r\n\r\nabc", emptyReply("400 Bad Request")},
        {true, "POST /comms/ghs/4 HTTP/1.1\r\n" + HOST +
                   "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         emptyReply("400 Bad Request")},
        {false, "get /comms/version/4 HTTP/1.1\r\n" + HOST + "\r\n", emptyReply("400 Bad Request")},
        {false, "GET / HTTP/9.9\r\n" + HOST + "\r\n", emptyReply("400 Bad Request")},
        {false, "GET /comms/version/4 HTTP/1.1\nHost: x\n\n", emptyReply("400 Bad Request")},
        {false, "GET /comms/version/4 HTTP/1.2\r\n" + HOST + "\r\n", emptyReply("400 Bad Request")},
        {false, "FETCH /comms/version/4 HTTP/1.1\r\n" + HOST + "\r\n", emptyReply("400 Bad Request")},
        {false, "GET\t/comms/version/4 HTTP/1.1\r\n" + HOST + "\r\n", emptyReply("400 Bad Request")},
        // A folded line has no colon of its own, whatever the line before.
        {false, get("/comms/version/4", "X-Folded: a\r\n b\r\n"), emptyReply("400 Bad Request")},
        {false, get("/comms/version/4", "X-Folded:\r\n\tb\r\n"), emptyReply("400 Bad Request")},
        {true, get("/comms/announce", "X-Folded: a\r\n\tb\r\n"), emptyReply("400 Bad Request")},
        // HTTP/1.1 names one host; HTTP/1.0 may name none, never two.
        {false, "GET /comms/version/4 HTTP/1.1\r\n\r\n", emptyReply("400 Bad Request")},
        {true, "GET /comms/announce HTTP/1.1\r\n\r\n", emptyReply("400 Bad Request")},
        {false, get("/comms/version/4", HOST), emptyReply("400 Bad Request")},
        {false, "GET /comms/version/4 HTTP/1.0\r\n" + HOST + HOST + "\r\n", emptyReply("400 Bad Request")},
        {false, get("/" + std::string(9000, 'a')), emptyReply("414 URI Too Long")},
        {true, get("/comms/announce"), ANNOUNCED},
        {true, get("/comms/announce", "Cookie: zelqar_session=0123\r\n"), ANNOUNCED},
        {true, get("/gds/announce"), ANNOUNCED},
        {true, get("/gds/ld/4/1/" + INSTALLATION + "/abc"), textReply("403 Forbidden", "-1")},
        {true, get("/gds/ld/4/1/" + INSTALLATION + "/abc?x=1"), textReply("403 Forbidden", "-1")},
        {true, get("/gds/ld/4/6/" + INSTALLATION + "/abc"), emptyReply("404 Not Found")},
        {true, get("/gds/ld/4/2/" + INSTALLATION + "/a%20b"), emptyReply("404 Not Found")},
        {true, get("/gds/ld/4/2/" + INSTALLATION + "/"), emptyReply("404 Not Found")},
        {true, get("/comms/ghs/4"), emptyReply("404 Not Found")},
        {true, get("/comms/version/4"), emptyReply("404 Not Found")},
        {true, post("/comms/ghs/4", "abc"), textReply("400 Bad Request", "malformed")},
        {true, post("/comms/ghs/4?x=1", "abc"), textReply("400 Bad Request", "malformed")},
        {true, "POST /comms/ghs/4 HTTP/1.1\r\n" + HOST + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         textReply("400 Bad Request", "malformed")},
        {true, "POST /comms/ghs/4 HTTP/1.1\r\n" + HOST + "Content-Length: 3\r\nExpect: 100-continue\r\n\r\nabc",
         "HTTP/1.1 100 Continue\r\n\r\n" + textReply("400 Bad Request", "malformed")},
        {true,
         post("/comms/ghs/4", "v=1.0&game_id=4&sn=" + INSTALLATION + "&name=Ann&topscore=12&awards=&new_hs=" +
                                  INSTALLATION),
         textReply("403 Forbidden", "refused")},
        {true, post("/comms/ghs/4", std::string(5000, 'a')), emptyReply("413 Payload Too Large")},
    };
    for (const WireCase& c : cases) {
        std::string reply = c.secure ? onSecure(c.request) : onWeb(c.request);
        EXPECT_EQ(masked(reply), c.reply) << c.request.substr(0, 200);
    }
}

// The game's own exchanges: a stored hiscore, a second game of the same
// installation with the same name, score and awards on a challenge and
// session of its own (stored too, a row of its own), the player's page
// marking them, and a level group for a token.
TEST_F(ServiceRepliesTest, AStoredHiscoreAndALevelGroupAnswerTheirBytes)
{
    EXPECT_EQ(submit("Ann%20%26Bo", 1200, "0,3"), textReply("200 OK", "stored"));
    EXPECT_EQ(submit("Ann%20%26Bo", 1200, "0,3"), textReply("200 OK", "stored"));
    EXPECT_EQ(onWeb(get(PLAYERS + "Ann%20%26Bo/1200")),
              htmlReply(hiscoresPage("<p>Ann &amp;Bo's game ended with 1200 points.</p>\n",
                                     "<tr class=\"you\"><td>1</td><td>Ann &amp;Bo</td><td>1200</td>"
                                     "<td>0,3</td></tr>\n"
                                     "<tr class=\"you\"><td>2</td><td>Ann &amp;Bo</td><td>1200</td>"
                                     "<td>0,3</td></tr>\n")));

    std::string announce = onSecure(get("/gds/announce"));
    std::smatch cookie;
    ASSERT_TRUE(std::regex_search(announce, cookie, std::regex("zelqar_session=[0-9a-f]{32}"))) << announce;
    std::string token = announce.substr(announce.size() - 32);
    std::string group = onSecure(get("/gds/ld/4/5/" + INSTALLATION + "/" + token, "Cookie: " + cookie.str() + "\r\n"));
    EXPECT_EQ(group.substr(0, group.find("\r\n\r\n") + 4),
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                  std::to_string(group.size() - group.find("\r\n\r\n") - 4) +
                  "\r\nContent-Type: text/plain\r\n\r\n");
    EXPECT_EQ(group.substr(group.find("\r\n\r\n") + 4, 12), "877|5|1,1,1,") << group;
}

// A request past a limit is refused as soon as the limit shows, without
// the service waiting for (or reading) the rest of what it announces; the
// web server takes no body beyond a small one.
TEST_F(ServiceRepliesTest, RequestsPastALimitAreRefusedUnread)
{
    std::string manyFields;
    for (int i = 0; i < 100; i++)
        manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
    const std::string endless = HOST + "Content-Length: 100000000000\r\n";
    const std::string chunked = HOST + "Transfer-Encoding: chunked\r\n\r\n2000\r\n" + std::string(8192, 'a') + "\r\n";
    const std::string tooLarge = emptyReply("413 Payload Too Large");
    const std::string tooManyFields = emptyReply("431 Request Header Fields Too Large");
    // The request line and the fields have 8 KiB together, the blank line
    // after them included.
    auto headerOf = [](std::size_t bytes) {
        std::string padded = get("/comms/version/4", "X-Pad: \r\n");
        return get("/comms/version/4", "X-Pad: " + std::string(bytes - padded.size(), 'a') + "\r\n");
    };
    const std::string longLine = "/comms/version/4?" + std::string(4170, 'a');
    const WireCase cases[] = {
        {false, "POST /comms/version/4 HTTP/1.1\r\n" + endless + "\r\n", tooLarge},
        {false, "POST /comms/version/4 HTTP/1.1\r\n" + HOST + "Content-Length: 1025\r\n\r\n", tooLarge},
        {false, "POST /comms/version/4 HTTP/1.1\r\n" + chunked, tooLarge},
        {false, get("/comms/version/4", manyFields), tooManyFields},
        {false, get("/comms/version/4", "X-Long: " + std::string(9000, 'a') + "\r\n"), tooManyFields},
        {false, get("/comms/version/4", "Cookie: " + std::string(100000, 'a') + "\r\n"), tooManyFields},
        {true, "POST /comms/ghs/4 HTTP/1.1\r\n" + endless + "\r\n", tooLarge},
        {true, "POST /comms/ghs/4 HTTP/1.1\r\n" + chunked, tooLarge},
        {true, get("/comms/announce", manyFields), tooManyFields},
        {false, headerOf(8192), textReply("200 OK", "1.0")},
        {false, headerOf(8193), tooManyFields},
        {false, get("/comms/version/4?" + std::string(3950, 'a'), "X-Long: " + std::string(8000, 'a') + "\r\n"),
         tooManyFields},
        {false, get(longLine, "X-Long: " + std::string(5000, 'a') + "\r\n"), tooManyFields},
        {true, get(longLine, "X-Long: " + std::string(5000, 'a') + "\r\n"), tooManyFields},
        {false, get(longLine + std::string(4100, 'a')), emptyReply("414 URI Too Long")},
    };
    // Well within the time a request may take, after which any client is cut.
    const int waited = 3000;
    for (const WireCase& c : cases) {
        std::string reply = c.secure ? exchangeRaw(secure, c.request, service.caFile(), "127.0.0.1", waited)
                                     : exchangeRaw(web, c.request, "", "127.0.0.1", waited);
        EXPECT_EQ(reply, c.reply) << c.request.substr(0, 80);
    }
    EXPECT_EQ(onWeb(get("/comms/version/4")), textReply("200 OK", "1.0"));
}

// A full session table may give up a session between its opening and the
// challenge it was opened for: the client is then told so by an error, not
// handed an empty challenge.
TEST(ServiceSessions, AChallengeOfAGivenUpSessionIsAnError)
{
    const int capacity = 10;
    CSessions sessions(capacity);
    bool created = false;
    std::string first = sessions.open("", "127.0.0.9", created);
    // The address's oldest goes first.
    for (int i = 0; i < capacity; i++)
        sessions.open("", "127.0.0.9", created);

    CReply reply = announceReply(sessions.newChallenge(first), "");
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(replyBytes(reply, false).substr(0, 32), "HTTP/1.1 503 Service Unavailable");

    std::string kept = sessions.open("", "127.0.0.9", created);
    EXPECT_EQ(announceReply(sessions.newChallenge(kept), "").status, 200);
    EXPECT_EQ(announceReply(sessions.newChallenge(kept), "").body.size(), 32u);
}

// A client may send its header in any pieces, and the parser takes some
// of its bytes at once and leaves others for the next: a folded line is
// found however the bytes come, and a whole header is taken. Each request
// comes in one piece up to each of its bytes, then a byte at a time.
TEST(ServiceRequestParser, AFoldedLineIsFoundHoweverItsBytesCome)
{
    struct Case {
        std::string request;
        bool folded;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nX-A: a\r\n b\r\nHost: x\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-A: a\r\n\tb\r\nX-B: c\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-A: a\r\nX-B: c\r\n\r\n", false},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n\r\n b", false},
    };
    for (const Case& c : cases)
        for (std::size_t first = 1; first <= c.request.size(); first++) {
            CRequestParser parser(MAX_HEADER_BYTES, MAX_HEADER_FIELDS, 1024);
            std::string pending;
            boost::beast::error_code ec;
            for (std::size_t sent = 0; sent < c.request.size() && !ec && !parser.is_done();) {
                std::size_t piece = sent == 0 ? first : 1;
                pending += c.request.substr(sent, piece);
                sent += piece;
                // The header and the body are taken a call each.
                for (std::size_t used = 1; used > 0 && !ec && !parser.is_done();) {
                    used = parser.feed(pending, ec);
                    pending.erase(0, used);
                }
                if (ec == boost::beast::http::error::need_more)
                    ec = {};
            }
            EXPECT_EQ(ec == boost::beast::http::error::bad_field, c.folded) << c.request << " from " << first;
            EXPECT_EQ(parser.is_done(), !c.folded) << c.request << " from " << first;
        }
}
