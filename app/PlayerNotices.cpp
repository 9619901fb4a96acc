/*
 * Holds one string per topic, an empty string meaning that the topic has no line, and raises a
 * counter with each change so that a reader can compare revisions instead of texts.
 */
#include "app/PlayerNotices.h"

#include <OgreLogManager.h>

CPlayerNotices gPlayerNotices;

void CPlayerNotices::post(NoticeTopic topic, const std::string& line)
{
    std::string& held = byTopic[int(topic)];
    if (held == line)
        return;
    // A repeated line returned above, so the revision and the log move only for new text.
    held = line;
    ++changes;
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("Notice: " + line, Ogre::LML_NORMAL);
}

void CPlayerNotices::withdraw(NoticeTopic topic)
{
    std::string& held = byTopic[int(topic)];
    if (held.empty())
        return;
    held.clear();
    ++changes;
}

void CPlayerNotices::withdrawPast()
{
    for (NoticeTopic topic : {NoticeTopic::PROFILES, NoticeTopic::HISCORE, NoticeTopic::BROWSER})
        withdraw(topic);
}

void CPlayerNotices::clear()
{
    for (std::string& held : byTopic)
        held.clear();
    // Counted even when no topic held a line, unlike withdraw.
    ++changes;
}

std::vector<std::string> CPlayerNotices::lines() const
{
    std::vector<std::string> shown;
    for (const std::string& held : byTopic)
        if (!held.empty())
            shown.push_back(held);
    return shown;
}
