/*
 * Saves the measurements of single benchmark runs and later turns folders of them into comparison
 * tables. The two halves meet only in the files: writeRun stores one round, and writeReport reads
 * every round back, pools them by scene and reduces each scene to one row of figures. Rows are
 * bare lists of numbers, so the order in which a row is filled must match its list of column
 * names. Results with callgrind counts get instruction tables in place of the time tables. A
 * missing baseline simply yields no rows, and tables without rows are not printed.
 */
#include "tools/bench/BenchReport.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace Bench {

namespace {

// One scene's rounds pooled.
struct SceneFigures {
    // The frames of every round in one list, so medians and percentiles are taken over all rounds
    // together.
    std::vector<FrameTime> frames;
    // The rounds kept apart, for figures that exist once per run, such as build time and memory.
    std::vector<SceneRun> runs;
};

using Results = std::map<std::string, SceneFigures>;

// Picks the nearest ranked value without interpolating, so the result is one that was really
// measured. With 200 values and a share of 0.95 the index is int(0.95 * 199 + 0.5) = 189; a share
// of 1.0 gives the maximum. The vector is taken by value because it gets sorted here. No values
// give 0.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t at = size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// For an even count this is the upper of the two middle values: with four values the index is
// int(0.5 * 3 + 0.5) = 2.
double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// The instructions callgrind counted, from the totals line of its output;
// 0 for a run not made under callgrind.
double countedInstructions(const std::string& prefix)
{
    // A file that is not there fails the first getline, which leads to the 0 below.
    std::ifstream out(prefix + ".callgrind");
    std::string line;
    while (std::getline(out, line))
        if (line.rfind("totals:", 0) == 0)
            return std::strtod(line.c_str() + 7, nullptr);
    return 0;
}

// Fails only when the figures file cannot be opened; without a CSV the run still counts, with no
// frames.
bool readRun(const std::string& prefix, SceneRun& run)
{
    std::ifstream figures(prefix + ".txt");
    if (!figures)
        return false;
    // Figures are looked up by name, so their order in the file does not matter, and one that is
    // absent reads as 0.
    std::map<std::string, double> values;
    std::string key;
    double value;
    while (figures >> key >> value)
        values[key] = value;
    figures.clear();
    run.cpuMs = values["cpu_ms"];
    run.startupMs = values["startup_ms"];
    run.buildMs = values["build_ms"];
    run.titleMb = values["title_mb"];
    run.firstLevelMb = values["first_level_mb"];
    run.tenLevelsMb = values["ten_levels_mb"];
    run.instructions = countedInstructions(prefix);
    for (const auto& [name, ms] : values) {
        int queue = 0;
        // One converted number is enough for a match: queue_50_ms gives group 50, while a name
        // such as cpu_ms fails at the first letter and converts nothing.
        if (std::sscanf(name.c_str(), "queue_%d_ms", &queue) == 1)
            run.queueMs[queue] = ms;
    }
    std::ifstream csv(prefix + ".csv");
    std::string line;
    std::getline(csv, line); // header
    while (std::getline(csv, line)) {
        FrameTime frame;
        int index = 0;
        // The field order must stay that of writeRun. A line that does not yield all eight fields,
        // such as one cut short, is dropped; the frame index is read only to get past it.
        if (std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf,%d,%d,%d", &index, &frame.frameMs, &frame.logicMs,
                        &frame.drawMs, &frame.swapMs, &frame.loads, &frame.batches, &frame.triangles) == 8)
            run.frames.push_back(frame);
    }
    return true;
}

// The run files of a results folder, in name order: <scene>-<round><extension>.
std::vector<std::filesystem::path> runFiles(const std::string& dir, const std::string& extension)
{
    // An empty or nonexistent folder gives an empty list, which is how a report without a baseline
    // gets through the same code.
    std::vector<std::filesystem::path> files;
    if (dir.empty() || !std::filesystem::is_directory(dir))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the output repeatable. The order is by
    // text, so round 10 comes before round 2.
    std::sort(files.begin(), files.end());
    return files;
}

Results readResults(const std::string& dir)
{
    Results results;
    for (const auto& file : runFiles(dir, ".txt")) {
        std::string stem = file.stem().string();
        // Cuts at the last dash, so level49-2 becomes level49 and a scene name may itself contain
        // dashes.
        std::string scene = stem.substr(0, stem.rfind('-'));
        SceneRun run;
        run.scene = scene;
        if (!readRun((file.parent_path() / stem).string(), run))
            continue;
        // The entry is created only after a run was read, so a scene whose files all fail stays
        // out of the results and never shows up as a row of zeros.
        SceneFigures& figures = results[scene];
        figures.frames.insert(figures.frames.end(), run.frames.begin(), run.frames.end());
        figures.runs.push_back(run);
    }
    return results;
}

// The values carry no names: the column list passed to printTable gives them their meaning by
// position.
struct Row {
    std::string name;
    std::vector<double> values;
};

// Must match the order of the values in playRow, one name for each value.
const std::vector<std::string> PLAY_COLUMNS = {"frames",    "median ms",  "p95 ms",    "max ms",
                                               "CPU ms/fr", "logic med",  "logic mean", "loads",
                                               "long+load", "build ms",   "draw med",   "swap med",
                                               "batches",   "triangles"};
const std::vector<std::string> INSTRUCTION_COLUMNS = {"frames", "M instr/fr", "batches", "triangles"};
const std::vector<std::string> RUN_COLUMNS = {"start ms", "build ms", "title MB", "level 1 MB", "10 builds MB",
                                              "growth MB"};

// Takes the median over the rounds of one per-run figure, chosen by member pointer. One disturbed
// round then hardly matters: 100, 105 and 400 give 105.
double runMedian(const SceneFigures& figures, double SceneRun::*field)
{
    std::vector<double> values;
    for (const SceneRun& run : figures.runs)
        values.push_back(run.*field);
    return median(values);
}

// Medians and percentiles come from the pooled frames, while the CPU time, known only per run, is
// summed over the rounds and shared out over all their frames.
Row playRow(const std::string& scene, const SceneFigures& figures)
{
    std::vector<double> frameMs, logicMs, drawMs, swapMs, batches, triangles;
    double logicSum = 0, cpu = 0;
    for (const FrameTime& frame : figures.frames) {
        frameMs.push_back(frame.frameMs);
        logicMs.push_back(frame.logicMs);
        logicSum += frame.logicMs;
        drawMs.push_back(frame.drawMs);
        swapMs.push_back(frame.swapMs);
        batches.push_back(frame.batches);
        triangles.push_back(frame.triangles);
    }
    for (const SceneRun& run : figures.runs)
        cpu += run.cpuMs;
    // At least 1, so that a scene without frames gives zeros and no division by zero.
    double count = double(std::max<size_t>(figures.frames.size(), 1));
    double middle = median(frameMs);
    // Frames over twice the median in which the engine loaded a resource.
    int longWithLoad = 0, loads = 0;
    // Needs a second pass because the median is known only once all frames have been gathered.
    // With a median of 16 ms a loading frame of 33 ms counts as long, one of exactly 32 ms does
    // not. Both sums run over all rounds and are not averaged.
    for (const FrameTime& frame : figures.frames) {
        longWithLoad += frame.frameMs > 2 * middle && frame.loads > 0;
        loads += frame.loads;
    }
    // The mean number of frames per round: 600 pooled frames from 3 rounds show as 200.
    double frameCount = double(figures.frames.size()) / double(std::max<size_t>(figures.runs.size(), 1));
    return {scene,
            {frameCount, middle, percentile(frameMs, 0.95), percentile(frameMs, 1.0), cpu / count,
             median(logicMs), logicSum / count, double(loads), double(longWithLoad), runMedian(figures, &SceneRun::buildMs),
             median(drawMs), median(swapMs), median(batches), median(triangles)}};
}

// Under callgrind: the instructions of a measured frame, in millions, and
// what a frame drew, which decides them.
Row instructionRow(const std::string& scene, const SceneFigures& figures)
{
    // Total instructions over total frames, as each run has only one total: three rounds of 2e9
    // instructions and 200 frames each give 6e9 / 600 / 1e6 = 10 million per frame.
    double instructions = 0;
    for (const SceneRun& run : figures.runs)
        instructions += run.instructions;
    std::vector<double> batches, triangles;
    for (const FrameTime& frame : figures.frames) {
        batches.push_back(frame.batches);
        triangles.push_back(frame.triangles);
    }
    double count = double(std::max<size_t>(figures.frames.size(), 1));
    double frameCount = double(figures.frames.size()) / double(std::max<size_t>(figures.runs.size(), 1));
    return {scene, {frameCount, instructions / count / 1e6, median(batches), median(triangles)}};
}

// A single run with a count is enough to treat the whole folder as a callgrind measurement.
bool instructionsCounted(const Results& results)
{
    for (const auto& [scene, figures] : results)
        for (const SceneRun& run : figures.runs)
            if (run.instructions > 0)
                return true;
    return false;
}

// Growth is the difference of the two medians, not the median of each round's own difference, so
// it always agrees with the two columns beside it.
Row memoryRow(const SceneFigures& figures)
{
    double first = runMedian(figures, &SceneRun::firstLevelMb);
    double ten = runMedian(figures, &SceneRun::tenLevelsMb);
    return {"memory",
            {runMedian(figures, &SceneRun::startupMs), runMedian(figures, &SceneRun::buildMs),
             runMedian(figures, &SceneRun::titleMb), first, ten, ten - first}};
}

// Each queue group's ms per frame, over every round of the scene.
Row queueRow(const std::string& scene, const SceneFigures& figures, const std::vector<int>& ids)
{
    // Values follow the order of the ids, as the names from queueColumns do. A round that lacks a
    // group adds 0 ms, yet its frames still count in the divisor.
    Row row{scene, {}};
    double count = double(std::max<size_t>(figures.frames.size(), 1));
    for (int queue : ids) {
        double total = 0;
        for (const SceneRun& run : figures.runs) {
            auto found = run.queueMs.find(queue);
            total += found == run.queueMs.end() ? 0 : found->second;
        }
        row.values.push_back(total / count);
    }
    return row;
}

// Milliseconds per frame below which a render queue group counts as empty:
// the engine starts and ends its standard groups whether or not anything
// is queued in them, and ratios of such times are noise.
constexpr double EMPTY_QUEUE_MS = 0.01;

// Every render queue group that takes time in any play scene, in id order.
std::vector<int> queueIds(const Results& results)
{
    // One scene at or above the threshold keeps a group for all of them. Each group is judged by
    // queueRow itself, so the test uses the same mean as the table: 1.5 ms over 200 frames is
    // 0.0075 and counts as empty. The map also puts the ids in ascending order without duplicates.
    std::map<int, bool> used;
    for (const auto& [scene, figures] : results)
        for (const SceneRun& run : figures.runs)
            for (const auto& [queue, ms] : run.queueMs)
                used[queue] = used[queue] || queueRow(scene, figures, {queue}).values[0] >= EMPTY_QUEUE_MS;
    std::vector<int> ids;
    for (const auto& [queue, takesTime] : used)
        if (takesTime)
            ids.push_back(queue);
    return ids;
}

std::vector<std::string> queueColumns(const std::vector<int>& ids)
{
    std::vector<std::string> columns;
    for (int queue : ids)
        columns.push_back("queue " + std::to_string(queue));
    return columns;
}

std::vector<Row> queueRows(const Results& results, const std::vector<int>& ids)
{
    std::vector<Row> rows;
    // Walks the known scene names, not the map, so tables follow the order of sceneNames; results
    // under another name are left out.
    for (const std::string& scene : sceneNames()) {
        auto found = results.find(scene);
        if (found != results.end() && scene != "memory")
            rows.push_back(queueRow(scene, found->second, ids));
    }
    return rows;
}

void rowsOf(const Results& results, std::vector<Row>& play, std::vector<Row>& runs)
{
    // Decided for each folder as a whole, so that all its play rows have the same columns.
    bool counted = instructionsCounted(results);
    for (const std::string& scene : sceneNames()) {
        auto found = results.find(scene);
        if (found == results.end())
            continue;
        if (scene == "memory")
            runs.push_back(memoryRow(found->second));
        else
            play.push_back(counted ? instructionRow(scene, found->second) : playRow(scene, found->second));
    }
}

void printTable(std::ostream& out, const std::string& title, const std::vector<std::string>& columns,
                const std::vector<Row>& rows, int decimals)
{
    // Skips the title too, so a report without memory runs or without a baseline shows no empty
    // headings.
    if (rows.empty())
        return;
    out << title << "\n";
    char cell[64];
    std::snprintf(cell, sizeof cell, "%-9s", "scene");
    out << cell;
    for (const std::string& column : columns) {
        // Headings and numbers share a width of 12 plus a blank, which keeps the columns aligned;
        // a longer column name would push the rest of its line to the right.
        std::snprintf(cell, sizeof cell, " %12s", column.c_str());
        out << cell;
    }
    out << "\n";
    for (const Row& row : rows) {
        std::snprintf(cell, sizeof cell, "%-9s", row.name.c_str());
        out << cell;
        for (double value : row.values) {
            std::snprintf(cell, sizeof cell, " %12.*f", decimals, value);
            out << cell;
        }
        out << "\n";
    }
    out << "\n";
}

// The new build's rows divided by the baseline's, scene by scene.
std::vector<Row> ratios(const std::vector<Row>& rows, const std::vector<Row>& baseline)
{
    std::vector<Row> result;
    // Only scenes found in both builds give a ratio.
    for (const Row& row : rows)
        for (const Row& base : baseline) {
            if (base.name != row.name)
                continue;
            Row ratio{row.name, {}};
            // The index pairs the same column of both rows, so both must come from the same row
            // builder. 12 ms against 10 ms gives 1.2; a baseline of 0 has no ratio and shows as 0.
            for (size_t i = 0; i < row.values.size(); ++i)
                ratio.values.push_back(base.values[i] != 0 ? row.values[i] / base.values[i] : 0);
            result.push_back(ratio);
        }
    return result;
}

// Copies the frame lines unparsed behind three columns that tell where they came from: a line of
// level49-2.csv starts with the build, then level49, then 2. Each file's own header is dropped,
// since writeReport has already written the joint one.
void appendFrames(std::ostream& csv, const std::string& build, const std::string& dir)
{
    for (const auto& file : runFiles(dir, ".csv")) {
        std::string stem = file.stem().string();
        std::string scene = stem.substr(0, stem.rfind('-'));
        std::string round = stem.substr(stem.rfind('-') + 1);
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line))
            csv << build << ',' << scene << ',' << round << ',' << line << '\n';
    }
}

// A build's tables of a timed run.
struct TimeTables {
    std::vector<Row> play, runs, queues;
};

// Both builds must have been laid out with the same queue ids, because one list of names heads all
// the queue tables.
void writeTimeTables(std::ostream& out, const TimeTables& build, const TimeTables& baseline,
                     const std::vector<std::string>& queueNames, bool withBaseline)
{
    out << "Frame times in ms of wall-clock time, CPU ms per frame of user and system time, logic ms of the\n"
           "play state's frameStarted; loads counts the resources the engine loaded during the frames, long+load\n"
           "the frames over twice the median that loaded one. A frame's draw ms run from the play state's end to\n"
           "every render queue issued (culling, shadows, draw calls), its swap ms from then to the frame's end\n"
           "(the renderer finishing the picture and showing it); batches and triangles are the medians of what a\n"
           "frame drew, and each render queue group's figure is its mean ms per frame from its start to its end.\n\n";
    printTable(out, "this build", PLAY_COLUMNS, build.play, 2);
    printTable(out, "this build, render queues", queueNames, build.queues, 2);
    printTable(out, "this build", RUN_COLUMNS, build.runs, 1);
    if (!withBaseline)
        return;
    printTable(out, "baseline", PLAY_COLUMNS, baseline.play, 2);
    printTable(out, "baseline, render queues", queueNames, baseline.queues, 2);
    printTable(out, "baseline", RUN_COLUMNS, baseline.runs, 1);
    printTable(out, "ratio to the baseline", PLAY_COLUMNS, ratios(build.play, baseline.play), 2);
    printTable(out, "ratio to the baseline, render queues", queueNames, ratios(build.queues, baseline.queues), 2);
    printTable(out, "ratio to the baseline", RUN_COLUMNS, ratios(build.runs, baseline.runs), 2);
}

void writeInstructionTables(std::ostream& out, const std::vector<Row>& play, const std::vector<Row>& basePlay,
                            bool withBaseline)
{
    out << "Instructions per measured frame in millions, counted by callgrind with the software renderer on one\n"
           "thread (every thread of the process counted); batches and triangles are the medians of what a frame\n"
           "drew.\n\n";
    printTable(out, "this build", INSTRUCTION_COLUMNS, play, 2);
    if (!withBaseline)
        return;
    printTable(out, "baseline", INSTRUCTION_COLUMNS, basePlay, 2);
    // Four decimals, since instruction counts can show differences that two would hide: 1.0004
    // would read as 1.00.
    printTable(out, "ratio to the baseline", INSTRUCTION_COLUMNS, ratios(play, basePlay), 4);
}

} // namespace

// The counterpart of readRun: the CSV columns and the figure names must change in both places
// together, and the columns in writeReport's header too. The instruction count is not written, as
// readRun takes it from callgrind's own output.
bool writeRun(const SceneRun& run, const std::string& prefix)
{
    std::ofstream csv(prefix + ".csv");
    csv << "frame,frame_ms,logic_ms,draw_ms,swap_ms,loads,batches,triangles\n";
    char line[160];
    for (size_t i = 0; i < run.frames.size(); ++i) {
        const FrameTime& frame = run.frames[i];
        std::snprintf(line, sizeof line, "%zu,%.4f,%.4f,%.4f,%.4f,%d,%d,%d\n", i, frame.frameMs, frame.logicMs,
                      frame.drawMs, frame.swapMs, frame.loads, frame.batches, frame.triangles);
        csv << line;
    }
    std::ofstream figures(prefix + ".txt");
    figures << "cpu_ms " << run.cpuMs << "\nstartup_ms " << run.startupMs << "\nbuild_ms " << run.buildMs
            << "\ntitle_mb " << run.titleMb << "\nfirst_level_mb " << run.firstLevelMb << "\nten_levels_mb "
            << run.tenLevelsMb << "\n";
    for (const auto& [queue, ms] : run.queueMs)
        figures << "queue_" << queue << "_ms " << ms << "\n";
    // A file that could not be opened leaves its stream failed through all the writes, so this
    // check catches that as well.
    return bool(csv) && bool(figures);
}

bool writeReport(const std::string& newDir, const std::string& baselineDir, const std::string& reportFile,
                 const std::string& framesCsv)
{
    Results current = readResults(newDir);
    // Returns before any output is opened, so an earlier report is left as it was.
    if (current.empty())
        return false;
    Results baseline = readResults(baselineDir);
    std::vector<Row> play, runs, basePlay, baseRuns;
    rowsOf(current, play, runs);
    rowsOf(baseline, basePlay, baseRuns);
    // The groups are chosen from the new build alone and used for the baseline too, so that the
    // columns line up for the ratios. A group busy only in the baseline therefore gets no column.
    std::vector<int> queues = queueIds(current);
    std::vector<std::string> queueNames = queueColumns(queues);
    std::vector<Row> queueTimes = queueRows(current, queues), baseQueueTimes = queueRows(baseline, queues);
    // Collected in one string first, so the console and the report file get the same text.
    std::ostringstream out;
    if (instructionsCounted(current))
        writeInstructionTables(out, play, basePlay, !baselineDir.empty());
    else
        writeTimeTables(out, {play, runs, queueTimes}, {basePlay, baseRuns, baseQueueTimes}, queueNames,
                        !baselineDir.empty());
    std::cout << out.str();
    std::ofstream(reportFile) << out.str();
    std::ofstream csv(framesCsv);
    // The first three names belong to appendFrames, the rest repeat the header of writeRun.
    csv << "build,scene,round,frame,frame_ms,logic_ms,draw_ms,swap_ms,loads,batches,triangles\n";
    appendFrames(csv, "new", newDir);
    appendFrames(csv, "baseline", baselineDir);
    return true;
}

} // namespace Bench
