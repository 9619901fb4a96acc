/*
 * Builds replies and their bytes on the wire, and cuts a request's target into the segments that
 * routes match. textReply() and emptyReply() fill a reply, and replyBytes() turns it into one
 * string, leaving out the header of each empty optional field. pathSegments() splits first and
 * decodes each piece afterwards. No function here keeps state between calls.
 */
#include "HttpMessages.h"
#include "ServiceText.h"

#include <algorithm>
#include <iterator>

namespace {

// A status without a case still goes out, but as "Unknown", so a new status needs its phrase here.
const char* reasonOf(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

} // namespace

CReply textReply(int status, const std::string& body, const char* type)
{
    return {status, body, type, ""};
}

CReply emptyReply(int status)
{
    return {status, "", "", ""};
}

std::string replyBytes(const CReply& reply, bool headOnly)
{
    // The length is the body's even when `headOnly` leaves the body out, so a HEAD reply announces
    // the size that GET would send.
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) +
                        "\r\nConnection: close\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (!reply.type.empty())
        bytes += "Content-Type: " + reply.type + "\r\n";
    if (!reply.setCookie.empty())
        bytes += "Set-Cookie: " + reply.setCookie + "\r\n";
    bytes += "\r\n";
    if (!headOnly)
        bytes += reply.body;
    return bytes;
}

namespace {

// An escape that is not one stays as it was written.
std::string decodedSegment(const std::string& segment)
{
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); i++) {
        // Both digits must lie inside the segment: "%4" at its end is kept as text. For "%41", 4 *
        // 16 + 1 = 65 gives 'A'. Decoded characters are not looked at again, so "%2541" becomes
        // "%41".
        int high = segment[i] == '%' && i + 2 < segment.size() ? hexValue(segment[i + 1]) : -1;
        int low = high >= 0 ? hexValue(segment[i + 2]) : -1;
        if (low >= 0) {
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += segment[i];
        }
    }
    return decoded;
}

} // namespace

PathSegments pathSegments(const std::string& target)
{
    std::string path = target.substr(0, target.find_first_of("?#"));
    PathSegments segments;
    if (path.empty() || path[0] != '/')
        return segments;
    // The min() turns "no more slashes" into the path's end, which ends the loop. "/a/" gives "a"
    // and an empty segment, and "/" gives one empty segment.
    for (std::size_t start = 1;;) {
        std::size_t end = std::min(path.find('/', start), path.size());
        segments.push_back(decodedSegment(path.substr(start, end - start)));
        if (end == path.size())
            return segments;
        start = end + 1;
    }
}

bool isKnownMethod(const std::string& method)
{
    static const char* const METHODS[] = {"GET",     "HEAD",  "POST",  "PUT", "DELETE",
                                          "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
    // The comparison is exact, so "get" is not a known method.
    return std::any_of(std::begin(METHODS), std::end(METHODS), [&](const char* m) { return method == m; });
}
