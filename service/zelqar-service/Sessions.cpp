#include "Sessions.h"
#include "ServiceText.h"

#include <algorithm>

namespace {

// Sessions live long enough for one online operation of the game.
constexpr auto SESSION_LIFETIME = std::chrono::minutes(10);
constexpr std::size_t MAX_SESSIONS = 10000;

} // namespace

std::string cookieValue(const std::string& cookieHeader, const std::string& name)
{
    std::size_t start = 0;
    while (start < cookieHeader.size()) {
        std::size_t end = cookieHeader.find(';', start);
        if (end == std::string::npos)
            end = cookieHeader.size();
        std::string pair = cookieHeader.substr(start, end - start);
        std::size_t first = pair.find_first_not_of(' ');
        if (first != std::string::npos) {
            pair = pair.substr(first);
            if (pair.compare(0, name.size() + 1, name + "=") == 0)
                return pair.substr(name.size() + 1);
        }
        start = end + 1;
    }
    return "";
}

CSessions::Entry* CSessions::find(const std::string& cookieHeader)
{
    auto it = entries.find(cookieValue(cookieHeader, SESSION_COOKIE));
    if (it == entries.end())
        return nullptr;
    if (std::chrono::steady_clock::now() - it->second.touched > SESSION_LIFETIME) {
        erase(it);
        return nullptr;
    }
    return &it->second;
}

CSessions::Entries::iterator CSessions::erase(Entries::iterator it)
{
    auto holder = sessionsPerAddress.find(it->second.address);
    if (--holder->second == 0)
        sessionsPerAddress.erase(holder);
    return entries.erase(it);
}

void CSessions::evictOldestOf(const std::string& address)
{
    auto oldest = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->second.address == address &&
            (oldest == entries.end() || it->second.touched < oldest->second.touched))
            oldest = it;
    if (oldest != entries.end())
        erase(oldest);
}

// A full table gives up the oldest session of the client address that holds
// the most: a flood of new sessions from one address, or from a few,
// evicts its own sessions and not a player's, whose challenge waits for
// its submission.
void CSessions::prune()
{
    auto now = std::chrono::steady_clock::now();
    for (auto it = entries.begin(); it != entries.end();)
        it = now - it->second.touched > SESSION_LIFETIME ? erase(it) : std::next(it);
    while (entries.size() >= MAX_SESSIONS) {
        auto most = std::max_element(sessionsPerAddress.begin(), sessionsPerAddress.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        evictOldestOf(most->first);
    }
}

std::string CSessions::open(const std::string& cookieHeader, const std::string& address, bool& created)
{
    std::lock_guard<std::mutex> guard(lock);
    created = false;
    if (Entry* entry = find(cookieHeader)) {
        entry->touched = std::chrono::steady_clock::now();
        return cookieValue(cookieHeader, SESSION_COOKIE);
    }
    prune();
    std::string id = randomHex(16);
    Entry& entry = entries[id];
    entry.address = address;
    entry.touched = std::chrono::steady_clock::now();
    sessionsPerAddress[address] += 1;
    created = true;
    return id;
}

std::string CSessions::newChallenge(const std::string& session)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(session);
    if (it == entries.end())
        return "";
    it->second.touched = std::chrono::steady_clock::now();
    return it->second.challenge = randomHex(16);
}

std::string CSessions::newToken(const std::string& session)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(session);
    if (it == entries.end())
        return "";
    it->second.touched = std::chrono::steady_clock::now();
    return it->second.token = randomHex(16);
}

std::string CSessions::takeChallenge(const std::string& cookieHeader)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry* entry = find(cookieHeader);
    if (!entry)
        return "";
    std::string challenge;
    challenge.swap(entry->challenge);
    return challenge;
}

bool CSessions::takeToken(const std::string& cookieHeader, const std::string& token)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry* entry = find(cookieHeader);
    if (!entry || entry->token.empty())
        return false;
    bool match = sameText(entry->token, token);
    entry->token.clear();
    return match;
}
