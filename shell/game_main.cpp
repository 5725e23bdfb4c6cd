#include "shell/shell.h"
#include <cstdio>

// Placeholder until the main routine lands.
int game_main(int argc, char **argv)
{
    game_leave(" The game is not there yet.\n");
}
