#include "app/Application.h"

int main(int argc, char** argv)
{
    return runMain(argc > 0 ? argv[0] : "");
}
