#include "app/Application.h"
int runMain(const char*) { return 0; }
