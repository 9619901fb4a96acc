// A library loaded with dlopen whose thread-local value glibc allocates
// for each thread at its first use: dynamic TLS, as the software
// renderer's LLVM has.

// 24 bytes: the allocator's size class of a malloc(24).
struct CThreadValue {
    long counts[3];
};

// Visible, so that the compiler keeps what is stored in it.
thread_local CThreadValue gThreadValue;

// Where this thread's value lies; the first call allocates it.
extern "C" void* touchThreadValue()
{
    ++gThreadValue.counts[0];
    return &gThreadValue;
}
