/*
 * Keeps the session table in one map and three indexes: by age, by age within an address, and by
 * how many sessions an address holds. The public methods take the mutex and then use the private
 * ones, which expect it held and must not lock again. A request opens a session first, then asks
 * for a challenge or token by its id, and a later request takes that back through its cookie.
 */
#include "Sessions.h"
#include "ServiceText.h"


namespace {

// Sessions live long enough for one online operation of the game.
constexpr auto SESSION_LIFETIME = std::chrono::minutes(10);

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
            // Comparing with the "=" included keeps a cookie whose name merely starts the same
            // from matching. For "a=1; zelqar_session=ab" the second pair loses its leading space
            // and yields "ab".
            if (pair.compare(0, name.size() + 1, name + "=") == 0)
                return pair.substr(name.size() + 1);
        }
        start = end + 1;
    }
    return "";
}

// Drops an expired session on the way, so callers see it as unknown. The pointer is good only
// under the lock and until the entry is erased.
CSessions::Entry* CSessions::find(const std::string& cookieHeader)
{
    auto it = entries.find(cookieValue(cookieHeader, SESSION_COOKIE));
    if (it == entries.end())
        return nullptr;
    if (Clock::now() - it->second.touched > SESSION_LIFETIME) {
        erase(it);
        return nullptr;
    }
    return &it->second;
}

CSessions::Entry* CSessions::touch(Entries::iterator it)
{
    Entry& entry = it->second;
    ByAge& ofAddress = byAddress[entry.address];
    // The old time is part of both index keys, so they must go before `touched` changes;
    // afterwards they could no longer be found.
    byAge.erase({entry.touched, it->first});
    ofAddress.erase({entry.touched, it->first});
    entry.touched = Clock::now();
    byAge.insert({entry.touched, it->first});
    ofAddress.insert({entry.touched, it->first});
    return &entry;
}

void CSessions::add(const std::string& id, const std::string& address)
{
    Entry& entry = entries[id];
    entry.address = address;
    entry.touched = Clock::now();
    byAge.insert({entry.touched, id});
    ByAge& ofAddress = byAddress[address];
    ofAddress.insert({entry.touched, id});
    recount(address, ofAddress.size() - 1, ofAddress.size());
}

void CSessions::erase(Entries::iterator it)
{
    // `entry` and the id live inside the map node, so the indexes are cleared first and the node
    // goes last.
    const Entry& entry = it->second;
    byAge.erase({entry.touched, it->first});
    auto holder = byAddress.find(entry.address);
    holder->second.erase({entry.touched, it->first});
    std::size_t left = holder->second.size();
    recount(entry.address, left + 1, left);
    if (left == 0)
        byAddress.erase(holder);
    entries.erase(it);
}

void CSessions::recount(const std::string& address, std::size_t before, std::size_t after)
{
    // A third session for an address replaces {2, address} with {3, address}; an address with none
    // left gets no row.
    byCount.erase({before, address});
    if (after > 0)
        byCount.insert({after, address});
}

// A full table gives up the oldest session of the client address that holds
// the most: a flood of new sessions from one address, or from a few,
// evicts its own sessions and not a player's, whose challenge waits for
// its submission.
void CSessions::prune()
{
    auto now = Clock::now();
    // Oldest come first, so the loop can stop at the first session still within its lifetime.
    while (!byAge.empty() && now - byAge.begin()->first > SESSION_LIFETIME)
        erase(entries.find(byAge.begin()->second));
    // Leaves room for the one about to be added: at a capacity of 10000, a full table shrinks to
    // 9999.
    while (entries.size() >= capacity) {
        const ByAge& most = byAddress[byCount.begin()->second];
        erase(entries.find(most.begin()->second));
    }
}

std::string CSessions::open(const std::string& cookieHeader, const std::string& address, bool& created)
{
    std::lock_guard<std::mutex> guard(lock);
    created = false;
    std::string id = cookieValue(cookieHeader, SESSION_COOKIE);
    if (find(cookieHeader)) {
        touch(entries.find(id));
        return id;
    }
    prune();
    id = randomHex(16);
    add(id, address);
    created = true;
    return id;
}

std::string CSessions::newChallenge(const std::string& session)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(session);
    if (it == entries.end())
        return "";
    return touch(it)->challenge = randomHex(16);
}

std::string CSessions::newToken(const std::string& session)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(session);
    if (it == entries.end())
        return "";
    return touch(it)->token = randomHex(16);
}

std::string CSessions::takeChallenge(const std::string& cookieHeader)
{
    std::lock_guard<std::mutex> guard(lock);
    Entry* entry = find(cookieHeader);
    if (!entry)
        return "";
    std::string challenge;
    // The swap leaves the stored challenge empty, so a second take gets nothing. Taking does not
    // renew the session's age.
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
    // Cleared on a mismatch too, so each token allows a single try.
    entry->token.clear();
    return match;
}
