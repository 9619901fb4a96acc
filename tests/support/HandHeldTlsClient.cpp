/*
 * Runs an OpenSSL client over two memory buffers while plain socket calls carry the bytes. What
 * recv brings goes into one buffer, and what OpenSSL produces waits in the other until outgoing
 * takes it. The handshake has to succeed before encrypted and replyToEnd are of use.
 */
#include "tests/support/HandHeldTlsClient.h"

#include <sys/socket.h>

#include <algorithm>

namespace TestSupport {

HandHeldTlsClient::HandHeldTlsClient(int sock, const std::string& caFile)
    : sock(sock), context(SSL_CTX_new(TLS_client_method())), ssl(SSL_new(context)), in(BIO_new(BIO_s_mem())),
      out(BIO_new(BIO_s_mem()))
{
    SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // From here ssl owns both BIOs, so the destructor's SSL_free releases them too.
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
}

HandHeldTlsClient::~HandHeldTlsClient()
{
    SSL_free(ssl);
    SSL_CTX_free(context);
}

std::string HandHeldTlsClient::outgoing()
{
    char* bytes = nullptr;
    long length = BIO_get_mem_data(out, &bytes);
    // Copied before the reset, because the pointer leads into the BIO's own memory.
    std::string taken(bytes, std::size_t(std::max(length, 0L)));
    (void)BIO_reset(out);
    return taken;
}

// A handshake that fails still sends its alert, and ends once the server
// has closed.
bool HandHeldTlsClient::handshake()
{
    for (;;) {
        // On success the client's last handshake bytes may still wait in the out buffer; the next
        // outgoing or encrypted call takes them along.
        if (SSL_do_handshake(ssl) == 1)
            return true;
        sendAll(sock, outgoing());
        if (!receive())
            return false;
    }
}

bool HandHeldTlsClient::receive()
{
    char chunk[16384];
    ssize_t got = ::recv(sock, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    BIO_write(in, chunk, int(got));
    return true;
}

std::string HandHeldTlsClient::encrypted(const std::string& text)
{
    SSL_write(ssl, text.data(), int(text.size()));
    return outgoing();
}

std::string HandHeldTlsClient::replyToEnd()
{
    std::string reply;
    char chunk[4096];
    // One chunk may complete several records or none, so SSL_read repeats until it needs more
    // bytes.
    while (receive())
        for (int got; (got = SSL_read(ssl, chunk, sizeof chunk)) > 0;)
            reply.append(chunk, std::size_t(got));
    return reply;
}

void sendAll(int sock, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        ssize_t wrote = ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += std::size_t(wrote);
    }
}

} // namespace TestSupport
