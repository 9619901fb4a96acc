#include "TlsSession.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

// Plain text is taken out of a session a piece at a time on the stack:
// a buffer kept per connection would cost its size while the client
// dawdles.
constexpr std::size_t READ_PIECE = 4096;

// A record's header: its type, version and length; the longest body a
// client may send is 2^14 bytes of text plus what encryption adds.
constexpr std::size_t RECORD_HEADER_BYTES = 5;
constexpr std::size_t MAX_RECORD_BODY = 16384 + 256;
// Change cipher spec, alert, handshake and application data.
constexpr unsigned char FIRST_RECORD_TYPE = 20, LAST_RECORD_TYPE = 23;

CTlsSession::SocketReader& readerOf(BIO* bio)
{
    return *static_cast<CTlsSession::SocketReader*>(BIO_get_data(bio));
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// The socket BIO's own writes could raise SIGPIPE on a client that went
// away; these send with MSG_NOSIGNAL and never block.
int sendToSocket(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    ssize_t sent = ::send(readerOf(bio).socket, data, std::size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && wouldBlock())
        BIO_set_retry_write(bio);
    return int(sent);
}

// OpenSSL reads a record's header and then its body; it is handed either
// only once the whole record is in the socket, so that a record that
// comes slowly stays in the kernel, not half in OpenSSL's buffers.
int receiveFromSocket(BIO* bio, char* data, int length)
{
    BIO_clear_retry_flags(bio);
    CTlsSession::SocketReader& reader = readerOf(bio);
    if (reader.recordLeft == 0) {
        std::size_t whole = bytesForWholeRecord(reader.socket);
        if (bytesWaiting(reader.socket) < whole) {
            BIO_set_retry_read(bio);
            return -1;
        }
        reader.recordLeft = whole;
    }
    ssize_t received =
        ::recv(reader.socket, data, std::min(std::size_t(length), reader.recordLeft), MSG_DONTWAIT);
    if (received > 0)
        reader.recordLeft -= std::size_t(received);
    else if (received < 0 && wouldBlock())
        BIO_set_retry_read(bio);
    return int(received);
}

long controlSocket(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int createSocketBio(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

// Null when OpenSSL could not make it.
BIO_METHOD* socketMethod()
{
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zelqar socket");
        if (made && BIO_meth_set_write(made, sendToSocket) == 1 && BIO_meth_set_read(made, receiveFromSocket) == 1 &&
            BIO_meth_set_ctrl(made, controlSocket) == 1 && BIO_meth_set_create(made, createSocketBio) == 1)
            return made;
        BIO_meth_free(made);
        return static_cast<BIO_METHOD*>(nullptr);
    }();
    return method;
}

} // namespace

std::size_t bytesWaiting(int socket)
{
    int waiting = 0;
    return ::ioctl(socket, FIONREAD, &waiting) == 0 ? std::size_t(waiting) : 0;
}

bool prepareTlsSessions()
{
    return socketMethod() != nullptr;
}

std::size_t bytesForWholeRecord(int socket)
{
    unsigned char header[RECORD_HEADER_BYTES];
    ssize_t seen = ::recv(socket, header, sizeof header, MSG_PEEK | MSG_DONTWAIT);
    if (seen < ssize_t(sizeof header))
        return sizeof header;
    std::size_t length = std::size_t(header[3]) << 8 | header[4];
    // What is no TLS record (plain HTTP on the secure port, say) is left
    // for OpenSSL to refuse at once, rather than waited for.
    bool record = header[0] >= FIRST_RECORD_TYPE && header[0] <= LAST_RECORD_TYPE && length <= MAX_RECORD_BODY;
    return record ? sizeof header + length : sizeof header;
}

CTlsSession::CTlsSession(SSL_CTX* context, int socket) : reader{socket}
{
    BIO_METHOD* method = socketMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    ssl = bio ? SSL_new(context) : nullptr;
    if (!ssl) {
        BIO_free(bio);
        return;
    }
    BIO_set_data(bio, &reader);
    SSL_set_bio(ssl, bio, bio);
    SSL_set_accept_state(ssl);
}

CTlsSession::~CTlsSession()
{
    SSL_free(ssl);
}

CTlsSession::Outcome CTlsSession::outcomeOf(int result)
{
    switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_NONE: return Outcome::done;
    case SSL_ERROR_WANT_READ: return Outcome::wantRead;
    case SSL_ERROR_WANT_WRITE: return Outcome::wantWrite;
    case SSL_ERROR_ZERO_RETURN: return Outcome::closed;
    default:
        // The thread's error queue is shared by every session it serves.
        ERR_clear_error();
        return Outcome::failed;
    }
}

CTlsSession::Outcome CTlsSession::handshake()
{
    ERR_clear_error();
    return outcomeOf(SSL_do_handshake(ssl));
}

CTlsSession::Outcome CTlsSession::read(std::string& into, std::size_t most)
{
    char piece[READ_PIECE];
    ERR_clear_error();
    int got = SSL_read(ssl, piece, int(std::min(most, sizeof piece)));
    if (got <= 0)
        return outcomeOf(got);
    into.append(piece, std::size_t(got));
    return Outcome::done;
}

CTlsSession::Outcome CTlsSession::write(const std::string& bytes, std::size_t& sent)
{
    while (sent < bytes.size()) {
        ERR_clear_error();
        int wrote = SSL_write(ssl, bytes.data() + sent, int(bytes.size() - sent));
        if (wrote <= 0)
            return outcomeOf(wrote);
        sent += std::size_t(wrote);
    }
    return Outcome::done;
}

void CTlsSession::close()
{
    ERR_clear_error();
    SSL_shutdown(ssl);
    ERR_clear_error();
}
