#pragma once
int runMain(const char* programPath);
