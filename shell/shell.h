#pragma once
// Game shell: main routine, settings, loops, ticks and input, exit.

int game_main(int argc, char **argv);
[[noreturn]] void game_leave(const char *message);
