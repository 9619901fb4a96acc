#include "StateReport.h"

CStateReport::CStateReport(Log log, Ends ending, std::string beginLine, std::string endLine, std::string counted,
                           Clock::duration interval)
    : log(std::move(log)), ending(ending), beginLine(std::move(beginLine)), endLine(std::move(endLine)),
      counted(std::move(counted)), interval(interval)
{
}

void CStateReport::occurred(Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock);
    if (count == 0)
        first = now;
    on = true;
    ++count;
    last = now;
    sayDue(now);
}

void CStateReport::recovered(Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock);
    stop(now);
    sayDue(now);
}

void CStateReport::look(Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock);
    // Quiet is only looked for once the begin is said: an occurrence held
    // back by the interval is still to be told.
    if (ending == Ends::whenQuiet && begun && now - last >= interval)
        stop(now);
    sayDue(now);
}

// A stop ends no fault that only its owner sees end: the database that
// takes no commit still takes none.
void CStateReport::finish(Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock);
    if (ending == Ends::whenRecovered && on) {
        log(beginLine + "; still so at the stop" + tally(now - first));
        count = 0;
        on = begun = false;
        return;
    }
    stop(now);
    if (begun || count > 0)
        say(false, now);
}

// A fault seen only when it happens was last there at its last
// occurrence.
void CStateReport::stop(Clock::time_point now)
{
    if (on)
        endedAt = ending == Ends::whenQuiet ? last : now;
    on = false;
}

// A state is said to go on while it does, and also while an occurrence
// of it has not been told.
void CStateReport::sayDue(Clock::time_point now)
{
    bool going = on || (!begun && count > 0);
    if (going != begun && (!anySaid || now - lastSaid >= interval))
        say(going, now);
}

std::string CStateReport::tally(Clock::duration lasted) const
{
    return " after " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(lasted).count()) + " s; " +
           counted + ": " + std::to_string(count);
}

// Under the lock, so that the lines of one state never cross.
void CStateReport::say(bool beginning, Clock::time_point now)
{
    std::string line;
    if (beginning) {
        line = beginLine;
        if (count > 1)
            line += "; " + counted + " so far: " + std::to_string(count);
    } else {
        line = endLine + tally(endedAt - first);
        count = 0;
    }
    begun = beginning;
    anySaid = true;
    lastSaid = now;
    log(line);
}
