// The service's connection handling against crowds, on a small server of
// its own in this process: a full server makes room for a newcomer, TLS
// sessions are made only for whole hellos and are bounded, a request still
// unanswered at its deadline is told so, and a stop drops the idle at once
// while answers being given finish.

#include "HttpServer.h"
#include "tests/support/HandHeldTlsClient.h"
#include "tests/support/OnlineService.h"
#include "tests/support/Patience.h"
#include "tests/support/SlowClients.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

using namespace TestSupport;
using Clock = std::chrono::steady_clock;

namespace {

const std::string SLOW_HEADER = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
// A record header announcing 512 bytes of handshake that never come.
const std::string PART_OF_A_HELLO("\x16\x03\x01\x02\x00", 5);

std::string get(const std::string& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

std::string replyOf(int status, const std::string& body)
{
    return replyBytes(textReply(status, body), false);
}

const std::string ANSWERED = replyOf(200, "ok");

// How long a test waits for the server to do what it is about to do.
const auto PATIENCE = std::chrono::milliseconds(PATIENCE_MS);
// A request time no test outlasts: a test whose clients' deadlines matter
// not to it gives them this, so that on a loaded machine no client is cut
// by its deadline in place of what the test is to see.
const auto NO_DEADLINE = std::chrono::hours(1);

// A blocking connection from `from`, which gives up a read once the server
// has kept it waiting past all patience; -1 when it could not connect.
int connectFrom(int port, const std::string& from)
{
    int sock = startConnecting(port, from);
    if (!finishConnecting(sock, Clock::now() + PATIENCE)) {
        ::close(sock);
        return -1;
    }
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) & ~O_NONBLOCK);
    timeval limit = {PATIENCE_MS / 1000, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return sock;
}

// What the server sends on `sock` up to its end of the connection, and
// how that ended: 0 when it closed, else the error (a reset). The socket
// stays open.
std::pair<std::string, int> readToEnd(int sock)
{
    std::string received;
    char chunk[4096];
    for (;;) {
        ssize_t got = ::recv(sock, chunk, sizeof chunk, 0);
        if (got <= 0)
            return {received, got == 0 ? 0 : errno};
        received.append(chunk, std::size_t(got));
    }
}

// One server on its own threads: "/" is answered at once, "/slow" a moment
// later, "/never" only when the test says.
class ConnectionsTest : public ::testing::Test {
protected:
    void serve(const CServerLimits& limits, bool secure)
    {
        if (secure) {
            // A folder of each test's own: ctest runs them side by side.
            std::string certs =
                makeScratchDir(std::string("ServiceConnections.") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "certs";
            ASSERT_TRUE(makeCertificates(certs));
            caFile = certs + "/ca.pem";
            tls.use_certificate_chain_file(certs + "/server.pem");
            tls.use_private_key_file(certs + "/server.key", boost::asio::ssl::context::pem);
        }
        server = std::make_unique<CHttpServer>(
            loops, secure ? &tls : nullptr, "test", limits,
            [this](const CRequest& request, const Responder& respond) { route(request, respond); },
            [this](const CRequest&, int status) {
                std::lock_guard<std::mutex> guard(lock);
                statuses.push_back(status);
            },
            [](const CRequest&) { return textReply(503, "late"); },
            [this](const std::string& line) {
                std::lock_guard<std::mutex> guard(lock);
                notes.push_back(line);
            });
        std::string error;
        ASSERT_TRUE(server->listen(0, error)) << error;
        server->start();
        loops.run();
        serving = true;
    }

    void TearDown() override
    {
        if (serving) {
            server->stopAccepting();
            server->cutIdle();
            server->closeConnections(Clock::now());
        }
        std::vector<std::thread> given;
        {
            std::lock_guard<std::mutex> guard(lock);
            given.swap(answers);
        }
        for (std::thread& answer : given)
            answer.join();
        loops.stop();
    }

    void route(const CRequest& request, const Responder& respond)
    {
        ++asked;
        std::lock_guard<std::mutex> guard(lock);
        if (request.target == "/slow")
            answers.emplace_back([respond] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                respond(textReply(200, "ok"));
            });
        else if (request.target == "/never")
            unanswered = respond;
        else
            respond(textReply(200, "ok"));
    }

    // Waits (boundedly) until the server holds `count` connections.
    ::testing::AssertionResult holds(std::size_t count)
    {
        waitUntil([&] { return server->openConnections() == count; });
        std::size_t open = server->openConnections();
        if (open == count)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the server holds " << open << " connections, not " << count;
    }

    bool askedAtLeast(int count)
    {
        return waitUntil([&] { return asked >= count; });
    }

    int port() const { return server->port(); }

    // What the operator was told, once what is due an interval from now
    // is said: every fault seen so far has then stopped.
    std::vector<std::string> notesOnceQuiet()
    {
        server->sayDue(Clock::now() + CStateReport::INTERVAL);
        std::lock_guard<std::mutex> guard(lock);
        return notes;
    }

    CEventLoops loops{4};
    bool serving = false;
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_server};
    std::unique_ptr<CHttpServer> server;
    std::vector<std::thread> answers;
    std::string caFile;
    std::atomic<int> asked{0};
    Responder unanswered;
    std::mutex lock;
    std::vector<int> statuses;
    std::vector<std::string> notes;
};

::testing::AssertionResult matches(const std::string& line, const std::string& pattern)
{
    if (std::regex_match(line, std::regex(pattern)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << line << "\" is not " << pattern;
}

CServerLimits limitsOf(std::size_t connections, std::size_t sessions = MAX_TLS_SESSIONS,
                       std::chrono::steady_clock::duration requestTime = REQUEST_TIME_LIMIT)
{
    CServerLimits limits;
    limits.bodyBytes = WEB_BODY_LIMIT;
    limits.connections = connections;
    limits.sessions = sessions;
    limits.requestTime = requestTime;
    return limits;
}

// This process's own descriptor of the server's end of `client`, as the
// server runs here: -1 when the server holds no such connection.
int serverEndOf(int client)
{
    sockaddr_in near = {}, far = {};
    socklen_t length = sizeof near;
    ::getsockname(client, reinterpret_cast<sockaddr*>(&near), &length);
    length = sizeof far;
    ::getpeername(client, reinterpret_cast<sockaddr*>(&far), &length);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename());
        sockaddr_in local = {}, remote = {};
        socklen_t localLength = sizeof local, remoteLength = sizeof remote;
        if (fd != client && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLength) == 0 &&
            local.sin_family == AF_INET && local.sin_port == far.sin_port && remote.sin_port == near.sin_port)
            return fd;
    }
    return -1;
}

// Bytes waiting unread in `sock`, and how many it must hold before it
// reports itself readable.
int unread(int sock)
{
    int bytes = -1;
    ::ioctl(sock, FIONREAD, &bytes);
    return bytes;
}

int lowWater(int sock)
{
    int bytes = -1;
    socklen_t length = sizeof bytes;
    ::getsockopt(sock, SOL_SOCKET, SO_RCVLOWAT, &bytes, &length);
    return bytes;
}

} // namespace

// Sixteen places, four an address: a crowd of four addresses fills them.
// A fifth client of a crowd's address is refused at once; a newcomer with
// a request gets in, each time in place of the crowd's longest waiting.
TEST_F(ConnectionsTest, AFullServerCutsTheLongestWaitingForANewcomer)
{
    serve(limitsOf(16, MAX_TLS_SESSIONS, NO_DEADLINE), false);
    ASSERT_EQ(addressShareOf(16), 4u);
    std::vector<std::unique_ptr<SlowClients>> crowd;
    for (int address = 2; address <= 5; address++) {
        crowd.push_back(std::make_unique<SlowClients>(port(), 4, SLOW_HEADER, "", "127.0.0." + std::to_string(address)));
        ASSERT_TRUE(holds(std::size_t(4 * (address - 1))));
    }
    SlowClients pastItsShare(port(), 1, SLOW_HEADER, "", "127.0.0.2");
    EXPECT_EQ(pastItsShare.closedBy(Clock::now() + PATIENCE), 1);

    for (int newcomer = 1; newcomer <= 2; newcomer++) {
        EXPECT_EQ(exchangeRaw(port(), get("/"), "", "127.0.0.1", PATIENCE_MS), ANSWERED) << "newcomer " << newcomer;
        // Its place is taken at once, the cut connection closed on its own
        // thread soon after.
        EXPECT_EQ(crowd[0]->closedBy(Clock::now() + PATIENCE, newcomer), newcomer);
        // The crowd comes back to fill the place.
        crowd.push_back(std::make_unique<SlowClients>(port(), 1, SLOW_HEADER, "", "127.0.0.6"));
        ASSERT_TRUE(holds(16));
    }
    for (std::size_t later = 1; later < crowd.size(); later++)
        EXPECT_EQ(crowd[later]->closedBy(Clock::now()), 0) << "crowd " << later;

    // The refusal past an address's share made no room: it is not counted.
    std::vector<std::string> notes = notesOnceQuiet();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "zelqar-service: the test server is full: the connections that have waited longest without "
                        "a whole request are cut to make room");
    EXPECT_TRUE(matches(notes[1], "zelqar-service: the test server is no longer full after [0-9]+ s; "
                                  "connections cut to make room: 2"));
}

// Four sessions at most. Clients whose hello is still coming hold none.
// Once all four are taken, the address that holds the most gives up its
// oldest waiting one for a newcomer from an address that holds at least two
// fewer, so a player who completes a handshake is served; a newcomer from
// an address that holds one fewer than the most, or the most, is refused.
TEST_F(ConnectionsTest, TlsSessionsAreMadeForWholeHellosOnlyAndSharedOutWhenAllAreTaken)
{
    serve(limitsOf(64, 4, NO_DEADLINE), true);
    const std::string hello = tlsClientHello();
    SlowClients dripping(port(), 4, PART_OF_A_HELLO, std::string(1, '\0'), "127.0.0.2");
    // One at a time, each answered before the next: oldest first.
    std::vector<std::unique_ptr<SlowClients>> first;
    for (int i = 0; i < 4; i++) {
        first.push_back(std::make_unique<SlowClients>(port(), 1, hello, "", "127.0.0.3"));
        ASSERT_EQ(first.back()->heardBy(Clock::now() + PATIENCE), 1) << "client " << i;
    }
    ASSERT_TRUE(holds(8));
    auto closedOfFirst = [&first] {
        std::vector<int> closed;
        for (const auto& client : first)
            closed.push_back(client->closedBy(Clock::now()));
        return closed;
    };
    // A session is given up at once, its connection closed on its own
    // thread soon after: which were is known once `count` are.
    auto firstOnceClosed = [&](int count) {
        waitUntil([&] {
            std::vector<int> closed = closedOfFirst();
            return std::count(closed.begin(), closed.end(), 1) >= count;
        });
        return closedOfFirst();
    };

    // .3 holds 4: .4's two newcomers take its two oldest; then .3 and .4
    // hold 2 each, and .3 (the lowest address of the two) gives up its
    // oldest left for a player from .1.
    SlowClients second(port(), 2, hello, "", "127.0.0.4");
    EXPECT_EQ(firstOnceClosed(2), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(second.closedBy(Clock::now()), 0);
    EXPECT_EQ(exchangeRaw(port(), get("/"), caFile, "127.0.0.1", PATIENCE_MS), ANSWERED);
    EXPECT_EQ(firstOnceClosed(3), (std::vector<int>{1, 1, 1, 0}));

    // The player's session is free again: .4 takes it and holds 3, then
    // gives up one for .5, which holds none.
    SlowClients third(port(), 1, hello, "", "127.0.0.4");
    ASSERT_EQ(third.heardBy(Clock::now() + PATIENCE), 1);
    ASSERT_TRUE(holds(4 + 1 + 2 + 1));
    SlowClients fourth(port(), 1, hello, "", "127.0.0.5");
    EXPECT_EQ(second.closedBy(Clock::now() + PATIENCE, 1), 1);
    // Now .4 holds 2, .3 and .5 one each.
    SlowClients oneFewer(port(), 1, hello, "", "127.0.0.3");
    SlowClients theMost(port(), 1, hello, "", "127.0.0.4");
    EXPECT_EQ(oneFewer.closedBy(Clock::now() + PATIENCE), 1);
    EXPECT_EQ(theMost.closedBy(Clock::now() + PATIENCE), 1);
    EXPECT_EQ(closedOfFirst(), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(second.closedBy(Clock::now()) + third.closedBy(Clock::now()) + fourth.closedBy(Clock::now()), 1);
    EXPECT_EQ(dripping.closedBy(Clock::now()), 0);

    std::vector<std::string> notes = notesOnceQuiet();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(matches(notes[1], "zelqar-service: the test server's TLS sessions are no longer all taken after "
                                  "[0-9]+ s; sessions given up or refused: 6"));
}

// A client that has its reply and has yet to close loses nothing when it is
// cut: a full server cuts such a client before any that waits for its
// request, and says nothing of it; an address that holds its share gives
// up such a connection of its own for its newcomer, which a client that
// closed one and came straight back makes before the server sees the close.
TEST_F(ConnectionsTest, AClientThatHasItsReplyIsCutBeforeAnyStillWaitingAndForItsOwnAddress)
{
    serve(limitsOf(16), false);
    std::vector<int> answered;
    for (int i = 0; i < 4; i++) {
        answered.push_back(connectFrom(port(), "127.0.0.2"));
        ASSERT_GE(answered.back(), 0);
        sendAll(answered.back(), get("/"));
        EXPECT_EQ(readToEnd(answered.back()), std::make_pair(ANSWERED, 0));
    }
    std::vector<std::unique_ptr<SlowClients>> waiting;
    for (int address = 3; address <= 5; address++)
        waiting.push_back(std::make_unique<SlowClients>(port(), 4, SLOW_HEADER, "", "127.0.0." + std::to_string(address)));
    ASSERT_TRUE(holds(16));

    EXPECT_EQ(exchangeRaw(port(), get("/"), "", "127.0.0.2"), ANSWERED) << "the address at its share";
    ASSERT_TRUE(holds(15));
    waiting.push_back(std::make_unique<SlowClients>(port(), 1, SLOW_HEADER, "", "127.0.0.6"));
    ASSERT_TRUE(holds(16));
    EXPECT_EQ(exchangeRaw(port(), get("/")), ANSWERED) << "a newcomer to a full server";
    ASSERT_TRUE(holds(15));
    for (const auto& crowd : waiting)
        EXPECT_EQ(crowd->closedBy(Clock::now()), 0);
    EXPECT_EQ(notesOnceQuiet(), std::vector<std::string>{});
    for (int sock : answered)
        ::close(sock);
}

// Handshakes that fail (here: plain requests on the secure port) are told
// when they begin, and once they have stopped, with their count.
TEST_F(ConnectionsTest, FailedHandshakesAreSaidWhenTheyBeginAndOnceTheyStop)
{
    serve(limitsOf(16), true);
    for (int i = 0; i < 3; i++)
        exchangeRaw(port(), get("/"));
    server->sayDue(Clock::now());
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(notes, std::vector<std::string>{"zelqar-service: TLS handshakes fail on the test server"});
    }
    std::vector<std::string> notes = notesOnceQuiet();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(matches(notes[1], "zelqar-service: TLS handshakes no longer fail on the test server after [0-9]+ s; "
                                  "handshakes failed: 3"));
    EXPECT_EQ(exchangeRaw(port(), get("/"), caFile), ANSWERED);
}

// The route never answers in time: the client gets the late reply at the
// deadline, and the route's answer after it goes nowhere.
TEST_F(ConnectionsTest, ARequestUnansweredAtItsDeadlineGetsTheLateReply)
{
    serve(limitsOf(16, MAX_TLS_SESSIONS, std::chrono::milliseconds(500)), false);
    EXPECT_EQ(exchangeRaw(port(), get("/never")), replyOf(503, "late"));
    Responder late;
    {
        std::lock_guard<std::mutex> guard(lock);
        late = unanswered;
    }
    ASSERT_TRUE(late);
    late(textReply(200, "ok"));
    EXPECT_EQ(exchangeRaw(port(), get("/")), ANSWERED);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(statuses, (std::vector<int>{503, 200}));
}

// A stop takes no newcomer, cuts the idle at once (long before their
// deadline) and lets an answer under way go out; one that does not come
// within the grace is cut.
TEST_F(ConnectionsTest, AStopCutsTheIdleAtOnceAndLetsAnswersFinish)
{
    serve(limitsOf(64), false);
    SlowClients idle(port(), 10, SLOW_HEADER, "", "127.0.0.2");
    std::string slow = "unset", never = "unset";
    std::thread slowClient([&] { slow = exchangeRaw(port(), get("/slow")); });
    std::thread neverClient([&] { never = exchangeRaw(port(), get("/never")); });
    ASSERT_TRUE(askedAtLeast(2));

    server->stopAccepting();
    EXPECT_FALSE(acceptsConnections(port()));
    server->cutIdle();
    EXPECT_EQ(idle.closedBy(Clock::now() + std::chrono::seconds(1)), 10);
    server->closeConnections(Clock::now() + std::chrono::seconds(1));
    slowClient.join();
    neverClient.join();
    EXPECT_EQ(slow, ANSWERED);
    EXPECT_EQ(never, "");
    EXPECT_EQ(server->openConnections(), 0u);
}

// A stop takes no connection from the moment it is asked, however busy
// the server's loops are: one still in the listen queue is reset and a
// later one refused, though no loop has had a turn since. Waiting for its
// loops instead, a port under a crowd took connections and answered them
// for a while after the signal. The same of the web and the TLS server.
class ConnectionsStopTest : public ConnectionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ConnectionsStopTest, AStopTakesNoConnectionFromThenOnThoughItsLoopsAreBusy)
{
    serve(limitsOf(16), GetParam());
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<std::size_t> held{0};
    for (std::size_t i = 0; i < loops.size(); i++)
        boost::asio::post(loops[i], [&held, released] {
            ++held;
            released.wait();
        });
    for (int look = 0; look < 500 && held < loops.size(); look++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(held, loops.size());
    int queued = connectFrom(port(), "127.0.0.1");
    ASSERT_GE(queued, 0);
    sendAll(queued, get("/"));

    std::promise<void> stopped;
    std::thread stopping([&] {
        server->stopAccepting();
        stopped.set_value();
    });
    bool stoppedAtOnce = stopped.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(stoppedAtOnce) << "the stop waited for the busy loops";
    EXPECT_FALSE(acceptsConnections(port()));
    letGo.set_value();
    stopping.join();
    std::pair<std::string, int> ended = readToEnd(queued);
    ::close(queued);
    EXPECT_EQ(ended.first, "");
    EXPECT_EQ(ended.second, ECONNRESET) << std::strerror(ended.second);
    EXPECT_EQ(asked, 0);
}

INSTANTIATE_TEST_SUITE_P(BothServers, ConnectionsStopTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& secure) { return secure.param ? "tls" : "web"; });

// A reply given while the server stops goes out whole, and its client sees
// the connection end cleanly, also when it sent more while it was being
// answered (closed with that unread, the connection would be reset); the
// stop then ends as soon as that client has gone, long before its grace.
TEST_F(ConnectionsTest, AReplyGivenDuringAStopEndsCleanlyAndTheStopEndsOnceItsClientHasGone)
{
    serve(limitsOf(16), false);
    int sock = connectFrom(port(), "127.0.0.1");
    ASSERT_GE(sock, 0);
    sendAll(sock, get("/slow"));
    ASSERT_TRUE(askedAtLeast(1));
    // The server reads nothing more while it answers.
    sendAll(sock, "more");
    const auto grace = std::chrono::seconds(10);
    Clock::time_point begun = Clock::now();
    std::thread stopping([&] {
        server->stopAccepting();
        server->cutIdle();
        server->closeConnections(begun + grace);
    });
    std::pair<std::string, int> ended = readToEnd(sock);
    ::close(sock);
    stopping.join();
    EXPECT_EQ(ended.first, ANSWERED);
    EXPECT_EQ(ended.second, 0) << std::strerror(ended.second);
    EXPECT_LT(Clock::now() - begun, grace / 2) << "the stop waited out its grace";
}

// The server takes a TLS record from the kernel only once it is whole: a
// request's record whose header has come stays in the socket, also when it
// comes with the last of the handshake, and the server waits for as many
// bytes as the whole record before it looks again.
TEST_F(ConnectionsTest, ATlsRecordStaysInTheSocketUntilItIsWhole)
{
    serve(limitsOf(16, MAX_TLS_SESSIONS, NO_DEADLINE), true);
    int sock = connectFrom(port(), "127.0.0.1");
    ASSERT_GE(sock, 0);
    HandHeldTlsClient client(sock, caFile);
    ASSERT_TRUE(client.handshake());
    std::string finished = client.outgoing();
    std::string record = client.encrypted(get("/"));
    const int part = 5 + 10;
    sendAll(sock, finished + record.substr(0, part));
    // Once the server has sent its tickets, it has read the end of the
    // handshake, with the part of the record beside it in the socket.
    ASSERT_TRUE(client.receive());
    int end = serverEndOf(sock);
    ASSERT_GE(end, 0) << "the server holds no connection from the client";
    waitUntil([&] { return lowWater(end) == int(record.size()) || unread(end) < part; });
    EXPECT_EQ(unread(end), part) << "the server took part of a record";
    EXPECT_EQ(lowWater(end), int(record.size())) << "the server does not wait for the whole record";

    sendAll(sock, record.substr(part));
    EXPECT_EQ(client.replyToEnd(), ANSWERED);
    ::close(sock);
}

// What a client does that comes back the moment the server's close alert
// has gone: OpenSSL tells of the alert on the server's thread once it is
// in the socket, and that thread goes on only when the client is done.
struct ComingBack {
    ComingBack(int port, std::string caFile) : port(port), caFile(std::move(caFile)) {}
    static int index()
    {
        static const int made = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
        return made;
    }
    static void alertWent(const SSL* ssl, int where, int alert)
    {
        auto* back = static_cast<ComingBack*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), index()));
        bool closeAlert = (where & SSL_CB_WRITE_ALERT) == SSL_CB_WRITE_ALERT && (alert & 0xff) == SSL_AD_CLOSE_NOTIFY;
        if (closeAlert && !back->came.exchange(true))
            back->reply.set_value(exchangeRaw(back->port, get("/"), back->caFile));
    }

    int port;
    std::string caFile;
    std::atomic<bool> came{false};
    std::promise<std::string> reply;
};

// A server of one TLS session: a client that comes back as soon as it has
// read the close alert of its last request finds the session free and is
// served. Given back only after the alert, the session was still taken for
// a client quick enough, which was refused.
TEST_F(ConnectionsTest, ATlsSessionIsFreeAgainWhenItsCloseAlertGoes)
{
    serve(limitsOf(16, 1), true);
    ComingBack back{port(), caFile};
    SSL_CTX_set_ex_data(tls.native_handle(), ComingBack::index(), &back);
    SSL_CTX_set_info_callback(tls.native_handle(), &ComingBack::alertWent);
    EXPECT_EQ(exchangeRaw(port(), get("/"), caFile), ANSWERED);
    std::future<std::string> reply = back.reply.get_future();
    ASSERT_EQ(reply.wait_for(std::chrono::milliseconds(PATIENCE_MS)), std::future_status::ready) << "no close alert";
    EXPECT_EQ(reply.get(), ANSWERED) << "the client that came back was refused";
    SSL_CTX_set_info_callback(tls.native_handle(), nullptr);
}
