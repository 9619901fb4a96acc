// Synthesises every sound file of the game into a folder:
//   zelqar_sound_generator <song folder> <output folder>
// The output is the same, byte for byte, on every run.

#include "tools/sounds/EffectTable.h"
#include "tools/sounds/Mastering.h"
#include "tools/sounds/SongFile.h"
#include "tools/sounds/SongRenderer.h"
#include "tools/sounds/WaveFile.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t nameSeed(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

bool writeSound(const std::string& path, const CSamples& sound)
{
    std::vector<uint8_t> bytes = encodeWave(sound, SAMPLE_RATE);
    scramble(bytes);
    if (writeBytes(path, bytes))
        return true;
    std::cerr << "sound generator: cannot write " << path << "\n";
    return false;
}

bool makeTrack(const CMusicTrack& track, const std::string& songFolder, const std::string& outFolder)
{
    std::string songPath = songFolder + "/" + track.song;
    std::ifstream file(songPath);
    if (!file) {
        std::cerr << "sound generator: cannot read " << songPath << "\n";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    CSong song;
    std::string error;
    if (!parseSong(text.str(), &song, &error)) {
        std::cerr << songPath << ": " << error << "\n";
        return false;
    }
    return writeSound(outFolder + "/" + track.file, renderSong(song, nameSeed(track.song)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <song folder> <output folder>\n";
        return 2;
    }
    const std::string songFolder = argv[1];
    const std::string outFolder = argv[2];

    // The music tracks take longest; each renders on its own thread while
    // the effects are made here. Every sound has its own seeds, so the order
    // does not change a byte.
    const std::vector<CMusicTrack>& tracks = musicTracks();
    std::vector<char> trackDone(tracks.size(), 0);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < tracks.size(); ++i)
        workers.emplace_back([&, i] { trackDone[i] = makeTrack(tracks[i], songFolder, outFolder); });

    bool ok = true;
    for (const CEffectRecipe& recipe : effectRecipes())
        ok = writeSound(outFolder + "/" + recipe.file, finishEffect(recipe.make(), recipe.peak)) && ok;
    for (size_t i = 0; i < workers.size(); ++i) {
        workers[i].join();
        ok = ok && trackDone[i];
    }
    return ok ? 0 : 1;
}
