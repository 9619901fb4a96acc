// The renderer benchmark. One scene a process:
//   zelqar_bench --scene NAME --game-dir DIR --out PREFIX [--frames N] [--picture PNG]
//                [--hide MATERIAL-PREFIX,...]
// the report over the runs of a new build and, optionally, a baseline:
//   zelqar_bench --report FILE --frames-csv FILE --new DIR [--baseline DIR]
// and the saved game that the run beside a peer starts the real game from:
//   zelqar_bench --saved-game PROFILES-FILE --level N
// scripts/bench runs them.

#include "tools/bench/BenchReport.h"
#include "tools/bench/BenchScenes.h"
#include "tools/bench/SavedGame.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    // Pools, effects and enemies draw from rand: every run draws the same.
    std::srand(1);
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    if (args.count("--saved-game"))
        return Bench::writeSavedGame(args["--saved-game"], std::atoi(args["--level"].c_str())) ? 0 : 1;
    if (args.count("--report")) {
        bool written = Bench::writeReport(args["--new"], args["--baseline"], args["--report"], args["--frames-csv"]);
        return written ? 0 : 1;
    }
    Bench::SceneOptions options;
    options.scene = args["--scene"];
    options.gameDir = args["--game-dir"];
    options.outPrefix = args["--out"];
    options.picture = args["--picture"];
    if (args.count("--frames"))
        options.frames = std::atoi(args["--frames"].c_str());
    std::istringstream hidden(args["--hide"]);
    for (std::string prefix; std::getline(hidden, prefix, ',');)
        if (!prefix.empty())
            options.hiddenMaterials.push_back(prefix);
    if (options.scene.empty() || options.gameDir.empty() || options.outPrefix.empty()) {
        std::fprintf(stderr, "usage: zelqar_bench --scene NAME --game-dir DIR --out PREFIX [--frames N] [--picture PNG]\n"
                             "                    [--hide MATERIAL-PREFIX,...]\n"
                             "       zelqar_bench --report FILE --frames-csv FILE --new DIR [--baseline DIR]\n"
                             "       zelqar_bench --saved-game PROFILES-FILE --level N\n");
        return 2;
    }
    Bench::SceneRun run;
    bool ran = Bench::runScene(options, run) && Bench::writeRun(run, options.outPrefix);
    std::fflush(nullptr);
    // The engine is not taken down: a scene is measured, not shut down.
    std::_Exit(ran ? 0 : 1);
}
