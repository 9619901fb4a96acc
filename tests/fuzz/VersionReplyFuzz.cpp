// A hostile or broken version reply of the web server, delivered in the
// pieces the network cuts it into: each piece's length is one byte of the
// input, its bytes follow. The reply the client keeps never passes its
// limit, and only a reply that is not exactly the game's version offers an
// update.

#include "app/Application.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string reply;
    std::size_t at = 0;
    while (at < size) {
        std::size_t piece = std::min<std::size_t>(data[at], size - at - 1);
        std::string bytes = FuzzInput::text(data + at + 1, piece);
        std::size_t before = reply.size();
        std::size_t taken = writeToString(&bytes[0], 1, piece, &reply);
        require(taken == piece || (taken == 0 && reply.size() == before));
        if (taken != piece)
            break; // the transfer fails here
        at += piece + 1;
    }
    require(reply.size() <= HTTP_REPLY_LIMIT);
    require(offersUpdate(reply) == (!reply.empty() && reply != gVersionText));
    return 0;
}
