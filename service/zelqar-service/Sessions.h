#pragma once
// Sessions of the secure server, kept by a cookie: each holds the last
// challenge and game-data token handed out, each good for one use.

#include "AddressCounts.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>

constexpr const char* SESSION_COOKIE = "zelqar_session";
// Sessions kept at once; a full table gives one up for each new one.
constexpr std::size_t MAX_SESSIONS = 10000;

class CSessions {
public:
    explicit CSessions(std::size_t capacity = MAX_SESSIONS)
        : capacity(capacity)
    {
    }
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
    using Clock = std::chrono::steady_clock;
    // Sessions by when they were last used, oldest first.
    using ByAge = std::set<std::pair<Clock::time_point, std::string>>;
    struct Entry {
        std::string challenge;
        std::string token;
        std::string address;
        Clock::time_point touched;
    };
    using Entries = std::map<std::string, Entry>;

    Entry* find(const std::string& cookieHeader);
    Entry* touch(Entries::iterator it);
    void add(const std::string& id, const std::string& address);
    void erase(Entries::iterator it);
    void recount(const std::string& address, std::size_t before, std::size_t after);
    void prune();

    // Every step below finds its session in logarithmic time: the table is
    // used by every challenge and token, and may hold thousands.
    const std::size_t capacity;
    std::mutex lock;
    Entries entries;
    ByAge byAge;
    std::map<std::string, ByAge> byAddress;
    AddressCounts byCount;  // addresses by how many sessions they hold
};

// The value of cookie `name` in a Cookie header; empty when absent.
std::string cookieValue(const std::string& cookieHeader, const std::string& name);
