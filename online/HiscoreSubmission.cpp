#include "online/HiscoreSubmission.h"
#include "app/Application.h"
#include "app/Platform.h"
#include "app/TextConversion.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/InstallationId.h"
#include "resources/Md5.h"
#include "resources/ProfileStore.h"

#include <OgreLogManager.h>
#include <OgreRenderWindow.h>

#include <cstring>

namespace {

void logLine(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

// Only what our own code built may reach the browser: printable ASCII
// without blanks.
bool isPlainAddress(const std::string& url)
{
    for (char c : url)
        if (c <= 32 || c >= 127)
            return false;
    return true;
}

// One line for each submission, whatever became of it: a hiscore must not
// go missing without a word.
void logSubmission(const std::string& outcome)
{
    const CProfileRecord& record = gProfileStore->current;
    logLine("Online: the hiscore of " + recordName(record.name) + " (" + toString(record.score) + ") " +
            outcome);
}

} // namespace

std::string percentEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreservedUrlCharacter(char(c))) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string recordName(const char* field)
{
    return std::string(field, strnlen(field, PROFILE_NAME_LENGTH));
}

std::string hiscoreDigestInput(const std::string& answer, int score, const std::string& awards)
{
    return gVersionText + answer + toString(GAME_ID) + gInstallationId + toString(score) + awards;
}

std::string hiscoreBody(const std::string& name, int score, const std::string& awards,
                        const std::string& answer)
{
    std::string input = hiscoreDigestInput(answer, score, awards);
    std::string digest = CMd5().md5Hex(input);
    wipeText(input);
    return "v=" + gVersionText + "&game_id=" + toString(GAME_ID) + "&sn=" + gInstallationId +
           "&name=" + percentEncode(name) + "&topscore=" + toString(score) + "&awards=" + awards +
           "&new_hs=" + digest;
}

std::string hiscorePageAddress(const std::string& playerName, int score)
{
    if (gHiscorePageUrl.empty())
        return "";
    if (playerName.empty())
        return gHiscorePageUrl;
    return gHiscorePageUrl + percentEncode(playerName) + "/" + toString(score);
}

bool submitHiscore()
{
    prepareOnline();
    if (!hasChallengeSuffix()) {
        logLine("Online: ZELQAR_CHALLENGE_SUFFIX is missing or not 14 printable characters; "
                "the hiscore is not submitted");
        return false;
    }
    if (!isInstallationId(gInstallationId) || !gProfileStore) {
        logLine("Online: no installation identifier or profile; the hiscore is not submitted");
        return false;
    }
    std::string answer = challengeAnswer();
    if (answer.size() != CHALLENGE_LENGTH) {
        logSubmission("is not sent: no challenge of " + toString(CHALLENGE_LENGTH) +
                      " characters came, " + gHttpClient->lastOutcome());
        freeHttpClient();
        return false;
    }
    const CProfileRecord& record = gProfileStore->current;
    std::string body = hiscoreBody(recordName(record.name), record.score,
                                   gProfileStore->awardListText(), answer);
    wipeText(answer);
    bool sent = gHttpClient->post(gHiscoreSubmitUrl, body);
    logSubmission((sent ? "was taken: " : "was not taken: ") + gHttpClient->lastOutcome());
    freeHttpClient();
    return sent;
}

bool openWebPage(const std::string& url)
{
    prepareOnline();
    if (gWebBase.empty() || url.compare(0, gWebBase.size() + 1, gWebBase + "/") != 0 ||
        !isPlainAddress(url)) {
        logLine("Online: a page outside the configured web server is not opened");
        return false;
    }
    openUrl(url);
    return true;
}

void openHiscorePage(const std::string& playerName, int score)
{
    // The browser cannot come to the front over a full-screen game.
    if (gWindow && gWindow->isFullScreen())
        gWindow->setFullscreen(false, unsigned(gWindowWidth), unsigned(gWindowHeight));
    prepareOnline();
    openWebPage(hiscorePageAddress(playerName, score));
}
