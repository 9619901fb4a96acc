#pragma once
// What the player must be told that no screen of the game shows by itself:
// that nothing is saved and why, which profiles were found damaged, what
// became of a hiscore the table did not take, and a page that no browser
// opened. A player started from a desktop never sees the terminal, so each
// of these is one line that the menus show in their own look; it goes to
// the log as it is posted too, for the player on a terminal and for the
// tests of the real game. A topic holds one line at a time: a newer line
// on it takes the older one's place.

#include <string>
#include <vector>

enum class NoticeTopic {
    SAVING,   // nothing is saved, while that holds
    PROFILES, // profiles found damaged on disk
    HISCORE,  // the last game's hiscore, when the table did not take it
    BROWSER,  // a page that could not be handed to a browser
};

class CPlayerNotices {
public:
    // Logged once: the same line posted again changes nothing.
    void post(NoticeTopic topic, const std::string& line);
    void withdraw(NoticeTopic topic);
    // Withdraws what was told of the last game or visit (the hiscore, a
    // page, damaged profiles); what still holds (nothing saved) stays.
    void withdrawPast();
    void clear();

    // The lines of the topics that hold one, in the topics' order.
    std::vector<std::string> lines() const;
    // Grows with every change of a line, so that a reader can tell that
    // its lines are out of date.
    int revision() const { return changes; }

private:
    static constexpr int TOPIC_COUNT = 4;
    std::string byTopic[TOPIC_COUNT];
    int changes = 0;
};

extern CPlayerNotices gPlayerNotices;
