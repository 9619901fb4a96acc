// The game's online client against the real local service on 127.0.0.1,
// and the service's own promises: it checks every submission, keeps what
// it accepted across a restart, stops cleanly, holds against clients that
// try to wear it out (slow senders, half-open TLS handshakes, a flood of
// new sessions), and serves on while its database cannot be read or
// written.

#include "LevelTable.h"
#include "app/Application.h"
#include "app/ReinforcementSequences.h"
#include "objects/EnemyKind.h"
#include "online/Endpoints.h"
#include "online/HiscoreSubmission.h"
#include "online/HttpClient.h"
#include "online/LevelGroupDownload.h"
#include "resources/Md5.h"
#include "resources/ProfileStore.h"
#include "ServiceLimits.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/OnlineService.h"
#include "tests/support/Patience.h"
#include "tests/support/SlowClients.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WalReadLocks.h"

#include "HttpServer.h"
#include "Service.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <csignal>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const std::string SUFFIX = "Local-Secret-1";

int portOf(const std::string& base)
{
    return std::stoi(base.substr(base.rfind(':') + 1));
}

// One request sent at once on each of `count` connections, and the
// replies as they come: the service closes each connection after its
// reply. They come from as many loopback addresses from 127.0.1.1 on as
// keep each within its share of the server.
class ParallelRequests {
public:
    ParallelRequests(int port, const std::string& request, int count) : port(port), request(request)
    {
        send(count);
    }

    // `count` more, each on a connection of its own: all are connected
    // first, so that their requests arrive together.
    void send(int count)
    {
        const std::size_t perAddress = 16;
        std::vector<int> connected;
        for (int i = 0; i < count; ++i) {
            int sock = startConnecting(port, "127.0.1." + std::to_string(1 + sockets.size() / perAddress));
            if (finishConnecting(sock, Clock::now() + std::chrono::seconds(1)))
                connected.push_back(sock);
            sockets.push_back(sock);
        }
        for (int sock : connected)
            ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
        received.resize(sockets.size());
        closed.resize(sockets.size(), false);
    }

    std::size_t sent() const { return sockets.size(); }

    ~ParallelRequests()
    {
        for (int sock : sockets)
            ::close(sock);
    }

    // Reads until `count` replies are complete (all when it is 0) or
    // `deadline` passes; the complete ones.
    std::vector<std::string> repliesBy(Clock::time_point deadline, std::size_t count = 0)
    {
        if (count == 0)
            count = sockets.size();
        // What has come is read even when the deadline has passed.
        do {
            std::vector<pollfd> entries;
            for (int sock : sockets)
                entries.push_back({sock, POLLIN, 0});
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            ::poll(entries.data(), entries.size(), int(std::clamp<long long>(left.count(), 0, 50)));
            for (std::size_t i = 0; i < sockets.size(); ++i)
                if (!closed[i] && (entries[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    readFrom(i);
        } while (done() < count && Clock::now() < deadline);
        std::vector<std::string> replies;
        for (std::size_t i = 0; i < sockets.size(); ++i)
            if (closed[i])
                replies.push_back(received[i]);
        return replies;
    }

private:
    std::size_t done() const { return std::size_t(std::count(closed.begin(), closed.end(), true)); }

    void readFrom(std::size_t i)
    {
        char chunk[4096];
        ssize_t n = ::recv(sockets[i], chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            received[i].append(chunk, std::size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            closed[i] = true;
    }

    int port;
    std::string request;
    std::vector<int> sockets;
    std::vector<std::string> received;
    std::vector<bool> closed;
};

// The connections one address may hold, as the service works it out from
// the files it may open, which are as many as this process may.
int addressShare()
{
    rlimit descriptors = {};
    ::getrlimit(RLIMIT_NOFILE, &descriptors);
    return int(addressShareOf(connectionCapFor(descriptors.rlim_max)));
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// `count` requests of `url` without cookies, `parallel` at a time, all sent
// from the loopback address `from`; returns how many were answered 200.
int flood(const std::string& url, const std::string& from, const std::string& caFile, int count, int parallel)
{
    CURLM* multi = curl_multi_init();
    int started = 0, finished = 0, answered = 0;
    for (int i = 0; i < parallel && i < count; ++i) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_INTERFACE, from.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
        curl_multi_add_handle(multi, easy);
        ++started;
    }
    while (finished < count) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            answered += status == 200;
            ++finished;
            curl_multi_remove_handle(multi, easy);
            if (started < count) {
                curl_multi_add_handle(multi, easy);
                ++started;
            } else {
                curl_easy_cleanup(easy);
            }
        }
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    curl_multi_cleanup(multi);
    return answered;
}

// The hiscore page as a browser asks for it, and what it gets while the
// hiscores cannot be read.
const std::string PLAYERS_PAGE = "GET /games/windows/shooters/zelqar/players/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string UNAVAILABLE = "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 20\r\n"
                                "Content-Type: text/plain\r\n\r\nhiscores unavailable";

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

// The service cannot include the game's headers, so it keeps its own count.
static_assert(CLevelTable::KIND_COUNT == ENEMY_KIND_COUNT, "the service hands out the game's enemy kinds");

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

const std::string SLOW_HEADER = "GET /comms/version/4 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string SLOW_HEADER_LINE = "X-Slow: 1\r\n";
// A record header announcing 512 bytes of handshake, none of which come
// faster than a byte every two seconds.
const std::string SLOW_HANDSHAKE("\x16\x03\x01\x02\x00", 5);

// Header lines every two seconds on the web port and TLS handshakes that
// trickle in byte by byte on the secure port, from other addresses than
// the player's, hold no worker for longer than the time a request may take
// in all; meanwhile the game's version check and challenge are answered
// while the crowd still holds its connections, not once it has been cut.
TEST_F(OnlineServiceTest, SlowClientsNeitherStallTheServersNorStayConnected)
{
    SlowClients headers(portOf(service.webBase()), 100, SLOW_HEADER, SLOW_HEADER_LINE, "127.0.0.2");
    SlowClients moreHeaders(portOf(service.webBase()), 100, SLOW_HEADER, SLOW_HEADER_LINE, "127.0.0.3");
    SlowClients handshakes(portOf(service.secureBase()), 50, SLOW_HANDSHAKE, std::string(1, '\0'), "127.0.0.4");
    ASSERT_EQ(headers.connected() + moreHeaders.connected(), 200);
    ASSERT_EQ(handshakes.connected(), 50);
    Clock::time_point connected = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    EXPECT_EQ(CHttpClient().get(gVersionUrl), "1.0");
    EXPECT_EQ(CHttpClient().get(gChallengeUrl).size(), 32u);
    // Only the connections past an address's share are closed so soon.
    const int pastShares = 2 * std::max(0, 100 - addressShare()) + std::max(0, 50 - addressShare());
    EXPECT_LE(headers.closedBy(Clock::now()) + moreHeaders.closedBy(Clock::now()) + handshakes.closedBy(Clock::now()),
              pastShares)
        << "answered only once the crowd was cut";

    // Cut off after five seconds, however steadily they send.
    Clock::time_point deadline = connected + std::chrono::seconds(9);
    EXPECT_EQ(headers.closedBy(deadline) + moreHeaders.closedBy(deadline), 200);
    EXPECT_EQ(handshakes.closedBy(deadline), 50);
}

// One address holds no more than its share of connections: the ones past
// it are closed at once, not kept waiting, and other addresses are served.
TEST_F(OnlineServiceTest, AnAddressPastItsConnectionsIsRefusedAtOnce)
{
    const int share = addressShare();
    struct Crowd {
        std::string base, opening, piece;
    };
    for (const Crowd& crowd : {Crowd{service.webBase(), SLOW_HEADER, SLOW_HEADER_LINE},
                               Crowd{service.secureBase(), SLOW_HANDSHAKE, std::string(1, '\0')}}) {
        SlowClients held(portOf(crowd.base), share, crowd.opening, crowd.piece, "127.0.0.5");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SlowClients refused(portOf(crowd.base), 10, crowd.opening, crowd.piece, "127.0.0.5");
        EXPECT_EQ(refused.closedBy(Clock::now() + std::chrono::seconds(1)), 10) << crowd.base;
        EXPECT_EQ(held.closedBy(Clock::now() + std::chrono::milliseconds(50)), 0) << crowd.base;
        EXPECT_EQ(CHttpClient().get(gVersionUrl), "1.0");
        EXPECT_EQ(CHttpClient().get(gChallengeUrl).size(), 32u);
    }
}

// A stop signal under a crowd: both ports stop taking connections
// together, the waiting crowd is dropped at once, and the service ends
// long before the crowd's deadline.
TEST_F(OnlineServiceTest, AStopUnderACrowdClosesBothPortsAtOnceAndEndsWithoutWaitingForIt)
{
    SlowClients headers(portOf(service.webBase()), 100, SLOW_HEADER, SLOW_HEADER_LINE, "127.0.0.2");
    SlowClients handshakes(portOf(service.secureBase()), 50, SLOW_HANDSHAKE, std::string(1, '\0'), "127.0.0.3");
    SlowClients hellos(portOf(service.secureBase()), 50, tlsClientHello(), "", "127.0.0.4");
    ASSERT_TRUE(acceptsConnections(portOf(service.secureBase())));

    Clock::time_point signalled = Clock::now();
    service.signalStop();
    // Waiting the crowd out would take until its deadline, five seconds
    // after it came; the web port is the first to stop.
    while (acceptsConnections(portOf(service.secureBase())) && Clock::now() < signalled + std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acceptsConnections(portOf(service.secureBase()))) << "the secure port still takes connections";
    EXPECT_FALSE(acceptsConnections(portOf(service.webBase())));
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(signalled + std::chrono::seconds(3) -
                                                                      Clock::now());
    EXPECT_TRUE(service.stoppedWithin(int(std::max<long long>(left.count(), 0))))
        << "SIGTERM ends the service with status 0, not waiting for the crowd";
    EXPECT_EQ(headers.closedBy(Clock::now()) + handshakes.closedBy(Clock::now()) + hellos.closedBy(Clock::now()),
              200);
}

// The service's own faults go to its log: a handshake that fails is said
// once when such failures begin, and their count when the service stops.
TEST_F(OnlineServiceTest, FailedHandshakesAreSaidInTheLogWithTheirCountAtTheStop)
{
    const std::string plain = "GET /comms/announce HTTP/1.1\r\n\r\n";
    exchangeRaw(portOf(service.secureBase()), plain);
    exchangeRaw(portOf(service.secureBase()), plain);
    EXPECT_EQ(CHttpClient().get(gChallengeUrl).size(), 32u);
    EXPECT_EQ(logLines("zelqar-service: TLS handshakes fail on the secure server"), 1);
    ASSERT_TRUE(service.stop());
    EXPECT_EQ(logLines("zelqar-service: TLS handshakes no longer fail on the secure server after "), 1);
    EXPECT_EQ(logLines("; handshakes failed: 2"), 1) << service.logText();
}

// A service that cannot serve as asked does not start, and says why in
// one line: with fewer descriptors than a working server needs, or with a
// ready file that it cannot write.
TEST(ServiceStart, AStartThatCannotServeAsAskedStopsWithOneLine)
{
    std::string dir = makeScratchDir("ServiceStartFaults");
    ASSERT_TRUE(makeCertificates(dir + "certs"));
    struct Fault {
        std::vector<std::string> before, after;
        std::string said;
    };
    const Fault faults[] = {
        {{"prlimit", "--nofile=64:64"}, {}, "may open only 64 files (ulimit -n)"},
        {{}, {"--ready-file", dir + "missing/ready"},
         "cannot write the ready file " + dir + "missing/ready: No such file or directory"},
    };
    const std::vector<std::string> service = {ZELQAR_SERVICE_PROGRAM, "--data-dir", dir, "--cert",
                                              dir + "certs/server.pem", "--key", dir + "certs/server.key"};
    for (const Fault& fault : faults) {
        // A service that started after all would serve until its time-out.
        std::vector<std::string> argv = {"timeout", "10", "env", "ZELQAR_CHALLENGE_SUFFIX=" + SUFFIX};
        for (const std::vector<std::string>* part : {&fault.before, &service, &fault.after})
            argv.insert(argv.end(), part->begin(), part->end());
        std::string said;
        EXPECT_EQ(runProgram(argv, &said, true), 1) << fault.said;
        EXPECT_EQ(said.rfind("zelqar-service: ", 0), 0u) << said;
        EXPECT_NE(said.find(fault.said), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// The service is alone on its ports: a second copy asked for a port the
// first holds does not start, and says which port it could not have; no
// other process may listen beside it, even one that offers to share.
TEST_F(OnlineServiceTest, APortAnotherServiceHoldsStopsTheStartNamingIt)
{
    const int web = portOf(service.webBase()), secure = portOf(service.secureBase());
    const std::string folder = dir + "second/";
    ASSERT_TRUE(makeCertificates(folder + "certs"));
    struct Ports {
        int web, secure, taken;
    };
    for (const Ports& ports : {Ports{web, secure, web}, Ports{0, secure, secure}}) {
        std::string said;
        // A second service that started after all would serve until its
        // time-out.
        int status = runProgram({"timeout", "10", "env", "ZELQAR_CHALLENGE_SUFFIX=" + SUFFIX, ZELQAR_SERVICE_PROGRAM,
                                 "--data-dir", folder, "--cert", folder + "certs/server.pem", "--key",
                                 folder + "certs/server.key", "--http-port", std::to_string(ports.web),
                                 "--https-port", std::to_string(ports.secure), "--log-file", folder + "service.log"},
                                &said, true);
        EXPECT_EQ(status, 1) << "port " << ports.taken;
        EXPECT_EQ(said, "zelqar-service: cannot listen on 127.0.0.1:" + std::to_string(ports.taken) +
                            ": Address already in use\n");
    }

    for (int port : {web, secure}) {
        int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        int reason = errno;
        ::close(sock);
        EXPECT_FALSE(bound) << "another listener on port " << port;
        EXPECT_EQ(reason, EADDRINUSE);
    }
    EXPECT_EQ(CHttpClient().get(gVersionUrl), "1.0");
}

// A flood of new sessions, more than the service keeps, from another
// address: the player's session and its challenge outlive it, and the
// player's hiscore is stored. The service is told to keep fewer sessions
// than it would, so that a short flood fills its table; the flood keeps
// well within its address's share of connections, as one past it would be
// refused, not answered.
TEST_F(OnlineServiceTest, AFloodOfNewSessionsEvictsOnlyTheFloodsOwn)
{
    const int sessionsKept = 100;
    ASSERT_TRUE(service.stop());
    ASSERT_TRUE(service.start(dir + "service/", SUFFIX, "", {"--sessions", std::to_string(sessionsKept)}));
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    CHttpClient player;
    std::string challenge = player.get(gChallengeUrl);
    ASSERT_EQ(challenge.size(), 32u);

    EXPECT_EQ(flood(gChallengeUrl, "127.0.0.2", service.caFile(), sessionsKept + 100, 16), sessionsKept + 100);
    ASSERT_EQ(logLines("127.0.0.2 GET /comms/announce 200"), sessionsKept + 100);

    std::string answer = CMd5().md5Hex(challenge + SUFFIX);
    EXPECT_TRUE(player.post(gHiscoreSubmitUrl, hiscoreBody("Ann", 4321, "", answer)));
    EXPECT_EQ(logLines("127.0.0.1 POST /comms/ghs/4 200"), 1);
}

// While another process holds the database's read locks (SQLite then waits
// some ten seconds inside each read and each commit), the pages and the
// submission wait on the hiscore table's own threads, not on the servers':
// the pages past the reader's queue are told at once that the hiscores are
// unavailable, the version check and a level group are answered
// meanwhile, every page and the submission are answered by their
// deadline, and the submission, not confirmed, is not committed once the
// locks are gone.
TEST_F(OnlineServiceTest, StalledReadsAndCommitsHoldNoServerThreadAndEndAtTheirDeadline)
{
    playAs("Ann", 4321);
    ASSERT_TRUE(submitHiscore());
    WalReadLocks locks(dir + "service/hiscores.sqlite");
    ASSERT_TRUE(locks.hold());

    // The reader holds one read besides those its queue holds; those are
    // answered only at their deadline.
    const std::size_t held = MAX_WAITING_PAGE_READS + 1, pastQueue = 9, pages = held + pastQueue;
    ParallelRequests waiting(portOf(service.webBase()), PLAYERS_PAGE, 0);
    // Pages go in one at a time until the reader has been on the first
    // long enough and its queue is full: the next is answered at once.
    do
        waiting.send(1);
    while (waiting.repliesBy(Clock::now() + std::chrono::milliseconds(5), 1).empty() && waiting.sent() <= held);
    ASSERT_EQ(waiting.sent(), held + 1) << "turned away before the queue was full, or never";
    waiting.send(int(pastQueue) - 1);
    Clock::time_point deadline = Clock::now() + REQUEST_TIME_LIMIT;
    std::vector<std::string> atOnce = waiting.repliesBy(deadline, pastQueue);
    EXPECT_EQ(atOnce.size(), pastQueue);
    for (const std::string& reply : atOnce)
        EXPECT_EQ(reply, UNAVAILABLE);
    int timeLimit = int(std::chrono::milliseconds(REQUEST_TIME_LIMIT).count());
    ASSERT_EQ(exchangeRaw(portOf(service.webBase()), "GET /comms/version/4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "",
                          "127.0.0.1", timeLimit),
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\nContent-Type: text/plain\r\n\r\n1.0");
    EXPECT_FALSE(fetchReinforcementSequences(2));
    EXPECT_TRUE(gReinforcementSequences[11]);
    // Whether its commit will land is not known when its deadline comes.
    std::string late =
        submitDirectly(portOf(service.secureBase()), service.caFile(), SUFFIX, std::string(32, 'b'), "Bo", 2000);
    EXPECT_EQ(late.substr(late.find("\r\n\r\n") + 4), "not confirmed") << late;

    std::vector<std::string> replies = waiting.repliesBy(deadline + LATE_REPLY_TIME);
    EXPECT_EQ(replies.size(), pages);
    for (const std::string& reply : replies)
        EXPECT_EQ(reply, UNAVAILABLE);
    EXPECT_EQ(logLines("POST /comms/ghs/4 503"), 1);

    ASSERT_TRUE(locks.release());
    playAs("Cy", 3000);
    EXPECT_TRUE(submitHiscore());
    std::string page = hiscorePage();
    EXPECT_NE(page.find("<td>Cy</td><td>3000</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>Ann</td><td>4321</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<td>Bo</td>"), std::string::npos) << page;
}

// A stop while pages wait for a stalled read: they were being answered
// when it came, so they are not cut with the idle; the read moves during
// the stop, and they have their pages.
TEST_F(OnlineServiceTest, AStopLetsTheAnswersUnderWayGoOut)
{
    playAs("Ann", 4321);
    ASSERT_TRUE(submitHiscore());
    const int web = portOf(service.webBase());
    WalReadLocks locks(dir + "service/hiscores.sqlite");
    ASSERT_TRUE(locks.hold());
    // Pages one at a time until one is turned away at once: then the
    // reader is on the first, and its full queue holds those after it.
    ParallelRequests pages(web, "GET /games/windows/shooters/zelqar/players/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 0);
    do
        pages.send(1);
    while (pages.repliesBy(Clock::now() + std::chrono::milliseconds(5), 1).empty() &&
           pages.sent() <= 2 * MAX_WAITING_PAGE_READS);
    ASSERT_FALSE(pages.repliesBy(Clock::now(), 1).empty()) << "no page was turned away";

    service.signalStop();
    // A stop first of all takes no connection; once it is seen, the read
    // moves, well within the moment the stop gives the answers under way.
    ASSERT_TRUE(waitUntil([&] { return !acceptsConnections(web); }));
    ASSERT_TRUE(locks.release());
    std::vector<std::string> replies = pages.repliesBy(Clock::now() + std::chrono::milliseconds(PATIENCE_MS));
    EXPECT_TRUE(service.stoppedWithin(PATIENCE_MS));
    std::size_t read = 0, turnedAway = 0;
    for (const std::string& reply : replies) {
        read += reply.compare(0, 15, "HTTP/1.1 200 OK") == 0 && reply.find("<td>Ann</td><td>4321</td>") != std::string::npos;
        turnedAway += reply.compare(0, 12, "HTTP/1.1 503") == 0;
    }
    EXPECT_EQ(replies.size(), pages.sent());
    EXPECT_GE(read, MAX_WAITING_PAGE_READS + 1) << "the answers under way were cut";
    EXPECT_EQ(read + turnedAway, pages.sent());
}

// A burst of pages on a healthy disk waits its turn at the reader, however
// many come at once: every one is answered in full within its deadline.
TEST_F(OnlineServiceTest, ABurstOfPagesOnAHealthyDiskIsAnsweredInFull)
{
    playAs("Ann", 4321);
    ASSERT_TRUE(submitHiscore());
    const std::size_t pages = 200;
    ParallelRequests burst(portOf(service.webBase()), PLAYERS_PAGE, int(pages));
    std::vector<std::string> replies = burst.repliesBy(Clock::now() + REQUEST_TIME_LIMIT);
    EXPECT_EQ(replies.size(), pages);
    std::size_t full = 0;
    for (const std::string& reply : replies)
        full += reply.compare(0, 15, "HTTP/1.1 200 OK") == 0 && reply.find("<td>Ann</td><td>4321</td>") != std::string::npos;
    EXPECT_EQ(full, pages);
}

// A log on a pipe that nobody reads, as a stalled disk would hold it:
// the servers answer on and keep their deadlines; the lines past what
// the log holds are dropped, and once the pipe is read again their count
// follows the lines that waited, which with it account for every reply.
TEST(ServiceLog, ALogThatTakesNothingHoldsUpNoServerAndCountsTheLinesItDrops)
{
    std::string dir = makeScratchDir("ServiceLogOnAPipe");
    std::string pipe = dir + "log.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The smallest pipe there is, full after a hundred lines.
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    LocalService service;
    ASSERT_TRUE(service.start(dir + "service/", SUFFIX, pipe));
    const int web = portOf(service.webBase());
    SlowClients silent(web, 10, SLOW_HEADER, "", "127.0.0.2");
    Clock::time_point silentDeadline = Clock::now() + REQUEST_TIME_LIMIT;

    // Each reply's line takes some 37 bytes: far more than the log holds.
    const std::size_t batches = 20, perBatch = 500;
    for (std::size_t batch = 0; batch < batches; batch++) {
        ParallelRequests requests(web, "GET /comms/version/4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", int(perBatch));
        ASSERT_EQ(requests.repliesBy(Clock::now() + REQUEST_TIME_LIMIT).size(), perBatch) << "batch " << batch;
    }
    EXPECT_EQ(silent.closedBy(silentDeadline + std::chrono::seconds(1)), 10);

    std::string text;
    std::smatch dropped;
    const std::regex droppedLine("zelqar-service: ([0-9]+) log lines dropped");
    Clock::time_point readUntil = Clock::now() + std::chrono::seconds(10);
    while (!std::regex_search(text, dropped, droppedLine) && Clock::now() < readUntil) {
        pollfd entry = {reader, POLLIN, 0};
        char chunk[65536];
        ssize_t got = ::poll(&entry, 1, 100) > 0 ? ::read(reader, chunk, sizeof chunk) : 0;
        text.append(chunk, std::size_t(std::max<ssize_t>(got, 0)));
    }
    ::close(reader);
    ASSERT_FALSE(dropped.empty()) << "no count of dropped lines in " << text.size() << " bytes of log";
    std::size_t logged = 0;
    for (std::size_t at = 0; (at = text.find("GET /comms/version/4 200\n", at)) != std::string::npos; at++)
        logged++;
    EXPECT_GT(std::stoul(dropped[1]), 0u);
    EXPECT_EQ(logged + std::stoul(dropped[1]), batches * perBatch);
}

// A stop while the database keeps a commit waiting, as a stalled disk
// would, does not wait it out: the service ends within a moment, and the
// submission it never acknowledged is not stored.
TEST_F(OnlineServiceTest, AStopDoesNotWaitOutAStalledDatabase)
{
    playAs("Ann", 4321);
    ASSERT_TRUE(submitHiscore());
    auto locks = std::make_unique<WalReadLocks>(dir + "service/hiscores.sqlite");
    ASSERT_TRUE(locks->hold());
    playAs("Bo", 2000);
    bool stored = true;
    std::thread submitter([&stored] { stored = submitHiscore(); });
    // A moment for the submission to reach the table.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    service.signalStop();
    // The database would keep its commit some ten seconds. A supervisor
    // learns from the status that the stop left it behind.
    EXPECT_TRUE(service.stoppedWithin(4000, EXIT_DATABASE_LEFT)) << "the stop waited for the database, or ended 0";
    submitter.join();
    EXPECT_FALSE(stored);
    EXPECT_NE(logLines("did not answer in time"), 0);

    locks.reset();
    ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    std::string page = hiscorePage();
    EXPECT_NE(page.find("<td>Ann</td><td>4321</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<td>Bo</td>"), std::string::npos) << page;
}

// A disk that fills while the service runs (here: its files can grow no
// further): the submissions are answered that they are not stored, and the
// operator hears of it once as it begins, and once with their count as it
// ends, when a commit goes through again.
TEST_F(OnlineServiceTest, ADiskThatFillsWhileRunningIsSaidAsItBeginsAndAsItEnds)
{
    // A write past the limit then fails instead of ending the service.
    ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_TRUE(service.stop());
    ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    playAs("Ann", 1000);
    ASSERT_TRUE(submitHiscore());
    // The database's log grows past it at its next commit; the service's
    // own log, far shorter, goes on.
    rlimit full = {rlim_t(std::filesystem::file_size(dir + "service/hiscores.sqlite-wal")), RLIM_INFINITY};
    ASSERT_EQ(::prlimit(service.processId(), RLIMIT_FSIZE, &full, nullptr), 0);
    const int lost = 5;
    for (int i = 0; i < lost; i++) {
        playAs("Bo" + std::to_string(i), 2000 + i);
        EXPECT_FALSE(submitHiscore());
    }
    EXPECT_EQ(logLines("POST /comms/ghs/4 500"), lost);
    rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(service.processId(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
    playAs("Cy", 3000);
    EXPECT_TRUE(submitHiscore());
    ASSERT_TRUE(service.stop());
    EXPECT_EQ(logLines("zelqar-service: submissions are not stored: "), 1) << service.logText();
    EXPECT_EQ(logLines("hiscores.sqlite takes no commit (a full disk"), 1) << service.logText();
    EXPECT_EQ(logLines("hiscores.sqlite takes commits again after "), 1) << service.logText();
    EXPECT_EQ(logLines("; submissions not stored: " + std::to_string(lost)), 1) << service.logText();
}

// The database's shared memory made immutable under submitters (chattr +i,
// as an operator or a backup tool might): the service answers that they
// are not stored and serves on, pages too, and stores again once it can
// write the file again.
TEST_F(OnlineServiceTest, AnImmutableSharedMemoryLeavesSubmissionsUnstoredAndTheServiceServing)
{
    playAs("Ann", 4321);
    ASSERT_TRUE(submitHiscore());
    const std::string installation(32, 'c');
    const int submitters = 8;
    // 0 before the flag, 1 while it is set, 2 once it is taken away.
    std::atomic<int> phase{0};
    std::atomic<bool> going{true};
    std::mutex lock;
    std::condition_variable answered;
    // Replies by the phase they were sent and answered in.
    std::map<std::pair<int, int>, std::vector<std::string>> replies;
    std::vector<std::thread> threads;
    for (int who = 0; who < submitters; who++)
        threads.emplace_back([&, who] {
            for (int n = 0; going; n++) {
                int sent = phase;
                std::string reply = submitDirectly(portOf(service.secureBase()), service.caFile(), SUFFIX,
                                                   installation, "S" + std::to_string(who) + "x" + std::to_string(n), n);
                std::size_t body = reply.find("\r\n\r\n");
                std::lock_guard<std::mutex> guard(lock);
                replies[{sent, phase}].push_back(body == std::string::npos ? "no reply: " + reply
                                                                            : reply.substr(0, reply.find("\r\n")) +
                                                                                  " " + reply.substr(body + 4));
                answered.notify_all();
            }
        });
    auto repliesOf = [&](int sent, std::size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        answered.wait_for(guard, std::chrono::seconds(30), [&] { return replies[{sent, sent}].size() >= count; });
        return replies[{sent, sent}];
    };
    auto end = [&] {
        going = false;
        for (std::thread& thread : threads)
            thread.join();
    };
    repliesOf(0, submitters);

    ImmutableFile sharedMemory(dir + "service/hiscores.sqlite-shm");
    if (!sharedMemory.isMade()) {
        end();
        GTEST_SKIP() << "chattr +i is refused here (not root, or a file system without the flag)";
    }
    phase = 1;
    for (const std::string& reply : repliesOf(1, 3 * submitters))
        EXPECT_EQ(reply, "HTTP/1.1 500 Internal Server Error not stored");
    EXPECT_EQ(CHttpClient().get(gVersionUrl), "1.0");
    EXPECT_NE(hiscorePage().find("<td>Ann</td><td>4321</td>"), std::string::npos) << "pages are read on";

    phase = 2;
    sharedMemory.release();
    std::vector<std::string> after = repliesOf(2, 3 * submitters);
    end();
    for (std::size_t i = submitters; i < after.size(); i++)
        EXPECT_EQ(after[i], "HTTP/1.1 200 OK stored") << i;
    EXPECT_TRUE(service.stop()) << "the service ended, or did not stop cleanly";
    EXPECT_EQ(logLines("zelqar-service: submissions are not stored: "), 1) << service.logText();
    EXPECT_EQ(logLines("takes commits again after "), 1) << service.logText();
}

// A service started on a full disk (here: its files can grow no further)
// serves what needs no write, answers submissions that they are not
// stored, says why once, and stores them once there is space again.
TEST_F(OnlineServiceTest, AServiceStartedOnAFullDiskStoresOnceSpaceReturns)
{
    playAs("Ann", 1000);
    ASSERT_TRUE(submitHiscore());
    ASSERT_TRUE(service.stop());
    {
        // Room for the log and the ready file; none for the shared memory
        // that the database needs beside it.
        FileSizeLimit full(16 * 1024);
        ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
    }
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    EXPECT_EQ(CHttpClient().get(gVersionUrl), "1.0");
    EXPECT_FALSE(fetchReinforcementSequences(3));
    EXPECT_TRUE(gReinforcementSequences[21]);
    EXPECT_EQ(exchangeRaw(portOf(service.webBase()), PLAYERS_PAGE), UNAVAILABLE) << "no database to read";
    playAs("Bo", 2000);
    EXPECT_FALSE(submitHiscore());
    EXPECT_EQ(logLines("POST /comms/ghs/4 500"), 1);

    rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(service.processId(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
    playAs("Cy", 3000);
    EXPECT_TRUE(submitHiscore());
    EXPECT_EQ(logLines("zelqar-service: cannot set up the hiscore table in " + dir + "service/"), 1)
        << service.logText();

    ASSERT_TRUE(service.stop());
    ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    std::string page = hiscorePage();
    EXPECT_NE(page.find("<td>Cy</td><td>3000</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>Ann</td><td>1000</td>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<td>Bo</td>"), std::string::npos) << page;
}

// A service whose database takes no commit to the end: its stop says that
// the database still takes none, with the submissions it could not store,
// and never that it takes commits again.
TEST_F(OnlineServiceTest, AStopWhileCommitsFailSaysTheyStillFail)
{
    ASSERT_TRUE(service.stop());
    {
        FileSizeLimit full(16 * 1024);
        ASSERT_TRUE(service.start(dir + "service/", SUFFIX));
    }
    useOnlineSettings(service.secureBase(), service.webBase(), service.caFile(), SUFFIX);
    playAs("Bo", 2000);
    EXPECT_FALSE(submitHiscore());
    ASSERT_TRUE(service.stop());
    EXPECT_EQ(logLines("takes commits again"), 0) << service.logText();
    EXPECT_EQ(logLines("hiscores.sqlite takes no commit (a full disk, or a file of it that cannot be written); still "
                       "so at the stop after "),
              1)
        << service.logText();
    EXPECT_EQ(logLines("; submissions not stored: 1"), 1) << service.logText();
}

// The database file written by another process is checked again before the
// next submission is written into it. A page asked for meanwhile waits for
// the check (held up here by another's read locks) and gets the rows once
// it passes, not an empty table.
TEST_F(OnlineServiceTest, APageAskedForWhileTheDatabaseIsCheckedAgainWaitsForItsRows)
{
    playAs("Ann", 4321);
    ASSERT_TRUE(submitHiscore());
    const std::string database = dir + "service/hiscores.sqlite";
    WalReadLocks locks(database);
    std::filesystem::last_write_time(database, std::filesystem::file_time_type::clock::now());
    ASSERT_TRUE(locks.hold());
    // The check begins with this submission and outlasts its deadline.
    std::string late =
        submitDirectly(portOf(service.secureBase()), service.caFile(), SUFFIX, std::string(32, 'b'), "Bo", 2000);
    EXPECT_EQ(late.substr(late.find("\r\n\r\n") + 4), "not confirmed") << late;

    ParallelRequests page(portOf(service.webBase()), PLAYERS_PAGE, 1);
    ASSERT_TRUE(locks.release());
    std::vector<std::string> replies = page.repliesBy(Clock::now() + REQUEST_TIME_LIMIT + LATE_REPLY_TIME);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].substr(0, 15), "HTTP/1.1 200 OK") << replies[0];
    EXPECT_NE(replies[0].find("<td>Ann</td><td>4321</td>"), std::string::npos) << replies[0];
    // The line of the check comes before the next submission's.
    playAs("Cy", 3000);
    EXPECT_TRUE(submitHiscore());
    EXPECT_EQ(logLines("hiscores.sqlite was written by another process; it passes its check and is used on"), 1)
        << service.logText();
}
