#include "app/Application.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A write past the file-size limit (ulimit -f) then fails as on a full
    // disk, which the game reports and survives, instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    return runMain(argc > 0 ? argv[0] : "");
}
