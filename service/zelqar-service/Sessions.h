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
    // The session named in a Cookie header, or a new one for the client at
    // `address` when it names none that is known; `created` tells which.
    std::string open(const std::string& cookieHeader, const std::string& address, bool& created);
    // A new challenge or token for an open session; empty when the session
    // was given up since it was opened.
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
        std::string address;
        std::chrono::steady_clock::time_point touched;
    };
    using Entries = std::map<std::string, Entry>;
    Entry* find(const std::string& cookieHeader);
    Entries::iterator erase(Entries::iterator it);
    void prune();
    void evictOldestOf(const std::string& address);

    std::mutex lock;
    Entries entries;
    std::map<std::string, std::size_t> sessionsPerAddress;
};

// The value of cookie `name` in a Cookie header; empty when absent.
std::string cookieValue(const std::string& cookieHeader, const std::string& name);
