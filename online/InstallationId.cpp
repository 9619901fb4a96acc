/*
 * Fills gInstallationId: the first line of the given file is taken if it passes isInstallationId,
 * otherwise a fresh value is drawn and stored through a temporary file and a rename. A failed
 * write still leaves an identifier usable for this run, while a failed draw leaves the global
 * empty.
 */
#include "online/InstallationId.h"
#include "app/Application.h"

#include <OgreLogManager.h>

#include <cstdio>
#include <fstream>
#include <sys/random.h>

namespace {

void logLine(const std::string& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

std::string drawIdentifier()
{
    unsigned char bytes[INSTALLATION_ID_LENGTH / 2];
    // A short read counts as failure too, so a partly filled buffer is never turned into text.
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return "";
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f", so the 16 bytes give 32 characters.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string readFirstLine(const std::string& path)
{
    // A file that cannot be opened gives the empty text, which loadInstallationId replaces without
    // logging that it was invalid.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Written beside the final name and renamed over it, so a crash never
// leaves half an identifier behind.
bool writeIdentifier(const std::string& path, const std::string& id)
{
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        // Closing flushes the stream, so a full disk shows in the test below, before the rename.
        out.close();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

bool isInstallationId(const std::string& text)
{
    if (text.size() != INSTALLATION_ID_LENGTH)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

void loadInstallationId(const std::string& path)
{
    std::string stored = readFirstLine(path);
    if (isInstallationId(stored)) {
        gInstallationId = stored;
        return;
    }
    if (!stored.empty())
        logLine("Online: " + path + " held no valid identifier; a new one replaces it");
    gInstallationId = drawIdentifier();
    if (gInstallationId.empty()) {
        logLine("Online: no random source for the installation identifier; online requests are off");
        return;
    }
    if (!writeIdentifier(path, gInstallationId))
        logLine("Online: could not write " + path + "; the installation identifier lasts for this run only");
}
