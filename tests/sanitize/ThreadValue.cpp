// A library loaded with dlopen whose thread-local value glibc allocates
// for each thread at its first use: dynamic TLS, as the software
// renderer's LLVM has.

#include <cstdlib>

// 24 bytes: the allocator's size class of a malloc(24).
struct CThreadValue {
    void* kept;
    char padding[16];
};

// Visible, so that the compiler keeps what is stored in it.
thread_local CThreadValue gThreadValue;

// Keeps a new block only through this thread's value, so the leak check
// passes only when it still reads dynamic TLS.
extern "C" void keepThroughThreadValue()
{
    gThreadValue.kept = std::malloc(77);
}
