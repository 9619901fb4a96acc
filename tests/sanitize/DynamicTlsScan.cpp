// The leak check at exit over a dynamic TLS block that lies 16 bytes past
// a page boundary, the spot where the runtime's glibc 2.19 guess reads the
// allocator's chunk header as the block's bounds. The exit status is the
// leak check's: 0 when it scans without faulting.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Without a quarantine a freed chunk is the next one its size class hands
// out, so the spot found below goes to glibc's allocation of the block.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

namespace {

bool onTheSpot(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % 4096 == 16; }

} // namespace

int main()
{
    void* library = dlopen(ZELQAR_THREAD_VALUE_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<void* (*)()>(dlsym(library, "touchThreadValue"));
    std::vector<void*> passed;
    void* spot = nullptr;
    while (!spot && passed.size() < 100000) {
        void* block = std::malloc(24);
        if (onTheSpot(block))
            spot = block;
        else
            passed.push_back(block);
    }
    for (void* block : passed)
        std::free(block);
    if (!spot) {
        std::fprintf(stderr, "no 24-byte block came 16 bytes past a page boundary\n");
        return 2;
    }
    std::free(spot);
    if (touch() != spot) {
        std::fprintf(stderr, "the thread's value did not come on the spot\n");
        return 2;
    }
    return 0;
}
