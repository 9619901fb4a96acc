/*
 * Turns the text of a song into a checked CSong. parseSong resets the target and hands it to a
 * CSongParser, which splits the text into lines and words and sends each line to the open pattern,
 * the open section or the top level. Lines fill the song directly, and the first failure ends the
 * parse with its reason. Names and lengths that depend on later lines are settled in a last pass,
 * so the renderer can index and look up without testing again. The renderer also calls the note
 * and chord readers, since steps and chords are stored as text.
 */
#include "tools/sounds/SongFile.h"

#include <cstdlib>
#include <sstream>

namespace {

// Semitones above C for a capital letter, or -1 for any other character, lower case included.
int pitchClass(char letter)
{
    static const int CLASSES[] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (letter < 'A' || letter > 'G')
        return -1;
    return CLASSES[letter - 'A'];
}

// Reads a root letter with an optional sharp or flat; returns the characters
// used (0 when there is no root).
size_t readRoot(const std::string& text, int* root)
{
    if (text.empty() || pitchClass(text[0]) < 0)
        return 0;
    int value = pitchClass(text[0]);
    size_t used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        // The accidental may step outside the octave, so the result wraps: Cb gives 0 - 1 + 12 =
        // 11, and B# gives (11 + 1 + 12) % 12 = 0.
        value += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    *root = (value + 12) % 12;
    return used;
}

// Accepts the text only when strtol stops at its very end, so "12x" fails; on failure *value keeps
// what it had. Empty text is refused first, because strtol would stop at its end at once and the
// result would pass as 0.
bool readInt(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    *value = int(parsed);
    return true;
}

// Follows the same whole-text rule as readInt. strtod takes its decimal point from the current C
// locale.
bool readFloat(const std::string& text, float* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (*end != '\0')
        return false;
    *value = float(parsed);
    return true;
}

// Must list the same numbers as the cases in the renderer's degreeOffset, which plays a degree it
// has no case for as the root.
bool isDegree(const std::string& token)
{
    static const char* DEGREES[] = {"1", "3", "5", "7", "8", "10", "12", "14", "15"};
    for (const char* degree : DEGREES)
        if (token == degree)
            return true;
    return false;
}

bool validStep(std::string token)
{
    // Holds and rests are matched before the accent is dropped, so "-!" and ".!" are refused:
    // neither starts a note that could be louder.
    if (token == "-" || token == ".")
        return true;
    if (token.size() > 1 && token.back() == '!')
        token.pop_back();
    int value = 0;
    if (token == "x" || isDegree(token))
        return true;
    if ((token[0] == '+' || token[0] == '-') && readInt(token.substr(1), &value))
        return true;
    return parseNoteName(token, &value);
}

bool validHit(char c)
{
    return c == 'X' || c == 'x' || c == 'o' || c == '.';
}

// Fills a song it does not own. At most one of pattern and section is set, because a block opens
// only from topLevel, which is reached when both are null. Both point into the song's maps, where
// elements stay in place when others are added.
class CSongParser {
public:
    explicit CSongParser(CSong* target) : song(target) {}
    bool parse(const std::string& text, std::string* error);

private:
    bool line(const std::vector<std::string>& words);
    bool topLevel(const std::vector<std::string>& words);
    bool instrument(const std::vector<std::string>& words);
    bool patternLine(const std::vector<std::string>& words);
    bool sectionLine(const std::vector<std::string>& words);
    bool check();
    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const std::string& why) { problem = why; return false; }
    int instrumentIndex(const std::string& name) const;

    CSong* song;
    CPattern* pattern = nullptr;
    CSection* section = nullptr;
    std::string problem;
};

// The -1 for an unknown name serves both to refuse a second definition and to catch a pattern
// whose instrument is undefined.
int CSongParser::instrumentIndex(const std::string& name) const
{
    for (size_t i = 0; i < song->instruments.size(); ++i)
        if (song->instruments[i].name == name)
            return int(i);
    return -1;
}

bool CSongParser::parse(const std::string& text, std::string* error)
{
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        // Blank and comment lines count too, so the number in a message matches the text file.
        ++number;
        // A word that begins with '#' starts a comment; a sharp inside a
        // note name ("F#5") does not.
        std::istringstream tokens(raw);
        std::vector<std::string> words;
        for (std::string word; tokens >> word && word[0] != '#';)
            words.push_back(word);
        if (!words.empty() && !line(words)) {
            *error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    if (pattern || section) {
        *error = "missing \"end\" at the end of the file";
        return false;
    }
    // These failures concern the song as a whole, so their messages name the pattern or section
    // instead of a line.
    if (!check()) {
        *error = problem;
        return false;
    }
    return true;
}

bool CSongParser::line(const std::vector<std::string>& words)
{
    if (words[0] == "end") {
        if (!pattern && !section)
            return fail("\"end\" outside a pattern or section");
        pattern = nullptr;
        section = nullptr;
        return true;
    }
    // An open block takes every line until its "end", so "tempo" inside a pattern is read as a
    // pattern line and not as a setting.
    if (pattern)
        return patternLine(words);
    if (section)
        return sectionLine(words);
    return topLevel(words);
}

// A known key with the wrong number of words matches no branch and is reported as an unknown line.
bool CSongParser::topLevel(const std::vector<std::string>& words)
{
    const std::string& key = words[0];
    if (key == "tempo" && words.size() == 2)
        return readFloat(words[1], &song->tempo) && song->tempo > 20 ? true : fail("bad tempo");
    if (key == "delay" && words.size() == 3) {
        // With a feedback of 1 or more the echo would never die away, hence the upper limit.
        if (!readInt(words[1], &song->delaySteps) || song->delaySteps < 1 ||
            !readFloat(words[2], &song->delayFeedback) || song->delayFeedback < 0 || song->delayFeedback > 0.9f)
            return fail("bad delay");
        return true;
    }
    if (key == "instrument")
        return instrument(words);
    if (key == "pattern" && words.size() == 4) {
        if (song->patterns.count(words[1]))
            return fail("pattern \"" + words[1] + "\" defined twice");
        CPattern made;
        made.name = words[1];
        // The pattern keeps an index, so its instrument line has to come first. Instruments are
        // only appended, which keeps earlier indexes valid.
        made.instrument = instrumentIndex(words[2]);
        if (made.instrument < 0)
            return fail("unknown instrument \"" + words[2] + "\"");
        if (!readInt(words[3], &made.bars) || made.bars < 1)
            return fail("bad bar count");
        // Stored once every test has passed. The lines that follow fill the copy in the map
        // through this pointer, not the local one.
        pattern = &(song->patterns[made.name] = made);
        return true;
    }
    if (key == "section" && words.size() == 3) {
        if (song->sections.count(words[1]))
            return fail("section \"" + words[1] + "\" defined twice");
        CSection made;
        made.name = words[1];
        if (!readInt(words[2], &made.bars) || made.bars < 1)
            return fail("bad bar count");
        section = &(song->sections[made.name] = made);
        return true;
    }
    if (key == "song" && words.size() > 1) {
        // A later "song" line replaces an earlier one. The sections named may be defined further
        // down, as check looks them up at the end.
        song->order.assign(words.begin() + 1, words.end());
        return true;
    }
    return fail("unknown line \"" + key + "\"");
}

bool CSongParser::instrument(const std::vector<std::string>& words)
{
    // Three fixed words plus pairs give an odd count: "instrument bass bass gain 0.5 root A1" has
    // 7. An even count means an option lacks its value.
    if (words.size() < 3 || words.size() % 2 == 0)
        return fail("instrument needs a name, a kind and option pairs");
    CInstrumentSetup setup;
    setup.name = words[1];
    if (instrumentIndex(setup.name) >= 0)
        return fail("instrument \"" + setup.name + "\" defined twice");
    setup.drums = words[2] == "drums";
    if (!setup.drums && !voicePresetByName(words[2], &setup.voice))
        return fail("unknown instrument kind \"" + words[2] + "\"");
    for (size_t i = 3; i + 1 < words.size(); i += 2) {
        const std::string& option = words[i];
        const std::string& value = words[i + 1];
        // Stays false when no option name matches, so a misspelt name and a bad value share one
        // message.
        bool ok = false;
        if (option == "gain")
            ok = readFloat(value, &setup.gain);
        else if (option == "reverb")
            ok = readFloat(value, &setup.reverb);
        else if (option == "delay")
            ok = readFloat(value, &setup.delay);
        else if (option == "root")
            ok = parseNoteName(value, &setup.rootLow);
        if (!ok)
            return fail("bad instrument option \"" + option + " " + value + "\"");
    }
    song->instruments.push_back(setup);
    return true;
}

bool CSongParser::patternLine(const std::vector<std::string>& words)
{
    bool drums = song->instruments[size_t(pattern->instrument)].drums;
    if (!drums) {
        if (words[0] != "steps")
            return fail("pitched patterns hold \"steps\" lines");
        for (size_t i = 1; i < words.size(); ++i) {
            if (!validStep(words[i]))
                return fail("bad step \"" + words[i] + "\"");
            // Steps add up over several lines, so a long pattern can be split; check compares the
            // total.
            pattern->steps.push_back(words[i]);
        }
        return true;
    }
    CDrumLine drumLine;
    if (!drumPieceByName(words[0], &drumLine.piece))
        return fail("unknown drum \"" + words[0] + "\"");
    // Words are joined, so "X... x..." equals "X...x...". Unlike steps, each drum line must hold
    // the whole pattern by itself.
    for (size_t i = 1; i < words.size(); ++i)
        drumLine.hits += words[i];
    for (char c : drumLine.hits)
        if (!validHit(c))
            return fail(std::string("bad drum hit '") + c + "'");
    pattern->drumLines.push_back(drumLine);
    return true;
}

bool CSongParser::sectionLine(const std::vector<std::string>& words)
{
    if (words[0] == "chords") {
        for (size_t i = 1; i < words.size(); ++i) {
            // Parsed only to test the symbol; the section keeps the text.
            CChord chord;
            if (!parseChord(words[i], &chord))
                return fail("bad chord \"" + words[i] + "\"");
            section->chords.push_back(words[i]);
        }
        return true;
    }
    if (words[0] == "play" && (words.size() == 2 || words.size() == 4 || words.size() == 6)) {
        CPlay play;
        play.pattern = words[1];
        // The pairs may come in either order. Bars count from 0 and the end is exclusive, so "to
        // 7" plays bars 0 to 6.
        for (size_t i = 2; i + 1 < words.size(); i += 2) {
            int* bar = words[i] == "from" ? &play.fromBar : words[i] == "to" ? &play.toBar : nullptr;
            if (!bar || !readInt(words[i + 1], bar))
                return fail("play takes \"from <bar>\" and \"to <bar>\"");
        }
        section->plays.push_back(play);
        return true;
    }
    return fail("sections hold \"chords\" and \"play\" lines");
}

// Runs after all lines are read. The renderer relies on what is proved here: it uses at() on the
// names and indexes steps, hits and chords directly.
bool CSongParser::check()
{
    for (const auto& [name, made] : song->patterns) {
        size_t steps = size_t(made.bars * STEPS_PER_BAR);
        if (song->instruments[size_t(made.instrument)].drums) {
            for (const CDrumLine& drumLine : made.drumLines)
                if (drumLine.hits.size() != steps)
                    return fail("pattern \"" + name + "\": a drum line needs " + std::to_string(steps) + " steps");
        } else if (made.steps.size() != steps) {
            return fail("pattern \"" + name + "\" has " + std::to_string(made.steps.size()) + " steps, needs " +
                        std::to_string(steps));
        }
    }
    for (auto& [name, made] : song->sections) {
        // An 8-bar section has 128 steps: 4 chords get 32 each, while 3 would leave a remainder of
        // 2 and fail.
        size_t steps = size_t(made.bars * STEPS_PER_BAR);
        if (made.chords.empty() || steps % made.chords.size() != 0)
            return fail("section \"" + name + "\": the chords must spread evenly over its steps");
        for (CPlay& play : made.plays) {
            if (!song->patterns.count(play.pattern))
                return fail("section \"" + name + "\" plays unknown pattern \"" + play.pattern + "\"");
            // The open end is made a real bar here, because the renderer multiplies toBar as it
            // stands and -1 would give a loop that never runs.
            if (play.toBar < 0)
                play.toBar = made.bars;
            if (play.fromBar < 0 || play.fromBar >= play.toBar || play.toBar > made.bars)
                return fail("section \"" + name + "\": bad bar range for \"" + play.pattern + "\"");
        }
    }
    if (song->order.empty())
        return fail("no \"song\" line");
    for (const std::string& name : song->order)
        if (!song->sections.count(name))
            return fail("song names unknown section \"" + name + "\"");
    return true;
}

} // namespace

bool parseNoteName(const std::string& text, int* midiNote)
{
    int root = 0;
    size_t used = readRoot(text, &root);
    int octave = 0;
    if (used == 0 || !readInt(text.substr(used), &octave) || octave < 0 || octave > 8)
        return false;
    // The letter's own octave: Cb and B# belong to the neighbouring ones.
    int natural = pitchClass(text[0]);
    // Added without wrapping, unlike in readRoot: Cb4 is 5 * 12 + 0 - 1 = 59, the same note as B3.
    int shift = used == 2 ? (text[1] == '#' ? 1 : -1) : 0;
    *midiNote = (octave + 1) * 12 + natural + shift;
    return true;
}

bool parseChord(const std::string& symbol, CChord* chord)
{
    static const std::map<std::string, std::vector<int>> QUALITIES = {
        {"", {0, 4, 7}},        {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},  {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},
        {"sus4", {0, 5, 7}},    {"sus2", {0, 2, 7}},    {"5", {0, 7}},
        {"aug", {0, 4, 8}},     {"add9", {0, 4, 7, 14}}, {"m9", {0, 3, 7, 10, 14}}};
    size_t used = readRoot(symbol, &chord->root);
    if (used == 0)
        return false;
    // Everything after the root must match a quality as a whole: "Bbmaj7" has root 10 and looks up
    // "maj7", and is never taken for "m" with text left over.
    auto quality = QUALITIES.find(symbol.substr(used));
    if (quality == QUALITIES.end())
        return false;
    chord->intervals = quality->second;
    return true;
}

bool parseSong(const std::string& text, CSong* song, std::string* error)
{
    *song = CSong();
    // On failure the song keeps whatever was filled in before the bad line, so callers should use
    // it only after a true result.
    CSongParser parser(song);
    return parser.parse(text, error);
}
