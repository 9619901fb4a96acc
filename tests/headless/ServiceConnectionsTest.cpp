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

#include <atomic>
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

// One server on its own threads: "/" is answered at once, "/slow" a moment
// later, "/never" only when the test says.
class ConnectionsTest : public ::testing::Test {
protected:
    void serve(const CServerLimits& limits, bool secure)
    {
        if (secure) {
            std::string certs = makeScratchDir("ServiceConnections") + "certs";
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
// oldest for a newcomer from an address that holds fewer, so a player who
// completes a handshake is served, and a newcomer from the address that
// holds the most is refused.
TEST_F(ConnectionsTest, TlsSessionsAreMadeForWholeHellosOnlyAndSharedOutWhenAllAreTaken)
{
    serve(limitsOf(64, 4), true);
    SlowClients dripping(port(), 4, PART_OF_A_HELLO, std::string(1, '\0'), "127.0.0.2");
    SlowClients first(port(), 4, tlsClientHello(), "", "127.0.0.3");
    ASSERT_EQ(dripping.connected() + first.connected(), 8);
    ASSERT_TRUE(holds(8));
    EXPECT_EQ(first.closedBy(Clock::now() + std::chrono::milliseconds(300)), 0);

    SlowClients second(port(), 2, tlsClientHello(), "", "127.0.0.4");
    EXPECT_EQ(first.closedBy(Clock::now() + std::chrono::seconds(1)), 2);
    EXPECT_EQ(second.closedBy(Clock::now()), 0);
    EXPECT_EQ(exchangeRaw(port(), get("/"), caFile), ANSWERED);
    EXPECT_EQ(first.closedBy(Clock::now() + std::chrono::seconds(1)), 3);

    SlowClients third(port(), 1, tlsClientHello(), "", "127.0.0.4");
    ASSERT_TRUE(holds(4 + 1 + 2 + 1));
    SlowClients refused(port(), 1, tlsClientHello(), "", "127.0.0.4");
    EXPECT_EQ(refused.closedBy(Clock::now() + std::chrono::seconds(1)), 1);
    EXPECT_EQ(first.closedBy(Clock::now()) + second.closedBy(Clock::now()) + third.closedBy(Clock::now()), 3);
    EXPECT_EQ(dripping.closedBy(Clock::now()), 0);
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
