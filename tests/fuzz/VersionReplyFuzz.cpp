// A hostile or broken version reply of the web server, delivered in the
// pieces the network cuts it into: each piece's length is one byte of the
// input, its bytes follow. The client keeps exactly the pieces it took,
// joined in order, and takes them until one would carry the reply past its
// limit, where the transfer fails. An update is then offered for any reply
// but none at all and the game's own version text, byte for byte: a line
// break, a space, a NUL or one character more or less all make another
// version.

#include "app/Application.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

namespace {

// The rule stated on its own terms: the same length, and then the same
// byte at every place.
bool isTheGamesVersion(const std::string& reply)
{
    if (reply.size() != gVersionText.size())
        return false;
    for (std::size_t i = 0; i < reply.size(); ++i)
        if (reply[i] != gVersionText[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string reply, sent;
    std::size_t at = 0;
    while (at < size) {
        std::size_t piece = std::min<std::size_t>(data[at], size - at - 1);
        std::string bytes = FuzzInput::text(data + at + 1, piece);
        const bool fits = sent.size() + piece <= HTTP_REPLY_LIMIT;
        require(writeToString(&bytes[0], 1, piece, &reply) == (fits ? piece : 0));
        if (!fits)
            break; // the transfer fails here
        sent += bytes;
        at += piece + 1;
    }
    require(reply == sent);
    require(offersUpdate(reply) == (!reply.empty() && !isTheGamesVersion(reply)));
    return 0;
}
