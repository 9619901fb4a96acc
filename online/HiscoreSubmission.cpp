/*
 * Sends the current profile's score to the hiscore server, and hands web pages to the user's
 * browser. submitHiscore checks the local requirements, gets the answer to a challenge, builds a
 * form body whose digest covers that answer, and posts it on the same client. openWebPage accepts
 * only addresses below the configured web server, and tellPagesNotOpened later reports openings
 * that started but failed. Outcomes go to the log, and failures to send a score or open a page are
 * also posted as player notices, which a later success withdraws.
 */
#include "online/HiscoreSubmission.h"
#include "app/Application.h"
#include "app/Platform.h"
#include "app/PlayerNotices.h"
#include "app/TextConversion.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/InstallationId.h"
#include "resources/Md5.h"
#include "resources/ProfileStore.h"

#include <OgreLogManager.h>
#include <OgreRenderWindow.h>

#include <cerrno>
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
    // Bytes above 127 are refused whether char is signed or not: as negative values they fall
    // under the first test.
    for (char c : url)
        if (c <= 32 || c >= 127)
            return false;
    return true;
}

// One line for each submission, whatever became of it: a hiscore must not
// go missing without a word.
void logSubmission(const std::string& outcome)
{
    // Needs a profile store; submitHiscore has checked for one before it calls this.
    const CProfileRecord& record = gProfileStore->current;
    logLine("Online: the hiscore of " + recordName(record.name) + " (" + toString(record.score) + ") " +
            outcome);
}

// A hiscore is not sent again: a player who never sees the log is told on
// screen what became of it.
void tellNotTaken(const std::string& why)
{
    // submitHiscore also comes here when there is no profile store, and then there is no name or
    // score to report.
    if (!gProfileStore)
        return;
    const CProfileRecord& record = gProfileStore->current;
    gPlayerNotices.post(NoticeTopic::HISCORE, "The hiscore of " + recordName(record.name) + " (" +
                                                  toString(record.score) + ") was not taken: " + why);
}

// Why a request to the hiscore server brought nothing the submission could
// use, as the player is told it; `answered` when the server did answer.
std::string serverProblem(const std::string& answered)
{
    if (gSecureBase.empty())
        return "no hiscore server is set";
    // Reads the status from the client, so it has to be called before freeHttpClient. A status of
    // 0 means that no answer came.
    return gHttpClient->lastStatus() == 0 ? "the hiscore server could not be reached" : answered;
}

// The page as the player knows it; its address is in the log.
void tellPageNotOpened(const std::string& url, const std::string& why)
{
    std::string page = "the page";
    // An empty hiscore address would match the start of every url, hence the first test. The
    // hiscore page is matched by its beginning because a name and score may follow, the updates
    // page as a whole.
    if (!gHiscorePageUrl.empty() && url.compare(0, gHiscorePageUrl.size(), gHiscorePageUrl) == 0)
        page = "the hiscore page";
    else if (url == gUpdatesPageUrl)
        page = "the updates page";
    gPlayerNotices.post(NoticeTopic::BROWSER, "No browser opened " + page + ": " + why);
}

// xdg-open's own exit statuses, as its manual gives them.
std::string openingProblem(int status)
{
    switch (status) {
    case 1:
        return "xdg-open was given a bad command line";
    case 2:
        return "xdg-open found no such page";
    case 3:
        return "xdg-open found no browser";
    case 4:
        return "the browser failed to open it";
    default:
        return "xdg-open ended with status " + toString(status);
    }
}

} // namespace

std::string percentEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // As an unsigned char, a byte above 127 still gives table indexes from 0 to 15. A blank, 32,
    // gives 2 and 0, so "%20"; a UTF-8 letter of two bytes becomes two such groups.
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
    // The parts are joined without separators, so their order and exact text decide the digest; a
    // change here has to be matched by the server.
    return gVersionText + answer + toString(GAME_ID) + gInstallationId + toString(score) + awards;
}

std::string hiscoreBody(const std::string& name, int score, const std::string& awards,
                        const std::string& answer)
{
    // The answer enters the body only through the digest, and the joined text is wiped once
    // hashed. The name is the one field that is percent-encoded here; the others go in as they
    // are.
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
    // A player "A B" with 1200 points adds "A%20B/1200" to the address.
    return gHiscorePageUrl + percentEncode(playerName) + "/" + toString(score);
}

bool submitHiscore()
{
    prepareOnline();
    // The local checks come before any request, so these early returns have no client to free.
    if (!hasChallengeSuffix()) {
        logLine("Online: ZELQAR_CHALLENGE_SUFFIX is missing or not 14 printable characters; "
                "the hiscore is not submitted");
        tellNotTaken("this game has no challenge secret (ZELQAR_CHALLENGE_SUFFIX)");
        return false;
    }
    if (!isInstallationId(gInstallationId) || !gProfileStore) {
        logLine("Online: no installation identifier or profile; the hiscore is not submitted");
        tellNotTaken("this installation has no identifier");
        return false;
    }
    std::string answer = challengeAnswer();
    // Catches the empty text of a failed request as well as a reply of the wrong length.
    if (answer.size() != CHALLENGE_LENGTH) {
        logSubmission("is not sent: no challenge of " + toString(CHALLENGE_LENGTH) +
                      " characters came, " + gHttpClient->lastOutcome());
        tellNotTaken(serverProblem("the hiscore server gave no challenge"));
        freeHttpClient();
        return false;
    }
    const CProfileRecord& record = gProfileStore->current;
    std::string body = hiscoreBody(recordName(record.name), record.score,
                                   gProfileStore->awardListText(), answer);
    wipeText(answer);
    bool sent = gHttpClient->post(gHiscoreSubmitUrl, body);
    logSubmission((sent ? "was taken: " : "was not taken: ") + gHttpClient->lastOutcome());
    // The client has to live until its outcome and status have been reported, so it is freed only
    // at the end.
    const long status = gHttpClient->lastStatus();
    if (sent)
        gPlayerNotices.withdraw(NoticeTopic::HISCORE);
    else
        tellNotTaken(serverProblem(status == 403 ? std::string("the hiscore server refused it")
                                                 : "the hiscore server answered " + toString(int(status))));
    freeHttpClient();
    return sent;
}

bool openWebPage(const std::string& url)
{
    prepareOnline();
    if (gWebBase.empty()) {
        logLine("Online: ZELQAR_WEB_BASE is not set; no page is opened");
        gPlayerNotices.post(NoticeTopic::BROWSER, "No page can be opened: no web server is set");
        return false;
    }
    // The '/' is part of the comparison, so a longer host name that merely begins with the
    // configured one does not match.
    if (url.compare(0, gWebBase.size() + 1, gWebBase + "/") != 0 || !isPlainAddress(url)) {
        logLine("Online: a page outside the configured web server is not opened");
        return false;
    }
    int error = 0;
    if (!openUrl(url, error)) {
        const std::string why = error == ENOENT ? "xdg-open was not found"
                                                : "xdg-open could not be started (" +
                                                      std::string(std::strerror(error)) + ")";
        logLine("Online: " + url + " could not be handed to a browser: " + why);
        tellPageNotOpened(url, why);
        return false;
    }
    // Only the start of xdg-open is known to have worked at this point; a failure after that is
    // reported by tellPagesNotOpened.
    gPlayerNotices.withdraw(NoticeTopic::BROWSER);
    return true;
}

void tellPagesNotOpened()
{
    for (const CFailedOpening& failed : endedUrlOpeningsThatFailed()) {
        logLine("Online: " + failed.url + " was not opened: xdg-open ended with status " +
                toString(failed.status));
        tellPageNotOpened(failed.url, openingProblem(failed.status));
    }
}

void openHiscorePage(const std::string& playerName, int score)
{
    // The browser cannot come to the front over a full-screen game.
    if (gWindow && gWindow->isFullScreen())
        gWindow->setFullscreen(false, unsigned(gWindowWidth), unsigned(gWindowHeight));
    // openWebPage prepares too, but its argument is worked out before it runs, and
    // hiscorePageAddress needs the address table by then.
    prepareOnline();
    openWebPage(hiscorePageAddress(playerName, score));
}
