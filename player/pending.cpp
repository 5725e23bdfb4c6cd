// Stand-ins for player operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "player/player.h"
#include "shell/shell.h"

void bot_build_input(int16_t player, PlayerInput *input) { *input = PlayerInput{}; }
