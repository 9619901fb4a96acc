#include "online/HttpClient.h"

#include <mutex>

CHttpClient* gHttpClient = nullptr;
std::string gHttpReply;
char gHttpErrorBuffer[CURL_ERROR_SIZE];
std::string gHttpCaFile;

namespace {

// libcurl's global set-up is not thread-safe and need only run once.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// Only the URL's own scheme may be spoken, and only http or https: a
// mistyped address must not reach curl's other protocols.
const char* protocolOf(const std::string& url)
{
    if (url.compare(0, 8, "https://") == 0)
        return "https";
    if (url.compare(0, 7, "http://") == 0)
        return "http";
    return nullptr;
}

// A reply's first line as the log may show it: printable ASCII only, and
// short, whatever the server sent.
std::string shownStart(const std::string& reply)
{
    constexpr std::size_t SHOWN = 60;
    std::string shown;
    for (char c : reply.substr(0, reply.find_first_of("\r\n"))) {
        if (shown.size() == SHOWN)
            return shown + "...";
        shown += c >= 32 && c < 127 ? c : '?';
    }
    return shown;
}

} // namespace

void freeHttpClient()
{
    delete gHttpClient;
    gHttpClient = nullptr;
}

bool isUnreservedUrlCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

std::size_t writeToString(char* data, std::size_t size, std::size_t count, void* target)
{
    if (!data || !target)
        return 0;
    std::size_t bytes = size * count;
    std::string& text = *static_cast<std::string*>(target);
    if (text.size() + bytes > HTTP_REPLY_LIMIT)
        return 0;
    text.append(data, bytes);
    return bytes;
}

CHttpClient::CHttpClient()
{
    reset();
}

CHttpClient::~CHttpClient()
{
    if (easy)
        curl_easy_cleanup(easy);
}

void CHttpClient::reset()
{
    if (easy)
        curl_easy_cleanup(easy);
    initialiseCurlOnce();
    easy = curl_easy_init();
    outcome = easy ? "no request made" : "libcurl made no handle";
}

bool CHttpClient::perform(const std::string& url, std::string& sink)
{
    status = 0;
    const char* protocol = protocolOf(url);
    if (!protocol) {
        outcome = "no http or https address: \"" + shownStart(url) + "\"";
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocol);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!gHttpCaFile.empty()) {
        // A configured bundle is the only trust: the system folder is not
        // consulted beside it.
        curl_easy_setopt(easy, CURLOPT_CAINFO, gHttpCaFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, HTTP_TIMEOUT_SECONDS);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, gHttpErrorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

    gHttpErrorBuffer[0] = 0;
    CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK) {
        outcome = std::string("no answer: ") + (gHttpErrorBuffer[0] ? gHttpErrorBuffer : curl_easy_strerror(code));
        return false;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    outcome = "the server answered " + std::to_string(status) + " \"" + shownStart(sink) + "\"";
    // Redirects, error pages and the like are not the service's answer.
    return status >= 200 && status < 300;
}

std::string CHttpClient::get(const std::string& url)
{
    gHttpReply.clear();
    if (!easy)
        return "";
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (!perform(url, gHttpReply)) {
        gHttpReply.clear();
        return "";
    }
    return gHttpReply;
}

bool CHttpClient::post(const std::string& url, const std::string& body)
{
    if (!easy)
        return false;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    // The status alone decides; the reply's start is kept for the log, and
    // must not reach standard output.
    std::string reply;
    return perform(url, reply);
}
