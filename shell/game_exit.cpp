#include "shell/shell.h"
#include <cstdio>
#include <cstdlib>

// Placeholder until game exit lands: a message beginning with a blank is a normal quit.
void game_leave(const char *message)
{
    if (message && *message)
        std::printf("%s", message);
    std::exit(message && message[0] != ' ' && message[0] != '\0' ? 1 : 0);
}
