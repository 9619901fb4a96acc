#include "ConnectionTable.h"
#include "Connection.h"

using List = CTablePlace::List;

CConnectionTable::CConnectionTable(std::size_t cap, std::size_t addressShare, std::size_t sessionCap,
                                   const std::string& server, const CStateReport::Log& note)
    : cap(cap), addressShare(addressShare), sessionCap(sessionCap),
      full(note, CStateReport::Ends::whenQuiet,
           "zelqar-service: the " + server +
               " server is full: the connections that have waited longest without a whole request are cut to make "
               "room",
           "zelqar-service: the " + server + " server is no longer full", "connections cut to make room"),
      sessionsTaken(note, CStateReport::Ends::whenQuiet,
                    "zelqar-service: the " + server +
                        " server's TLS sessions are all taken: the address that holds the most gives up its oldest "
                        "waiting one, other newcomers are closed before their handshake",
                    "zelqar-service: the " + server + " server's TLS sessions are no longer all taken",
                    "sessions given up or refused")
{
}

std::list<CConnection*>& CConnectionTable::listOf(List list)
{
    switch (list) {
    case List::waiting: return waiting;
    case List::answering: return answering;
    default: return lingering;
    }
}

void CConnectionTable::put(CConnection& connection, List list)
{
    CTablePlace& place = connection.tablePlace;
    if (place.list != List::none)
        listOf(place.list).erase(place.at);
    if (place.list == List::lingering)
        perAddress[place.address].lingering.erase(place.lingeringAt);
    std::list<CConnection*>& to = listOf(list);
    place.at = to.insert(to.end(), &connection);
    if (list == List::lingering) {
        std::list<CConnection*>& ofAddress = perAddress[place.address].lingering;
        place.lingeringAt = ofAddress.insert(ofAddress.end(), &connection);
    }
    place.list = list;
}

void CConnectionTable::stopWaiting(CTablePlace& place)
{
    if (place.sessionWaiting)
        sessionsOf[place.address].waiting.erase(place.sessionAt);
    place.sessionWaiting = false;
}

// Keeps the order of addresses by sessions held true as one's count
// becomes `held`.
void CConnectionTable::recount(const std::string& address, std::size_t held)
{
    AddressSessions& sessionsHere = sessionsOf[address];
    if (sessionsHere.held > 0)
        byHeld.erase({sessionsHere.held, address});
    sessionsHere.held = held;
    if (held > 0)
        byHeld.insert({held, address});
    else if (sessionsHere.waiting.empty())
        sessionsOf.erase(address);
}

void CConnectionTable::dropSession(CTablePlace& place)
{
    stopWaiting(place);
    if (place.session) {
        --sessions;
        recount(place.address, sessionsOf[place.address].held - 1);
    }
    place.session = false;
}

// The connection no longer counts: it leaves, or is about to be cut.
void CConnectionTable::detach(CConnection& connection)
{
    CTablePlace& place = connection.tablePlace;
    if (place.list == List::none)
        return;
    dropSession(place);
    listOf(place.list).erase(place.at);
    auto here = perAddress.find(place.address);
    if (place.list == List::lingering)
        here->second.lingering.erase(place.lingeringAt);
    place.list = List::none;
    if (--here->second.held == 0)
        perAddress.erase(here);
    if (--total == 0)
        emptied.notify_all();
}

// A connection whose last owner is letting go cannot be locked; it
// closes by itself.
void CConnectionTable::offer(CConnection& victim, Victims& victims)
{
    detach(victim);
    if (std::shared_ptr<CConnection> locked = victim.weak_from_this().lock())
        victims.push_back(std::move(locked));
}

// Cuts the first of `from` (the longest there); its place is free at
// once.
bool CConnectionTable::makeRoom(std::list<CConnection*>& from, Victims& victims)
{
    if (from.empty())
        return false;
    offer(*from.front(), victims);
    return true;
}

// The oldest waiting session of the address that holds the most, when it
// holds at least two more than the newcomer's: a crowd whose addresses hold
// about as many each would otherwise take them from each other in turn,
// each time at the cost of a handshake.
bool CConnectionTable::makeSessionRoom(const std::string& address, Victims& victims)
{
    auto mine = sessionsOf.find(address);
    std::size_t heldHere = mine == sessionsOf.end() ? 0 : mine->second.held;
    for (const auto& [held, holder] : byHeld) {
        if (held < heldHere + 2)
            return false;
        const std::list<CConnection*>& candidates = sessionsOf[holder].waiting;
        if (!candidates.empty()) {
            offer(*candidates.front(), victims);
            return true;
        }
    }
    return false;
}

void CConnectionTable::takeAll(std::list<CConnection*>& from, Victims& victims)
{
    while (makeRoom(from, victims)) {
    }
}

// Outside the lock: letting go of a victim may end it, and its end leaves
// the table.
void CConnectionTable::cut(Victims& victims)
{
    for (const std::shared_ptr<CConnection>& victim : victims)
        victim->cutSoon();
    victims.clear();
}

// The places of an address that holds its share.
CConnectionTable::AddressPlaces* CConnectionTable::atShare(const std::string& address)
{
    auto here = perAddress.find(address);
    return here != perAddress.end() && here->second.held >= addressShare ? &here->second : nullptr;
}

// Whether a newcomer from `address` may have a place, made for it if need
// be: every place but those of requests being answered can be. An address
// that holds its share makes room only from its own answered connections,
// which wait for their clients' close alone: a client that closed one and
// came straight back is not refused for a close the server has yet to see.
bool CConnectionTable::placeFor(const std::string& address)
{
    if (stopping)
        return false;
    if (AddressPlaces* here = atShare(address))
        return !here->lingering.empty();
    return total < cap || !lingering.empty() || !waiting.empty();
}

bool CConnectionTable::admit(CConnection& connection, const std::string& address)
{
    Victims victims;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!placeFor(address))
            return false;
        // A client that has sent its request and waits only for our close
        // goes before one that has yet to send it, and loses nothing.
        if (AddressPlaces* here = atShare(address))
            makeRoom(here->lingering, victims);
        else if (total >= cap && !makeRoom(lingering, victims) && makeRoom(waiting, victims))
            full.occurred();
        connection.tablePlace.address = address;
        ++perAddress[address].held;
        ++total;
        put(connection, List::waiting);
    }
    cut(victims);
    return true;
}

bool CConnectionTable::wouldAdmit(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock);
    return placeFor(address);
}

void CConnectionTable::requestRead(CConnection& connection)
{
    std::lock_guard<std::mutex> guard(lock);
    CTablePlace& place = connection.tablePlace;
    if (place.list == List::none)
        return;
    put(connection, List::answering);
    stopWaiting(place);
}

// Also while the server stops: closed at once, with what the client sent
// since unread, the connection would be reset, and the reset could destroy
// the reply before the client reads it. It leaves once its client closes,
// or the stop cuts it with the rest.
bool CConnectionTable::answered(CConnection& connection)
{
    std::lock_guard<std::mutex> guard(lock);
    if (connection.tablePlace.list == List::none)
        return false;
    put(connection, List::lingering);
    return true;
}

bool CConnectionTable::takeSession(CConnection& connection)
{
    Victims victims;
    {
        std::lock_guard<std::mutex> guard(lock);
        CTablePlace& place = connection.tablePlace;
        if (place.list != List::waiting)
            return false;
        if (sessions >= sessionCap) {
            sessionsTaken.occurred();
            if (!makeSessionRoom(place.address, victims))
                return false;
        }
        ++sessions;
        recount(place.address, sessionsOf[place.address].held + 1);
        std::list<CConnection*>& waitingHere = sessionsOf[place.address].waiting;
        place.sessionAt = waitingHere.insert(waitingHere.end(), &connection);
        place.session = place.sessionWaiting = true;
    }
    cut(victims);
    return true;
}

void CConnectionTable::giveBackSession(CConnection& connection)
{
    std::lock_guard<std::mutex> guard(lock);
    dropSession(connection.tablePlace);
}

void CConnectionTable::leave(CConnection& connection)
{
    std::lock_guard<std::mutex> guard(lock);
    detach(connection);
}

void CConnectionTable::cutIdle()
{
    stopAndCut(false);
}

void CConnectionTable::cutAll()
{
    stopAndCut(true);
}

void CConnectionTable::stopAndCut(bool answeringToo)
{
    Victims victims;
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        takeAll(waiting, victims);
        takeAll(lingering, victims);
        if (answeringToo)
            takeAll(answering, victims);
    }
    cut(victims);
}

bool CConnectionTable::waitUntilEmpty(std::chrono::steady_clock::duration longest)
{
    std::unique_lock<std::mutex> guard(lock);
    return emptied.wait_for(guard, longest, [this] { return total == 0; });
}

std::size_t CConnectionTable::open()
{
    std::lock_guard<std::mutex> guard(lock);
    return total;
}

void CConnectionTable::sayDue(std::chrono::steady_clock::time_point now)
{
    full.look(now);
    sessionsTaken.look(now);
}

void CConnectionTable::sayEnds()
{
    full.finish();
    sessionsTaken.finish();
}
