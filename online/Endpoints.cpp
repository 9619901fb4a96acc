/*
 * Reads the online settings from the environment, checks them and turns them into the table of
 * addresses that requests use. prepareOnline does this once per run, and the operations here call
 * it before they touch an address. A setting that fails its check becomes an empty text, which
 * leaves the addresses built on it empty too. The version check frees its client itself, whereas
 * challengeAnswer and fetchGdsToken leave theirs in gHttpClient for the caller to use and free.
 */
#include "online/Endpoints.h"
#include "app/Application.h"
#include "app/TextConversion.h"
#include "online/HttpClient.h"
#include "online/InstallationId.h"
#include "resources/Md5.h"

#include <OgreLogManager.h>

#include <cstdlib>
#include <cstring>

std::string gSecureBase;
std::string gWebBase;
std::string gChallengeUrl;
std::string gGdsTokenUrl;
std::string gVersionUrl;
std::string gUpdatesPageUrl;
std::string gLevelDataUrl;
std::string gHiscorePageUrl;
std::string gHiscoreSubmitUrl;

namespace {

// The shared secret: held here only, never logged, sent or written.
std::string gChallengeSuffix;

void logLine(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.';
}

bool isValidPort(const std::string& text)
{
    // At most five digits keep the number within what atoi can return. "65535" passes; "65536",
    // "0" and "080" do not.
    if (text.empty() || text.size() > 5 || text[0] == '0')
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return std::atoi(text.c_str()) <= 65535;
}

std::string readBase(const char* name, bool allowHttp)
{
    std::string value = environmentValue(name);
    if (value.empty()) {
        logLine(std::string("Online: ") + name + " is not set; its server is not used");
        return "";
    }
    // The log names the variable but not the value that was refused.
    if (!isValidBaseAddress(value, allowHttp)) {
        logLine(std::string("Online: ") + name + " is not a valid " +
                (allowHttp ? "http or https" : "https") +
                " base address (scheme, host, optional port); its server is not used");
        return "";
    }
    return value;
}

bool isValidSuffix(const std::string& text)
{
    if (text.size() != CHALLENGE_SUFFIX_LENGTH)
        return false;
    for (char c : text)
        if (c < 32 || c > 126)
            return false;
    return true;
}

// A base that was not configured yields no address at all, so requests to
// it fail without reaching the network.
std::string under(const std::string& base, const std::string& path)
{
    return base.empty() ? "" : base + path;
}

void buildEndpoints()
{
    // The paths begin with '/', which is why a base may not end in one. The level data and hiscore
    // page addresses end in '/' because more is appended to them; with a GAME_ID of 4 the former
    // ends in "/gds/ld/4/".
    std::string game = toString(GAME_ID);
    gChallengeUrl = under(gSecureBase, "/comms/announce");
    gGdsTokenUrl = under(gSecureBase, "/gds/announce");
    gVersionUrl = under(gWebBase, "/comms/version/" + game);
    gUpdatesPageUrl = under(gWebBase, "/games/windows/updates/zelqar");
    gLevelDataUrl = under(gSecureBase, "/gds/ld/" + game + "/");
    gHiscorePageUrl = under(gWebBase, "/games/windows/shooters/zelqar/players/");
    gHiscoreSubmitUrl = under(gSecureBase, "/comms/ghs/" + game);
}

// A GET on a new client that the operation frees itself.
std::string getOnce(const std::string& url)
{
    gHttpClient = new CHttpClient;
    std::string reply = gHttpClient->get(url);
    freeHttpClient();
    return reply;
}

} // namespace

void wipeText(std::string& text)
{
    // explicit_bzero is not optimised away, as a plain memset before the text is emptied might be.
    // It must run before clear, while size still covers the old content.
    if (!text.empty())
        explicit_bzero(&text[0], text.size());
    text.clear();
}

bool isValidBaseAddress(const std::string& base, bool allowHttp)
{
    std::string rest;
    if (base.compare(0, 8, "https://") == 0)
        rest = base.substr(8);
    else if (allowHttp && base.compare(0, 7, "http://") == 0)
        rest = base.substr(7);
    else
        return false;
    // Without a colon, substr takes the whole rest as the host. For "h:8080" the host is "h" and
    // the port text "8080"; "h:" fails on its empty port, and a path after the port fails the
    // digit test.
    std::string::size_type colon = rest.find(':');
    std::string host = rest.substr(0, colon);
    if (host.empty() || host.front() == '-' || host.front() == '.' || host.back() == '-' ||
        host.back() == '.')
        return false;
    for (char c : host)
        if (!isHostCharacter(c))
            return false;
    return colon == std::string::npos || isValidPort(rest.substr(colon + 1));
}

void loadOnlineSettings()
{
    gSecureBase = readBase("ZELQAR_SECURE_BASE", false);
    gWebBase = readBase("ZELQAR_WEB_BASE", true);
    gHttpCaFile = environmentValue("ZELQAR_CA_FILE");
    // The old suffix goes first, so a missing or malformed new one leaves none in force.
    wipeText(gChallengeSuffix);
    std::string suffix = environmentValue("ZELQAR_CHALLENGE_SUFFIX");
    if (isValidSuffix(suffix))
        gChallengeSuffix = suffix;
    wipeText(suffix);
    // Comes last because the addresses are built from the two bases read above.
    buildEndpoints();
}

void prepareOnline()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    loadOnlineSettings();
    loadInstallationId(gBaseDir + "install.id");
}

bool hasChallengeSuffix()
{
    return !gChallengeSuffix.empty();
}

bool checkForUpdate()
{
    prepareOnline();
    // A failed request gives an empty reply, which counts as no update.
    return offersUpdate(getOnce(gVersionUrl));
}

bool offersUpdate(const std::string& versionReply)
{
    return !versionReply.empty() && versionReply != gVersionText;
}

std::string challengeAnswer()
{
    prepareOnline();
    gHttpClient = new CHttpClient;
    if (!hasChallengeSuffix())
        return "";
    std::string challenge = gHttpClient->get(gChallengeUrl);
    // An MD5 in hexadecimal is also 32 characters long, so the caller can tell a usable answer
    // from any other return by its length alone.
    if (challenge.size() != CHALLENGE_LENGTH)
        return challenge;
    std::string input = challenge + gChallengeSuffix;
    std::string answer = CMd5().md5Hex(input);
    wipeText(input);
    return answer;
}

std::string fetchGdsToken()
{
    prepareOnline();
    gHttpClient = new CHttpClient;
    return gHttpClient->get(gGdsTokenUrl);
}
