#pragma once
// What one client may take of the service. A public hiscore service meets
// clients that connect and never finish, stream endless headers or bodies,
// or open connections by the thousand; every such client is cut by one of
// these bounds, and an honest request never waits behind it: a connection
// costs a socket and a small buffer, never a thread.

#include <chrono>
#include <cstddef>

// From the accepted connection to the last byte of its reply, the TLS
// handshake included. The game's requests take milliseconds; a client that
// drips a byte every few seconds is cut here however steadily it sends.
constexpr auto REQUEST_TIME_LIMIT = std::chrono::seconds(5);
// A request still being answered at its deadline (a hiscore waiting on a
// stalled disk) is told it was not served, and that reply may take this
// much longer to go out.
constexpr auto LATE_REPLY_TIME = std::chrono::seconds(1);
// How long a stopping service lets the requests being answered finish,
// and then waits for the hiscore store to commit what waits. A stalled
// disk is not waited out: what it has not committed was never
// acknowledged.
constexpr auto STOP_GRACE = std::chrono::seconds(1);
constexpr auto STORE_CLOSE_TIME = std::chrono::seconds(1);
// The same for the log's last lines, which a log that nobody reads never
// takes.
constexpr auto LOG_CLOSE_TIME = std::chrono::seconds(1);

// The request line and header fields together, from the request's first
// byte to the blank line that ends them. The game sends about 200 bytes
// and a browser asking for a page under 2 KiB.
constexpr std::size_t MAX_HEADER_BYTES = 8192;
// Header fields of one request: a browser sends about 15.
constexpr std::size_t MAX_HEADER_FIELDS = 64;

// Bodies: the web server's routes take none, so it reads only a token one;
// the largest the secure server takes is a hiscore submission of at most
// about 200 bytes.
constexpr std::size_t WEB_BODY_LIMIT = 1024;
constexpr std::size_t SECURE_BODY_LIMIT = 4096;

// Connections open at once on each server. A full server makes room by
// cutting the connection that has waited longest without a whole request.
constexpr std::size_t MAX_CONNECTIONS = 8192;
// One address may hold several players behind a shared gateway, each with
// one short connection at a time, but never more than this part of a
// server: a crowd needs many addresses to fill it.
constexpr std::size_t ADDRESS_SHARE_PARTS = 128;
constexpr std::size_t MIN_ADDRESS_SHARE = 4;
// TLS sessions at once on the secure server. OpenSSL's state for one is
// about 45 KiB while its handshake is under way and 15 KiB after it; a
// game's request holds one for milliseconds.
constexpr std::size_t MAX_TLS_SESSIONS = 1024;

// Descriptors kept apart from the servers' connections: the listening
// sockets, the database and its logs, the log file, the certificates.
constexpr std::size_t RESERVED_DESCRIPTORS = 64;
// Below this many connections a server is no use; the service would
// rather not start.
constexpr std::size_t MIN_CONNECTIONS = 32;

// Threads that run the servers' handlers, one a core up to this many: the
// work of a request is a TLS handshake and a few hundred bytes, so a few
// threads carry thousands of connections, and the handshakes of a busy
// minute need a few cores.
constexpr unsigned MAX_SERVER_THREADS = 8;

// Accepted hiscores are committed together, at most this many in one
// transaction, so that one commit of a burst does not hold the rest long.
constexpr std::size_t MAX_ROWS_PER_COMMIT = 1000;

// Log lines that wait for a log that does not take them (a pipe that
// nobody reads, a stalled disk): some thousands of replies' lines, a few
// seconds of a busy service. Past this, lines are dropped and counted.
constexpr std::size_t MAX_WAITING_LOG_BYTES = 256 * 1024;

// Page reads wait for the hiscore table's one reader in a queue. A read
// takes well under a millisecond, so a burst of pages, however many come
// at once, waits its turn. A reader still on one read after this long
// waits on a stalled disk: the queue then takes at most this many, and a
// page past them is answered at once that the hiscores are unavailable
// instead of holding its connection for nothing.
constexpr auto STALLED_READ_TIME = std::chrono::milliseconds(200);
constexpr std::size_t MAX_WAITING_PAGE_READS = 64;
