#include "Sessions.h"
#include "ServiceText.h"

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
        entries.erase(it);
        return nullptr;
    }
    return &it->second;
}

void CSessions::prune()
{
    auto now = std::chrono::steady_clock::now();
    for (auto it = entries.begin(); it != entries.end();)
        it = now - it->second.touched > SESSION_LIFETIME ? entries.erase(it) : std::next(it);
    while (entries.size() >= MAX_SESSIONS) {
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->second.touched < oldest->second.touched)
                oldest = it;
        entries.erase(oldest);
    }
}

std::string CSessions::open(const std::string& cookieHeader, bool& created)
{
    std::lock_guard<std::mutex> guard(lock);
    created = false;
    if (Entry* entry = find(cookieHeader)) {
        entry->touched = std::chrono::steady_clock::now();
        return cookieValue(cookieHeader, SESSION_COOKIE);
    }
    prune();
    std::string id = randomHex(16);
    entries[id].touched = std::chrono::steady_clock::now();
    created = true;
    return id;
}

std::string CSessions::newChallenge(const std::string& session)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry& entry = entries[session];
    entry.touched = std::chrono::steady_clock::now();
    return entry.challenge = randomHex(16);
}

std::string CSessions::newToken(const std::string& session)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry& entry = entries[session];
    entry.touched = std::chrono::steady_clock::now();
    return entry.token = randomHex(16);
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
