#pragma once
// A TLS client whose every byte the test hands to the socket itself:
// OpenSSL writes into memory and reads from it. A test so sends a record
// in pieces, and a server that has gone away fails the test's exchange
// with it, never the test's process: the socket is written with
// MSG_NOSIGNAL, where OpenSSL's own socket writes would raise SIGPIPE.

#include <openssl/ssl.h>

#include <string>

namespace TestSupport {

class HandHeldTlsClient {
public:
    // Over the connected `sock`, trusting the CA in `caFile`.
    HandHeldTlsClient(int sock, const std::string& caFile);
    ~HandHeldTlsClient();
    HandHeldTlsClient(const HandHeldTlsClient&) = delete;
    HandHeldTlsClient& operator=(const HandHeldTlsClient&) = delete;

    // What OpenSSL has to send so far, taken.
    std::string outgoing();
    // Hands what the server sends to OpenSSL until the handshake is done;
    // false when it failed or the server ended the connection first.
    bool handshake();
    // Waits for the server to send something, and hands it to OpenSSL;
    // false when the server has ended the connection (or the socket's read
    // timed out).
    bool receive();
    // `text` as the records that carry it.
    std::string encrypted(const std::string& text);
    // The plain text the server sends up to its end of the connection.
    std::string replyToEnd();

private:
    int sock;
    SSL_CTX* context;
    SSL* ssl;
    BIO* in;
    BIO* out;
};

// Sends all of `bytes` on the blocking `sock`, or as much as it takes
// before the connection fails.
void sendAll(int sock, const std::string& bytes);

} // namespace TestSupport
