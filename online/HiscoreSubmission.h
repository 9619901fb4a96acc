#pragma once
// A finished game's score sent to the online hiscore table, and the web
// pages opened in the user's browser.

#include <string>

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (uppercase hexadecimal), so a
// name can never add a field to a form or a segment to a path.
std::string percentEncode(const std::string& text);

// The name of a profile record's 21-byte field: up to its first NUL, and
// never more than 20 characters even when the field holds no NUL.
std::string recordName(const char* field);

// The text whose MD5 is the submission's digest: version, answer, game
// number, installation identifier, score and award list run together.
std::string hiscoreDigestInput(const std::string& answer, int score, const std::string& awards);

// The form body of the submission.
std::string hiscoreBody(const std::string& name, int score, const std::string& awards,
                        const std::string& answer);

// gHiscorePageUrl, followed by "NAME/SCORE" when a player is given (a
// non-empty name); empty when no web server is configured.
std::string hiscorePageAddress(const std::string& playerName, int score);

// Submits the active profile's name, score and awards with the answer to a
// fresh challenge, on the challenge's client. True when the server took it;
// otherwise the player is told what became of it. Nothing is sent without a
// challenge suffix, a valid installation identifier and a 32-character
// answer.
bool submitHiscore();

// Leaves full screen, then opens the hiscore page (the player's entry when
// a name is given) in the browser.
void openHiscorePage(const std::string& playerName, int score);

// Opens `url` in the browser when it lies under the configured web server;
// any other address is refused (and logged). True when the browser was
// asked to open it; when it could not be, the player is told why.
bool openWebPage(const std::string& url);

// Tells the player of each page whose xdg-open has since ended without
// opening it; the menus call it every frame.
void tellPagesNotOpened();
