#include "app/Application.h"
#include "app/Platform.h"

std::string gBaseDir;

int runMain(const char* programPath)
{
    gBaseDir = baseDirFromProgramPath(executablePath(programPath));
    return 0;
}
