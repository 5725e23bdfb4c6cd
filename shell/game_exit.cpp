// Game exit: the one way the game ends the program on its own.
#include "shell/shell.h"
#include "player/player.h"
#include "frontend/frontend.h"
#include <cstdio>
#include <cstring>
#include <cstdlib>

// The text screen's line-drawing characters in their nearest plain form;
// other characters outside plain ASCII show as blanks, colours not at all.
static char end_screen_char(uint8_t c)
{
    if (c >= 32 && c < 127)
        return char(c);
    switch (c) {
    case 0xB3: case 0xBA:
        return '|';
    case 0xC4: case 0xCD:
        return '-';
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: case 0xDC: case 0xDF:
        return '#';
    default:
        return c >= 0xB4 && c <= 0xDA ? '+' : ' ';
    }
}

void game_show_end_screen()
{
    int32_t handle = eng_file_open("vask3d.bin", 1);
    if (handle < 0)
        return;
    static uint8_t screen[END_SCREEN_ROWS * END_SCREEN_COLUMNS * 2];
    int32_t got = eng_file_read(handle, screen, sizeof(screen));
    eng_file_close(handle);
    if (got != int32_t(sizeof(screen)))
        return;
    for (int row = 0; row < END_SCREEN_ROWS; row++) {
        char line[END_SCREEN_COLUMNS + 1];
        int length = 0;
        for (int column = 0; column < END_SCREEN_COLUMNS; column++) {
            line[column] = end_screen_char(screen[(row * END_SCREEN_COLUMNS + column) * 2]);
            if (line[column] != ' ')
                length = column + 1;
        }
        line[length] = '\0';
        std::printf("%s\n", line);
    }
}

// Fatal texts that begin with a blank, as a normal quit does; they still end
// with the failure code so that no failure is reported as success.
static const char *const exit_blank_failures[] = {
    " Too many sprites spawned.",
};

int game_exit_code(const char *message)
{
    if (!message || message[0] == '\0')
        return 0;
    for (const char *failure : exit_blank_failures)
        if (std::strcmp(message, failure) == 0)
            return 1;
    return message[0] != ' ' ? 1 : 0;
}

void game_leave(const char *message)
{
    static bool leaving;
    if (!message)
        message = "";
    // A fatal error raised while leaving (a packet, a failed close) ends the
    // process here instead of running the steps twice.
    if (leaving) {
        std::fflush(stdout);
        std::exit(game_exit_code(message));
    }
    leaving = true;
    shell_trace("game_leave", 0);

    if (message[0] != '\0')
        players[my_player].palette = PLAYER_PALETTE_BASE;
    if (connection_count > 1) {
        net_quit_wait();
        stub_noop();                    // the network layer's shut-down
    }
    if (demo_state == 1)
        demo_close_record();
    else if (demo_state == 2)
        demo_close_playback();

    if (!quick_exit_done && banner_players > 1 && game_type != 1 && message[0] == ' ') {
        if (shell_trace("game_bonus_screens", 1)) {
            game_bonus_screens(1);
            eng_enter_video_mode(video_mode, video_width, video_height);
        }
    }
    stub_noop();                        // the sound driver's shut-down

    if (message[0] != '\0') {
        if (shell_trace("setvmode", 3))
            setvmode(3);
        game_show_end_screen();
        std::printf("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
        std::printf("%s%s", "\n", message);
    }

    eng_group_close_all();
    std::remove("vask3d.tmp");
    std::fflush(stdout);
    std::exit(game_exit_code(message));
}
