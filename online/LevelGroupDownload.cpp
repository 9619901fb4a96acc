/*
 * Fetches a level group's enemy sequences over HTTP and moves them into gReinforcementSequences. A
 * token is obtained first, then sent with the installation identifier in the address of a request
 * on gHttpClient, which is freed on both paths after the token call. The reply is parsed into a
 * local map, so a malformed one leaves the shared table untouched. True means failure here: a
 * group already present returns false, one out of range true.
 */
#include "online/LevelGroupDownload.h"
#include "app/Application.h"
#include "app/LevelState.h"
#include "app/TextConversion.h"
#include "objects/EnemyKind.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/InstallationId.h"

#include <OgreLogManager.h>

namespace {

const char* const WHITE_SPACE = " \t\r\n";

std::string trimmed(const std::string& text)
{
    std::string::size_type first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string::npos)
        return "";
    std::string::size_type last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

// Nine digits at most keep the value within 999999999, which fits a 32-bit int. A sign, a blank or
// the empty text is refused.
bool isDigits(const std::string& text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// One enemy kind, 1 to ENEMY_KIND_COUNT; anything else spoils the reply.
bool parseKind(const std::string& text, int& kind)
{
    if (!isDigits(text))
        return false;
    kind = parseInt(text);
    return kind >= 1 && kind <= ENEMY_KIND_COUNT;
}

// `text` cut at every `separator`, empty pieces included: "1,,2" gives
// three pieces and "" one.
std::vector<std::string> piecesOf(const std::string& text, char separator)
{
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// Returns true, the failure value of fetchReinforcementSequences, so that a caller can log and
// leave in one statement.
bool downloadFailed(int group, const char* reason)
{
    Ogre::LogManager::getSingleton().logMessage(
        "Online: level group " + toString(group) + " was not downloaded: " + reason, Ogre::LML_NORMAL);
    return true;
}

} // namespace

// Group 2 starts at 10 * 2 - 9 = 11 and group 5 at 41; group 1 is the exception to the formula.
int firstDownloadedLevel(int group)
{
    return group == 1 ? 3 : LEVELS_PER_GROUP * group - 9;
}

// Only the first two bars delimit fields; later ones separate levels. For group 2, "5|x|1,2|3" has
// the 5-character payload "1,2|3", which gives level 11 the kinds 1 and 2 and level 12 the kind 3.
bool parseLevelGroupReply(const std::string& reply, int group, CLevelSequences& out)
{
    out.clear();
    std::string::size_type firstBar = reply.find('|');
    if (firstBar == std::string::npos)
        return false;
    std::string::size_type secondBar = reply.find('|', firstBar + 1);
    if (secondBar == std::string::npos)
        return false;
    std::string lengthField = reply.substr(0, firstBar);
    if (!isDigits(lengthField))
        return false;
    std::string::size_type length = std::string::size_type(parseInt(lengthField));
    std::string payload = reply.substr(secondBar + 1);
    // A length beyond what arrived means the reply was cut short.
    if (length > payload.size())
        return false;
    // Text past the counted characters is dropped unchecked. A length of 0 leaves one empty piece,
    // which parseKind refuses, so such a reply fails.
    payload.resize(length);

    int lastLevel = LEVELS_PER_GROUP * group;
    int level = firstDownloadedLevel(group);
    for (const std::string& levelText : piecesOf(payload, '|')) {
        std::vector<int> kinds;
        for (const std::string& value : piecesOf(levelText, ',')) {
            int kind = 0;
            if (!parseKind(value, kind))
                return false;
            kinds.push_back(kind);
        }
        // Surplus levels have still gone through parseKind, so a bad value among them fails the
        // whole reply.
        if (level <= lastLevel)
            out[level] = std::move(kinds);
        level++;
    }
    return true;
}

bool isUrlSafeToken(const std::string& token)
{
    if (token.empty() || token.size() > MAX_TOKEN_LENGTH)
        return false;
    for (char c : token)
        if (!isUnreservedUrlCharacter(c))
            return false;
    return true;
}

bool fetchReinforcementSequences(int levelGroup)
{
    // Set before the checks, so gLevelGroup changes even when the group is out of range or its
    // download fails.
    gLevelGroup = levelGroup;
    if (levelGroup < 1 || levelGroup > LEVEL_GROUPS)
        return true;
    // The group counts as fetched once its last level but one has a sequence, for example level 19
    // for group 2.
    if (gReinforcementSequences[LEVELS_PER_GROUP * levelGroup - 1])
        return false;
    prepareOnline();
    if (!isInstallationId(gInstallationId))
        return downloadFailed(levelGroup, "no installation identifier");

    std::string token = trimmed(fetchGdsToken());
    if (!isUrlSafeToken(token)) {
        freeHttpClient();
        return downloadFailed(levelGroup, "no usable game-data token");
    }
    std::string reply = trimmed(gHttpClient->get(gLevelDataUrl + toString(levelGroup) + "/" +
                                                 gInstallationId + "/" + token));
    freeHttpClient();
    CLevelSequences parsed;
    if (reply.empty() || reply == "-1")
        return downloadFailed(levelGroup, "the server gave nothing");
    if (!parseLevelGroupReply(reply, levelGroup, parsed))
        return downloadFailed(levelGroup, "the reply was malformed");
    for (auto& [level, kinds] : parsed)
        gReinforcementSequences[level] = std::make_unique<std::vector<int>>(std::move(kinds));
    return false;
}
