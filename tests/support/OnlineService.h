#pragma once
// Servers on 127.0.0.1 for the online tests: the real local service as a
// child process, and small in-process servers whose answers a test sets
// and which record every request they get.

#include "tests/support/Processes.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A local CA ("ca.pem") and a certificate for 127.0.0.1 signed by it
// ("server.pem", "server.key") in `dir`, made by the service's own script
// when missing.
bool makeCertificates(const std::string& dir);

// Sends `request` as it stands to 127.0.0.1:`port` from the loopback address
// `from` and returns every byte of the answer, up to the server's close or
// `timeoutMs`. With a `caFile` it speaks TLS, trusting that CA.
std::string exchangeRaw(int port, const std::string& request, const std::string& caFile = "",
                        const std::string& from = "127.0.0.1", int timeoutMs = 10000);

// An honest hiscore submission straight over TLS, as the game's client
// sends one, on a session of its own: a challenge, then the post with the
// challenge's cookie and the digest made with `suffix`. The name goes as
// given (percent-encoded already). The reply to the post, or what came
// instead.
std::string submitDirectly(int securePort, const std::string& caFile, const std::string& suffix,
                           const std::string& installation, const std::string& name, int score,
                           const std::string& awards = "");

// Sets the online client's settings in the environment and reloads them.
void useOnlineSettings(const std::string& secureBase, const std::string& webBase,
                       const std::string& caFile, const std::string& suffix);

// The real zelqar-service, on ports it picks itself.
class LocalService {
public:
    ~LocalService();
    // `folder` keeps the certificates, the database and the log across
    // restarts; the log goes to `logFile` instead when one is given, and
    // `options` go to the program after its own.
    bool start(const std::string& folder, const std::string& suffix, const std::string& logFile = "",
               const std::vector<std::string>& options = {});
    // SIGTERM, then waits; true when it ended by itself with status 0.
    bool stop();
    // The same in two steps: the signal, then a wait of at most `timeoutMs`
    // for an end with `status`.
    void signalStop();
    bool stoppedWithin(int timeoutMs, int status = 0);
    std::string secureBase() const;
    std::string webBase() const;
    std::string caFile() const { return folder + "certs/ca.pem"; }
    // The log as it stands once the lines of every reply given so far are
    // in it: the service writes them on a thread of its own.
    std::string logText();
    // For a test that changes the running service's limits.
    pid_t processId() const { return process.processId(); }

private:
    ChildProcess process;
    std::string folder;
    int webPort = 0, securePort = 0;
    int marks = 0;
};

// One request as a fixture server saw it.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    std::string cookie;  // the Cookie header, empty when none was sent
};

// An HTTP and an HTTPS server in this process. Answers are set per path;
// a path without an answer gets 404.
class FixtureServers {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // The HTTPS side uses `certDir`'s server certificate.
    explicit FixtureServers(const std::string& certDir);
    ~FixtureServers();
    void answer(const std::string& path, Handler handler);
    // A 200 reply with `body`, optionally setting a cookie.
    void answerText(const std::string& path, const std::string& body,
                    const std::string& setCookie = "");
    std::string secureBase() const;
    std::string webBase() const;
    std::vector<RecordedRequest> requests();
    void clearRequests();

private:
    void route(const httplib::Request& request, httplib::Response& response);

    httplib::Server web;
    std::unique_ptr<httplib::SSLServer> secure;
    std::thread webThread, secureThread;
    int webPort = 0, securePort = 0;
    std::mutex lock;
    std::vector<std::pair<std::string, Handler>> handlers;
    std::vector<RecordedRequest> recorded;
};

// Fixture servers over a certificate pair made in `dir`"certs", with the
// online client's settings pointed at them and `suffix` as the secret;
// null when the certificates cannot be made.
std::unique_ptr<FixtureServers> serveOnlineFixtures(const std::string& dir, const std::string& suffix);

} // namespace TestSupport
