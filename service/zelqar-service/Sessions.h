#pragma once
// Sessions of the secure server, kept by a cookie: each holds the last
// challenge and game-data token handed out, each good for one use.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

constexpr const char* SESSION_COOKIE = "zelqar_session";

class CSessions {
public:
    // The session named in a Cookie header, or a new one when it names none
    // that is known; `created` tells which.
    std::string open(const std::string& cookieHeader, bool& created);
    std::string newChallenge(const std::string& session);
    std::string newToken(const std::string& session);
    // The session's challenge, which is used up by taking it (empty when
    // there is none).
    std::string takeChallenge(const std::string& cookieHeader);
    // Whether `token` is the session's token; used up either way.
    bool takeToken(const std::string& cookieHeader, const std::string& token);

private:
    struct Entry {
        std::string challenge;
        std::string token;
        std::chrono::steady_clock::time_point touched;
    };
    Entry* find(const std::string& cookieHeader);
    void prune();

    std::mutex lock;
    std::map<std::string, Entry> entries;
};

// The value of cookie `name` in a Cookie header; empty when absent.
std::string cookieValue(const std::string& cookieHeader, const std::string& name);
