#pragma once
// The benchmark's files: each scene run writes its frames (CSV) and its
// figures; the report pools the rounds of every scene and, given a
// baseline's results, sets each figure beside the baseline's as a ratio.

#include "tools/bench/BenchScenes.h"

#include <string>

namespace Bench {

// <prefix>.csv (frame, frame_ms, logic_ms, loads) and <prefix>.txt.
bool writeRun(const SceneRun& run, const std::string& prefix);

// Reads every run under `newDir` (and `baselineDir` when not empty), prints
// the tables and writes them to `reportFile`, and every frame of both into
// `framesCsv`. False when `newDir` holds no run.
bool writeReport(const std::string& newDir, const std::string& baselineDir, const std::string& reportFile,
                 const std::string& framesCsv);

} // namespace Bench
