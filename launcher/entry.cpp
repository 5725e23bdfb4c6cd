#include "launcher/launcher.h"
#include <cstdio>

int launcher_entry(int argc, char **argv)
{
    std::printf("Quorin: nothing here yet.\n");
    return 0;
}
