#pragma once
// The two servers of the online service, their address table, and the
// small requests other operations start from: the version check, the
// server challenge and the game-data token.
//
// Settings, read from the environment once:
//   ZELQAR_SECURE_BASE       https://host[:port] of the secure server
//   ZELQAR_WEB_BASE          http(s)://host[:port] of the web server
//   ZELQAR_CA_FILE           CA bundle for TLS (unset: the system's store)
//   ZELQAR_CHALLENGE_SUFFIX  the 14-character secret shared with the server
// A missing or malformed base leaves that server's requests off.

#include <string>

constexpr int GAME_ID = 4;
constexpr int CHALLENGE_LENGTH = 32;
constexpr int CHALLENGE_SUFFIX_LENGTH = 14;

extern std::string gSecureBase;   // empty when unset or not valid
extern std::string gWebBase;

extern std::string gChallengeUrl;
extern std::string gGdsTokenUrl;
extern std::string gVersionUrl;
extern std::string gUpdatesPageUrl;
extern std::string gLevelDataUrl;
extern std::string gHiscorePageUrl;
extern std::string gHiscoreSubmitUrl;

// True for "scheme://host" or "scheme://host:port" with scheme https (or
// also http when `allowHttp`), a host of letters, digits, '-' and '.', and
// nothing after it: no path, no trailing '/', no user, no query.
bool isValidBaseAddress(const std::string& base, bool allowHttp);

// Reads the settings, validates them and builds the address table. Run by
// prepareOnline; run again only to pick up changed settings.
void loadOnlineSettings();

// Once per run: the settings, the address table and the installation
// identifier (from gBaseDir + "install.id"). Every operation below calls it.
void prepareOnline();

// Overwrites a text that held a secret (or what was made from one), then
// empties it.
void wipeText(std::string& text);

// Whether a well-formed challenge suffix was configured.
bool hasChallengeSuffix();

// True when the web server reports a version other than gVersionText.
bool checkForUpdate();

// Whether a version reply offers an update: it is not empty and differs
// from gVersionText byte for byte.
bool offersUpdate(const std::string& versionReply);

// Fetches a challenge on a new client left in gHttpClient and returns its
// answer (32 lowercase hexadecimal characters). Any challenge other than
// 32 characters long is returned as it came, and without a configured
// suffix the empty text is returned: the caller sends nothing then.
std::string challengeAnswer();

// Fetches a game-data token on a new client left in gHttpClient; the reply
// as it came, empty on failure.
std::string fetchGdsToken();
