#pragma once
// One TLS session of the secure server, straight over the connection's
// socket: OpenSSL reads and writes the descriptor itself, so the session
// holds no buffers of its own beside OpenSSL's, and those it gives back
// whenever nothing is half read or half sent. OpenSSL is handed a record
// only once it is whole in the socket (`bytesForWholeRecord`), which is
// also how long the connection waits before it calls again; nothing here
// blocks.

#include <cstddef>
#include <string>

struct ssl_ctx_st;
struct ssl_st;

class CTlsSession {
public:
    enum class Outcome {
        done,       // the step is complete (or bytes were read)
        wantRead,   // call again once the socket holds the next record
        wantWrite,  // call again once the socket takes more
        closed,     // the client ended the session
        failed,     // a TLS or socket error: the connection is lost
    };

    // False from made() when OpenSSL could not make the session.
    CTlsSession(ssl_ctx_st* context, int socket);
    ~CTlsSession();
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;
    bool made() const { return ssl != nullptr; }
    // What the session's reads keep of its socket: the descriptor, and how
    // much of the record that OpenSSL is reading is still to be handed.
    struct SocketReader {
        int socket;
        std::size_t recordLeft = 0;  // of the record OpenSSL is reading
    };

    Outcome handshake();
    // Appends up to `most` bytes of plain text to `into`.
    Outcome read(std::string& into, std::size_t most);
    // Sends `bytes` from `sent` on, moving `sent` past what went out.
    Outcome write(const std::string& bytes, std::size_t& sent);
    // Sends the close alert once, without waiting for the client's.
    void close();

private:
    Outcome outcomeOf(int result);

    SocketReader reader;
    ssl_st* ssl = nullptr;
};

// The OpenSSL set-up every secure server shares, once per process; false
// when OpenSSL could not make it.
bool prepareTlsSessions();

// How many bytes wait unread in `socket`.
std::size_t bytesWaiting(int socket);

// How many bytes `socket` must hold before the client's next TLS record is
// there whole: the record header's 5 until they have come, then the header
// and the length it announces. A client that drips a record keeps it in
// the kernel, not in OpenSSL's buffers, and wakes nobody until it is
// complete.
std::size_t bytesForWholeRecord(int socket);
