#pragma once
// A hiscore submission as the game posts it, parsed strictly: the form
// "v=..&game_id=..&sn=..&name=..&topscore=..&awards=..&new_hs=.." with its
// fields in that order and nothing else.

#include <string>

constexpr int SERVICE_GAME_ID = 4;
constexpr int MAX_NAME_LENGTH = 20;

struct CSubmission {
    std::string version;
    std::string gameId;
    std::string installationId;  // 32 lowercase hex characters
    std::string name;            // decoded, 1 to 20 printable characters
    std::string score;           // canonical decimal
    std::string awards;          // "" or ascending indices 0..19, comma-joined
    std::string digest;          // 32 lowercase hex characters
};

// False when any field is missing, out of order, malformed or implausible.
bool parseSubmission(const std::string& body, CSubmission& out);

// Whether the submission's digest binds its fields to the answer of
// `challenge` with the shared `suffix`.
bool digestMatches(const CSubmission& submission, const std::string& challenge,
                   const std::string& suffix);
