#pragma once
// One blocking HTTP or HTTPS exchange at a time over a libcurl easy handle.
// Cookies live in memory for the client's lifetime only, so requests that
// belong together (a challenge and its submission, a token and its download)
// share one client, and nothing carries over to the next operation.

#include <cstddef>
#include <curl/curl.h>
#include <string>

// Replies above this are refused: no reply of the service comes near it.
constexpr std::size_t HTTP_REPLY_LIMIT = 64 * 1024;
constexpr long HTTP_TIMEOUT_SECONDS = 60;

class CHttpClient {
public:
    CHttpClient();
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Drops the handle (and its cookies) and makes a fresh one.
    void reset();
    // The body of a 2xx reply; the empty text on any failure.
    std::string get(const std::string& url);
    // Sends `body` as a form-encoded POST; true on a 2xx reply.
    bool post(const std::string& url, const std::string& body);
    // What became of the last request, for the log: why no answer came, or
    // the server's status and the start of its reply.
    const std::string& lastOutcome() const { return outcome; }
    // The status of the last request's reply; 0 when none came.
    long lastStatus() const { return status; }

private:
    bool perform(const std::string& url, std::string& sink);

    CURL* easy = nullptr;
    std::string outcome;
    long status = 0;
};

extern CHttpClient* gHttpClient;   // the client of the operation under way
extern std::string gHttpReply;     // body of the last GET
extern char gHttpErrorBuffer[CURL_ERROR_SIZE];
extern std::string gHttpCaFile;    // CA bundle to trust; empty: the system's

// Ends the operation under way: frees gHttpClient (if any) and clears it.
void freeHttpClient();

// The characters that stand for themselves anywhere in a URL: A-Z a-z 0-9
// and - . _ ~ (RFC 3986's unreserved set).
bool isUnreservedUrlCharacter(char c);

// libcurl write callback: appends to the std::string in `target`, refusing
// (and so failing the transfer) past HTTP_REPLY_LIMIT.
std::size_t writeToString(char* data, std::size_t size, std::size_t count, void* target);
