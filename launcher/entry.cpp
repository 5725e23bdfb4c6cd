// Program entry: the launcher, then the console, SDL and the game.
#include "launcher/launcher.h"
#include "shell/shell.h"
#include <SDL.h>
#include <cstdio>
#include <unistd.h>

static int sdl_init_all(uint32_t flags)
{
    return SDL_Init(flags);
}
int (*launcher_sdl_init)(uint32_t flags) = sdl_init_all;
int (*launcher_game_main)(int argc, char **argv) = game_main;

void CConsole()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (isatty(fileno(stdout)))
        std::printf("\033]0;Quorin Console\007");
    std::printf("CConsole: Console started.\n");
}

int launcher_entry(int argc, char **argv)
{
    int32_t choice = launcher_run();
    if (choice < 0)
        return 1;   // no launcher could be shown; it said why
    if (choice == 0)
        return 0;   // quit: no console, no SDL
    CConsole();
    std::printf("Starting Quorin %s - %s\n", QUORIN_VERSION, QUORIN_HOMEPAGE);
    std::printf("Initializing SDL...\n");
    launcher_sdl_init(0xFFFF);   // failures show when the video mode is set
    // the launcher's own inputs never become game options
    launcher_game_main(0, nullptr);
    return 0;
}
