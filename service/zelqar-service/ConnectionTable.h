#pragma once
// The connections one server holds, by what each is doing. A public
// service meets crowds that connect and never finish a request; when such
// a crowd fills the server, the connection that has waited longest without
// a whole request is cut to make room, so that a newcomer with a request
// always gets in, and one address never holds more than a small share (an
// answered connection of its own, which only waits for its client's
// close, makes room for its newcomer).
// TLS sessions, which cost far more than a socket, are counted apart: when
// all are taken, the address that holds the most gives up its oldest for a
// newcomer from an address that holds fewer, and any other newcomer is
// refused before its handshake costs anything. A crowd then fills the
// sessions only up to about an equal share each, and a player's handshake
// always finds one. Either cut is told to the operator as a state that
// begins and ends (StateReport.h), with how many it cost.

#include "AddressCounts.h"
#include "StateReport.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CConnection;

// What the table keeps of a connection; only the table touches it, under
// its lock.
struct CTablePlace {
    enum class List { none, waiting, answering, lingering };
    List list = List::none;
    std::list<CConnection*>::iterator at;
    std::list<CConnection*>::iterator lingeringAt;  // among its address's
    bool session = false;
    bool sessionWaiting = false;
    std::list<CConnection*>::iterator sessionAt;
    std::string address;
};

class CConnectionTable {
public:
    // `server` names the server in what the operator is told through
    // `note`.
    CConnectionTable(std::size_t cap, std::size_t addressShare, std::size_t sessionCap, const std::string& server,
                     const CStateReport::Log& note);

    // Takes a place for a connection from `address`, cutting the one that
    // has waited longest without a whole request when the server is full.
    // False: refused, as its address holds its share, or every place is
    // taken by a request being answered.
    bool admit(CConnection& connection, const std::string& address);
    // Whether admit() would take one from `address` now: a refusal costs
    // no more than this.
    bool wouldAdmit(const std::string& address);
    // The whole request is in: no longer cut to make room.
    void requestRead(CConnection& connection);
    // Answered; the connection only waits for the client to close. False
    // when it has been cut meanwhile.
    bool answered(CConnection& connection);
    // A TLS session for the connection; false when all are taken and none
    // can be given up for it.
    bool takeSession(CConnection& connection);
    void giveBackSession(CConnection& connection);
    void leave(CConnection& connection);

    // For a stop: cuts every connection but those whose request is being
    // answered, and takes no newcomer.
    void cutIdle();
    void cutAll();
    // False when connections remain after `longest`.
    bool waitUntilEmpty(std::chrono::steady_clock::duration longest);
    std::size_t open();

    // Says what the operator is due (CStateReport::look), or, for a stop,
    // the end of what goes on.
    void sayDue(std::chrono::steady_clock::time_point now);
    void sayEnds();

private:
    using Victims = std::vector<std::shared_ptr<CConnection>>;
    // The connections of one address.
    struct AddressPlaces {
        std::size_t held = 0;
        std::list<CConnection*> lingering;  // answered, oldest first
    };
    // The TLS sessions of one address.
    struct AddressSessions {
        std::size_t held = 0;
        std::list<CConnection*> waiting;  // holders without a whole request, oldest first
    };

    bool placeFor(const std::string& address);
    AddressPlaces* atShare(const std::string& address);
    std::list<CConnection*>& listOf(CTablePlace::List list);
    void put(CConnection& connection, CTablePlace::List list);
    void detach(CConnection& connection);
    void dropSession(CTablePlace& place);
    void stopWaiting(CTablePlace& place);
    void recount(const std::string& address, std::size_t held);
    bool makeRoom(std::list<CConnection*>& from, Victims& victims);
    bool makeSessionRoom(const std::string& address, Victims& victims);
    void offer(CConnection& victim, Victims& victims);
    void takeAll(std::list<CConnection*>& from, Victims& victims);
    void stopAndCut(bool answeringToo);
    static void cut(Victims& victims);

    std::mutex lock;
    std::condition_variable emptied;
    std::list<CConnection*> waiting, answering, lingering;
    std::unordered_map<std::string, AddressPlaces> perAddress;
    std::unordered_map<std::string, AddressSessions> sessionsOf;
    AddressCounts byHeld;  // addresses by how many sessions they hold
    std::size_t total = 0, sessions = 0;
    bool stopping = false;
    const std::size_t cap, addressShare, sessionCap;
    CStateReport full, sessionsTaken;
};
