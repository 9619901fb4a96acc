#pragma once
// A request as the service's routes see it and the reply they give, and
// the reply's bytes on the wire.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct CRequest {
    std::string method;         // "GET", "HEAD", "POST", ...
    std::string target;         // as sent: path and query
    std::string cookie;         // the first Cookie header, empty when none
    std::string body;
    std::string remoteAddress;  // the client's IP address
    // By when the connection must have answered; it is cut soon after.
    std::chrono::steady_clock::time_point deadline;
};

struct CReply {
    int status = 404;
    std::string body;
    std::string type;       // Content-Type; none when empty
    std::string setCookie;  // Set-Cookie; none when empty
};

// A route answers through this, at once or (a hiscore) once it is stored.
using Responder = std::function<void(const CReply&)>;

CReply textReply(int status, const std::string& body, const char* type = "text/plain");
CReply emptyReply(int status);

// The status line, the headers (each connection serves one request and
// closes) and, unless `headOnly`, the body.
std::string replyBytes(const CReply& reply, bool headOnly);

// What routes match: the segments of the target's path (before its query
// or fragment), each with its %XX escapes decoded, so that an escaped '/'
// stays inside its segment and no route is reached by an address that
// only spells its slashes. None for a target that is no path ("*", or an
// absolute address).
using PathSegments = std::vector<std::string>;
PathSegments pathSegments(const std::string& target);

// The request methods of HTTP/1.1; any other is a malformed request.
bool isKnownMethod(const std::string& method);
