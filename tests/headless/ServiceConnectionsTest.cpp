// The service's connection handling against crowds, on a small server of
// its own in this process: a full server makes room for a newcomer, TLS
// sessions are made only for whole hellos and are bounded, a request still
// unanswered at its deadline is told so, and a stop drops the idle at once
// while answers being given finish.

#include "HttpServer.h"
#include "tests/support/OnlineService.h"
#include "tests/support/SlowClients.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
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

// A blocking connection from `from`, which gives up a read after a few
// seconds; -1 when it could not connect.
int connectFrom(int port, const std::string& from)
{
    int sock = startConnecting(port, from);
    if (!finishConnecting(sock, Clock::now() + std::chrono::seconds(1))) {
        ::close(sock);
        return -1;
    }
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) & ~O_NONBLOCK);
    timeval limit = {5, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return sock;
}

void sendAll(int sock, const std::string& bytes)
{
    ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL);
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
            io, secure ? &tls : nullptr, "test", limits,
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
        for (int i = 0; i < 4; i++)
            threads.emplace_back([this] { io.run(); });
    }

    void TearDown() override
    {
        if (!threads.empty()) {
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
        io.stop();
        for (std::thread& thread : threads)
            thread.join();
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
        for (int i = 0; i < 500 && server->openConnections() != count; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::size_t open = server->openConnections();
        if (open == count)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the server holds " << open << " connections, not " << count;
    }

    bool askedAtLeast(int count)
    {
        for (int i = 0; i < 200 && asked < count; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return asked >= count;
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

    boost::asio::io_context io;
    // The threads run until the test ends, also once a stop has left them
    // nothing to do.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> busy{io.get_executor()};
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_server};
    std::unique_ptr<CHttpServer> server;
    std::vector<std::thread> threads, answers;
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

// Bytes waiting unread in the kernel at the server's end of the connection
// from local port `client` to `server`; -1 when there is none.
long serverQueue(int server, int client)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        auto portOf = [](const std::string& address) { return std::stoi(address.substr(address.find(':') + 1), nullptr, 16); };
        if (portOf(local) == server && portOf(remote) == client)
            return std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return -1;
}

// A TLS client whose every byte the test hands to the socket itself:
// OpenSSL writes into memory and reads from it.
class HandHeldTlsClient {
public:
    HandHeldTlsClient(int sock, const std::string& caFile) : sock(sock)
    {
        SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL_set_bio(ssl, in, out);
        SSL_set_connect_state(ssl);
    }
    ~HandHeldTlsClient()
    {
        SSL_free(ssl);
        SSL_CTX_free(context);
    }

    // What OpenSSL has to send so far.
    std::string outgoing()
    {
        char* bytes = nullptr;
        long length = BIO_get_mem_data(out, &bytes);
        std::string taken(bytes, std::size_t(std::max(length, 0L)));
        (void)BIO_reset(out);
        return taken;
    }
    // Hands what the server sends to OpenSSL until the handshake is done.
    bool handshake()
    {
        for (;;) {
            if (SSL_do_handshake(ssl) == 1)
                return true;
            sendAll(sock, outgoing());
            if (!receive())
                return false;
        }
    }
    // Waits for the server to send something, and hands it to OpenSSL.
    bool receive()
    {
        char chunk[16384];
        ssize_t got = ::recv(sock, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        BIO_write(in, chunk, int(got));
        return true;
    }
    std::string encrypted(const std::string& text)
    {
        SSL_write(ssl, text.data(), int(text.size()));
        return outgoing();
    }
    std::string replyToEnd()
    {
        std::string reply;
        char chunk[4096];
        while (receive())
            for (int got; (got = SSL_read(ssl, chunk, sizeof chunk)) > 0;)
                reply.append(chunk, std::size_t(got));
        return reply;
    }

private:
    int sock;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
};

int localPortOf(int sock)
{
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

// Sixteen places, four an address: a crowd of four addresses fills them.
// A fifth client of a crowd's address is refused at once; a newcomer with
// a request gets in, each time in place of the crowd's longest waiting.
TEST_F(ConnectionsTest, AFullServerCutsTheLongestWaitingForANewcomer)
{
    serve(limitsOf(16), false);
    ASSERT_EQ(addressShareOf(16), 4u);
    std::vector<std::unique_ptr<SlowClients>> crowd;
    for (int address = 2; address <= 5; address++) {
        crowd.push_back(std::make_unique<SlowClients>(port(), 4, SLOW_HEADER, "", "127.0.0." + std::to_string(address)));
        ASSERT_TRUE(holds(std::size_t(4 * (address - 1))));
    }
    SlowClients pastItsShare(port(), 1, SLOW_HEADER, "", "127.0.0.2");
    EXPECT_EQ(pastItsShare.closedBy(Clock::now() + std::chrono::seconds(1)), 1);

    for (int newcomer = 1; newcomer <= 2; newcomer++) {
        EXPECT_EQ(exchangeRaw(port(), get("/")), ANSWERED) << "newcomer " << newcomer;
        EXPECT_EQ(crowd[0]->closedBy(Clock::now() + std::chrono::milliseconds(300)), newcomer);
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
    serve(limitsOf(64, 4), true);
    const std::string hello = tlsClientHello();
    SlowClients dripping(port(), 4, PART_OF_A_HELLO, std::string(1, '\0'), "127.0.0.2");
    // One at a time, each answered before the next: oldest first.
    std::vector<std::unique_ptr<SlowClients>> first;
    for (int i = 0; i < 4; i++) {
        first.push_back(std::make_unique<SlowClients>(port(), 1, hello, "", "127.0.0.3"));
        ASSERT_EQ(first.back()->heardBy(Clock::now() + std::chrono::seconds(1)), 1) << "client " << i;
    }
    ASSERT_TRUE(holds(8));
    auto closedOfFirst = [&first] {
        std::vector<int> closed;
        for (const auto& client : first)
            closed.push_back(client->closedBy(Clock::now()));
        return closed;
    };

    // .3 holds 4: .4's two newcomers take its two oldest; then .3 and .4
    // hold 2 each, and .3 (the lowest address of the two) gives up its
    // oldest left for a player from .1.
    SlowClients second(port(), 2, hello, "", "127.0.0.4");
    EXPECT_EQ(first[1]->closedBy(Clock::now() + std::chrono::seconds(1)), 1);
    EXPECT_EQ(closedOfFirst(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(second.closedBy(Clock::now()), 0);
    EXPECT_EQ(exchangeRaw(port(), get("/"), caFile), ANSWERED);
    EXPECT_EQ(first[2]->closedBy(Clock::now() + std::chrono::seconds(1)), 1);
    EXPECT_EQ(closedOfFirst(), (std::vector<int>{1, 1, 1, 0}));

    // The player's session is free again: .4 takes it and holds 3, then
    // gives up one for .5, which holds none.
    SlowClients third(port(), 1, hello, "", "127.0.0.4");
    ASSERT_EQ(third.heardBy(Clock::now() + std::chrono::seconds(1)), 1);
    ASSERT_TRUE(holds(4 + 1 + 2 + 1));
    SlowClients fourth(port(), 1, hello, "", "127.0.0.5");
    EXPECT_EQ(second.closedBy(Clock::now() + std::chrono::seconds(1)), 1);
    // Now .4 holds 2, .3 and .5 one each.
    SlowClients oneFewer(port(), 1, hello, "", "127.0.0.3");
    SlowClients theMost(port(), 1, hello, "", "127.0.0.4");
    EXPECT_EQ(oneFewer.closedBy(Clock::now() + std::chrono::seconds(1)), 1);
    EXPECT_EQ(theMost.closedBy(Clock::now() + std::chrono::seconds(1)), 1);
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
// comes with the last of the handshake, until the rest of it is there.
TEST_F(ConnectionsTest, ATlsRecordStaysInTheSocketUntilItIsWhole)
{
    serve(limitsOf(16), true);
    int sock = connectFrom(port(), "127.0.0.1");
    ASSERT_GE(sock, 0);
    HandHeldTlsClient client(sock, caFile);
    ASSERT_TRUE(client.handshake());
    std::string finished = client.outgoing();
    std::string record = client.encrypted(get("/"));
    const std::size_t part = 5 + 10;
    sendAll(sock, finished + record.substr(0, part));
    // Once the server has sent its tickets, it is past the handshake and
    // waits for the request; give it a moment to read what it should not.
    ASSERT_TRUE(client.receive());
    long queued = 0;
    for (int look = 0; look < 20 && (queued = serverQueue(port(), localPortOf(sock))) == long(part); look++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(queued, long(part)) << "the server took part of a record";

    sendAll(sock, record.substr(part));
    EXPECT_EQ(client.replyToEnd(), ANSWERED);
    ::close(sock);
}
