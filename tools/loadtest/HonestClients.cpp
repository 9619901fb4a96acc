/*
 * Measures a running service from the client side, in two ways. The probe makes timed GETs through
 * libcurl, one after another, and sorts them into samples and failures. The submitters loop over
 * pairs of raw TLS exchanges, where the challenge, cookie and TLS session from the first reply
 * feed the second request. runSubmitters forks workers, each worker runs its share of submitters
 * on threads, and the figures travel back to the parent as text through a pipe. Threads write only
 * their own figures, which are merged after the join, so no lock is needed there.
 */
#include "HonestClients.h"
#include "ServiceText.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <memory>
#include <sstream>
#include <thread>

namespace {

// A long because curl_easy_setopt is variadic and reads exactly that type for CURLOPT_TIMEOUT.
constexpr long REQUEST_TIMEOUT_SECONDS = 10;
const auto PROBE_INTERVAL = std::chrono::milliseconds(20);
constexpr int SUBMITTER_PROCESSES = 4;
const auto RETRY_DELAY = std::chrono::milliseconds(100);
const std::string INSTALLATION = "0123456789abcdef0123456789abcdef";

// Returning anything but the full byte count would make libcurl abort the transfer as a write
// error.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// `reply` is handed over by address, so it must outlive the transfer; libcurl copies the two
// strings itself.
void prepare(CURL* easy, const std::string& url, const std::string& caFile, std::string& reply)
{
    reply.clear();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, REQUEST_TIMEOUT_SECONDS);
    // Keeps libcurl from using signals for its timeouts, which would not be sound in a program
    // with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
}

long statusOf(CURL* easy)
{
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// One GET on a new client; the milliseconds it took, or -1 when its reply
// was not `accepted`.
template <class Accepted>
double timedGet(const std::string& url, const std::string& caFile, Accepted accepted)
{
    CURL* easy = curl_easy_init();
    std::string reply;
    prepare(easy, url, caFile, reply);
    // The clock starts after the handle is set up, so the time covers the connection, any TLS
    // handshake and the transfer, but not the client's own preparation.
    LoadClock::time_point start = LoadClock::now();
    bool good = curl_easy_perform(easy) == CURLE_OK && statusOf(easy) == 200 && accepted(reply);
    double taken = millisecondsSince(start);
    curl_easy_cleanup(easy);
    return good ? taken : -1;
}

// One request on a new TLS connection from `from`, as the submitters send
// them: blocking, with the reply read to the service's close. The reply's
// status is 0 when no reply came in time, -1 when the exchange failed.
struct Exchange {
    // Stays -1 until something better is known, so an early way out reads as a failed exchange.
    int status = -1;
    std::string body;
    std::string cookie;      // "zelqar_session=..." of a Set-Cookie header
    SSL_SESSION* session = nullptr;  // the TLS session, to resume; owned
};

// `resumed` is a TLS session to resume, as libcurl resumes one for the
// second request of a game's client.
Exchange exchange(SSL_CTX* context, int port, const std::string& from, const std::string& request,
                  SSL_SESSION* resumed = nullptr)
{
    Exchange result;
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // These limits hold for each blocking socket call, not for the exchange as a whole: a reply
    // that trickles in may take longer in total.
    timeval limit = {REQUEST_TIMEOUT_SECONDS, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The local port stays 0, so the system picks one; only the source address is fixed by the
    // bind.
    sockaddr_in local = {}, remote = {};
    local.sin_family = remote.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    remote.sin_port = htons(uint16_t(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SSL* ssl = SSL_new(context);
    // The session has to be set before SSL_connect, since the client offers it in its first
    // handshake message.
    if (resumed)
        SSL_set_session(ssl, resumed);
    std::string reply;
    // The steps depend on each other and stop at the first that fails; the reply is read only once
    // the whole request was written.
    if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 && SSL_set_fd(ssl, sock) == 1 &&
        SSL_connect(ssl) == 1 && SSL_write(ssl, request.data(), int(request.size())) == int(request.size())) {
        char chunk[4096];
        // Ends on the service's close, on an error or on the receive limit alike; what the
        // exchange came to is decided below from the text that arrived.
        for (int n; (n = SSL_read(ssl, chunk, sizeof chunk)) > 0;)
            reply.append(chunk, std::size_t(n));
        // A provisional status, kept only if the reply turns out not to be a complete HTTP head: 0
        // for a wait that ran out with nothing received, else -1.
        result.status = errno == EAGAIN && reply.empty() ? 0 : -1;
        // Takes a reference of its own, so the session survives SSL_free below and the caller must
        // free it. It is taken after the reading because TLS 1.3 delivers session tickets after
        // the handshake.
        result.session = SSL_get1_session(ssl);
    } else {
        result.status = errno == EAGAIN ? 0 : -1;
    }
    SSL_free(ssl);
    ::close(sock);
    std::size_t bodyStart = reply.find("\r\n\r\n");
    // Also the way out for an exchange that never connected, as its reply is empty. The prefix is
    // 9 characters long, so the status digits start at offset 9: "HTTP/1.1 200 OK" gives 200.
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0 || bodyStart == std::string::npos)
        return result;
    result.status = std::atoi(reply.c_str() + 9);
    result.body = reply.substr(bodyStart + 4);
    std::size_t cookie = reply.find("Set-Cookie: ");
    // One comparison covers two cases: a match inside the body is ignored, and npos, the largest
    // value, is never below bodyStart. The cookie starts after the 12 characters of "Set-Cookie: "
    // and stops before the first semicolon, leaving its attributes out.
    if (cookie < bodyStart)
        result.cookie = reply.substr(cookie + 12, reply.find(';', cookie) - cookie - 12);
    return result;
}

// A submitter: a challenge, then a hiscore posted with the challenge's
// cookie, one submission after another until `end`.
class CSubmitter {
public:
    // `settings` is kept by reference and `context` is borrowed, so both must outlive the
    // submitter. The source address is fixed here, and every request of this submitter comes from
    // it.
    CSubmitter(const CSubmitSettings& settings, SSL_CTX* context, int index)
        : settings(settings), context(context), index(index),
          from(settings.besideCrowd ? playerAddress(index) : crowdAddress(index))
    {
    }

    // `end` is looked at only between submissions, so one begun just before it still runs to its
    // finish and is counted.
    void run(LoadClock::time_point end)
    {
        while (LoadClock::now() < end) {
            submitOnce();
            std::this_thread::sleep_for(settings.pause);
        }
    }

    CSubmitFigures figures;

private:
    void submitOnce()
    {
        // Two clocks run: this one covers challenge and post together, `posted` below the post
        // alone.
        LoadClock::time_point started = LoadClock::now();
        Exchange challenge = exchange(context, settings.securePort, from,
                                      "GET /comms/announce HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Without a 32-character challenge and a cookie there is nothing to post. Both ways out of
        // a submission free the session they hold; SSL_SESSION_free accepts null.
        if (challenge.status != 200 || challenge.body.size() != 32 || challenge.cookie.empty()) {
            SSL_SESSION_free(challenge.session);
            return failed(challenge);
        }
        // Read before `sequence` moves on in the next line, so name and score step together:
        // submitter 3 sends "L3x0" with 1000, then "L3x1" with 1001. The index in the name keeps
        // submitters apart, so an acknowledged name points to one submission.
        int score = 1000 + sequence;
        std::string name = "L" + std::to_string(index) + "x" + std::to_string(sequence++);
        // The version, game number, installation and score hashed here are the ones sent in the
        // body below, so a change to one must be made in both. The suffix enters the inner hash
        // only and is not sent.
        std::string digest =
            md5Hex("1.0" + md5Hex(challenge.body + settings.suffix) + "4" + INSTALLATION + std::to_string(score));
        std::string body = "v=1.0&game_id=4&sn=" + INSTALLATION + "&name=" + name + "&topscore=" +
                           std::to_string(score) + "&awards=&new_hs=" + digest;
        LoadClock::time_point posted = LoadClock::now();
        Exchange stored = exchange(context, settings.securePort, from,
                                   "POST /comms/ghs/4 HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + challenge.cookie +
                                       "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body,
                                   challenge.session);
        // The resumed session was needed until the second exchange ended, so it is freed only now.
        SSL_SESSION_free(challenge.session);
        SSL_SESSION_free(stored.session);
        // A 200 with any other body counts as an error, so `acknowledged` holds only rows the
        // service said it stored.
        if (stored.status != 200 || stored.body != "stored")
            return failed(stored);
        figures.acknowledged.push_back({name, posted});
        figures.submission.push_back(millisecondsSince(started));
        figures.post.push_back(millisecondsSince(posted));
    }

    // A client that failed waits a moment before it tries again, as a
    // player would, instead of hammering a service that is not there.
    void failed(const Exchange& exchange)
    {
        // Only a status of 0 is a timeout; a 503, a refused connection or an unexpected body all
        // land in `errors`.
        if (exchange.status == 0)
            figures.timeouts++;
        else
            figures.errors++;
        std::this_thread::sleep_for(RETRY_DELAY);
    }

    const CSubmitSettings& settings;
    SSL_CTX* context;
    int index;
    std::string from;
    // Advances once per post attempted, not per challenge, so a failed post leaves a gap in the
    // names and a failed challenge does not.
    int sequence = 0;
};

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

double askVersion(int webPort, const std::string& caFile)
{
    return timedGet("http://127.0.0.1:" + std::to_string(webPort) + "/comms/version/4", caFile,
                    [](const std::string& reply) { return reply == "1.0"; });
}

double askChallenge(int securePort, const std::string& caFile)
{
    return timedGet("https://127.0.0.1:" + std::to_string(securePort) + "/comms/announce", caFile,
                    [](const std::string& reply) { return reply.size() == 32; });
}

// The two requests run in turn, so a slow answer to one delays the next sample of both. `end` is
// checked once a round, and a round begun before it is completed.
CProbeFigures runProbe(int webPort, int securePort, const std::string& caFile, LoadClock::time_point end)
{
    CProbeFigures figures;
    // A negative time is timedGet's mark for a failure; it is counted and kept out of the samples,
    // where it would pull the percentiles down.
    auto record = [](double taken, std::vector<double>& samples, int& failed) {
        if (taken < 0)
            failed++;
        else
            samples.push_back(taken);
    };
    while (LoadClock::now() < end) {
        record(askVersion(webPort, caFile), figures.version, figures.versionFailed);
        record(askChallenge(securePort, caFile), figures.challenge, figures.challengeFailed);
        std::this_thread::sleep_for(PROBE_INTERVAL);
    }
    return figures;
}

// Submitters `first` to `first + count - 1`, a thread each.
CSubmitFigures runSubmitterThreads(const CSubmitSettings& settings, int first, int count, LoadClock::time_point end)
{
    // One context serves all the threads. With peer verification on, a handshake fails unless the
    // service's certificate chains to `caFile`.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, settings.caFile.c_str(), nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    std::vector<std::unique_ptr<CSubmitter>> submitters;
    std::vector<std::thread> threads;
    // All submitters are made before the first thread starts: the threads hold references to
    // elements of this vector, and a later push_back could move those elements.
    for (int i = first; i < first + count; i++)
        submitters.push_back(std::make_unique<CSubmitter>(settings, context, i));
    for (auto& submitter : submitters)
        threads.emplace_back([&submitter, end] { submitter->run(end); });
    CSubmitFigures figures;
    for (std::size_t i = 0; i < threads.size(); i++) {
        // The join comes before the figures are read, as the thread writes them without a lock
        // until it ends.
        threads[i].join();
        const CSubmitFigures& part = submitters[i]->figures;
        append(figures.acknowledged, part.acknowledged);
        append(figures.submission, part.submission);
        append(figures.post, part.post);
        figures.errors += part.errors;
        figures.timeouts += part.timeouts;
    }
    // Only after every join, since the submitters use the context until then.
    SSL_CTX_free(context);
    return figures;
}

namespace {

// A process's figures as lines: "A name nanoseconds", "S ms", "P ms",
// "E count", "T count". The steady clock is the system's, the same in
// every process.
std::string linesOf(const CSubmitFigures& figures)
{
    // The reader splits at white space, so names must contain none; "L3x0" posted at 5 s on the
    // clock becomes "A L3x0 5000000000". Times keep the six decimals of std::to_string.
    std::string text;
    for (const CAcknowledged& acknowledged : figures.acknowledged)
        text += "A " + acknowledged.name + " " +
                std::to_string(std::chrono::nanoseconds(acknowledged.posted.time_since_epoch()).count()) + "\n";
    for (double ms : figures.submission)
        text += "S " + std::to_string(ms) + "\n";
    for (double ms : figures.post)
        text += "P " + std::to_string(ms) + "\n";
    return text + "E " + std::to_string(figures.errors) + "\nT " + std::to_string(figures.timeouts) + "\n";
}

void addLines(const std::string& text, CSubmitFigures& figures)
{
    std::istringstream lines(text);
    long long posted = 0;
    // Takes the text in pairs, and "A" fetches a third word. Counts are added, not assigned, so
    // calling this once per worker sums them all.
    for (std::string kind, value; lines >> kind >> value;) {
        if (kind == "A" && lines >> posted)
            figures.acknowledged.push_back(
                {value, LoadClock::time_point(std::chrono::duration_cast<LoadClock::duration>(
                            std::chrono::nanoseconds(posted)))});
        else if (kind == "S")
            figures.submission.push_back(std::stod(value));
        else if (kind == "P")
            figures.post.push_back(std::stod(value));
        else if (kind == "E")
            figures.errors += std::stoi(value);
        else if (kind == "T")
            figures.timeouts += std::stoi(value);
    }
}

std::string readAll(int descriptor)
{
    std::string text;
    char chunk[65536];
    // Blocks until every write end of the pipe is closed, which happens when the worker exits.
    for (ssize_t n; (n = ::read(descriptor, chunk, sizeof chunk)) > 0;)
        text.append(chunk, std::size_t(n));
    return text;
}

} // namespace

// The submitters run in a few processes: OpenSSL's locks, shared by every
// thread of a process, would make the load program's own handshakes its
// bottleneck.
CSubmitFigures runSubmitters(const CSubmitSettings& settings)
{
    // Fixed before the first fork, so all workers stop at the same moment however late each one
    // started.
    LoadClock::time_point end = LoadClock::now() + std::chrono::duration_cast<LoadClock::duration>(
                                                       std::chrono::duration<double>(settings.seconds));
    std::vector<std::pair<pid_t, int>> workers;
    for (int w = 0; w < SUBMITTER_PROCESSES; w++) {
        // Multiplying before dividing spreads a remainder without gaps or overlaps: 10 clients
        // over 4 processes start at 0, 2, 5 and 7, with 2, 3, 2 and 3 clients.
        int first = settings.clients * w / SUBMITTER_PROCESSES;
        int count = settings.clients * (w + 1) / SUBMITTER_PROCESSES - first;
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            break;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            // The worker reports only when all its threads are done. It leaves through _exit, so
            // the exit handlers and stdio buffers copied from the parent are not run or flushed a
            // second time.
            std::string text = linesOf(runSubmitterThreads(settings, first, count, end));
            for (std::size_t sent = 0; sent < text.size();) {
                // A write may take only part of the text, and blocks while the pipe is full until
                // the parent reads.
                ssize_t n = ::write(pipeEnds[1], text.data() + sent, text.size() - sent);
                if (n <= 0)
                    break;
                sent += std::size_t(n);
            }
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        // The parent has closed its write end by now. If it kept it, or let later workers inherit
        // it, readAll would never see the end of the text.
        workers.push_back({pid, pipeEnds[0]});
    }
    CSubmitFigures figures;
    // Each pipe is drained before its worker is waited for: a worker with more text than the pipe
    // holds cannot exit until it is read, and waiting first would block both for good.
    for (auto [pid, descriptor] : workers) {
        addLines(readAll(descriptor), figures);
        ::close(descriptor);
        ::waitpid(pid, nullptr, 0);
    }
    return figures;
}
