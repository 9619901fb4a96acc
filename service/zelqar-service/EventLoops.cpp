/*
 * Runs one thread per loop; stopping signals every loop before joining any thread, and clears the
 * threads so that the destructor's stop can follow an earlier one.
 */
#include "EventLoops.h"

CEventLoops::CEventLoops(std::size_t count)
{
    for (std::size_t i = 0; i < count; i++)
        loops.push_back(std::make_unique<Loop>());
}

CEventLoops::~CEventLoops()
{
    stop();
}

void CEventLoops::run()
{
    for (const std::unique_ptr<Loop>& loop : loops)
        threads.emplace_back([&io = loop->io] { io.run(); });
}

void CEventLoops::stop()
{
    for (const std::unique_ptr<Loop>& loop : loops)
        loop->io.stop();
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}
