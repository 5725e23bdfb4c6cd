// The start-up sequence. Its order is a contract: the keyboard timer before
// the script compile, the engine before the clock timer, the clock timer
// before anything that waits on it.
#include "shell/shell.h"
#include "level/level.h"
#include "script/script.h"
#include "sound/sound.h"
#include <cstdio>

void con_print_banner_line(int32_t row, int32_t column, const char *text, int32_t width)
{
    std::printf("%s\n", text);
}

void music_load_timbre_bank()
{
    int32_t handle = eng_file_open("v3dtimbr.tmb", 0);
    if (handle < 0)
        return;
    // The timbres are not used; only a bank that fits the buffer is read.
    static uint8_t bank[8004];
    int32_t length = eng_file_length(handle);
    if (length > int32_t(sizeof(bank)))
        length = sizeof(bank);
    if (length > 0)
        eng_file_read(handle, bank, length);
    stub_noop(bank);                    // the music driver's timbre registration
    eng_file_close(handle);
}

void game_startup()
{
    if (shell_trace("KB_Startup", 0))
        KB_Startup();
    if (shell_trace("script_compile_startup", 0))
        script_compile_startup(script_file_name[0] ? script_file_name : nullptr);
    if (shell_trace("cfg_apply_builtin_defaults", 0))
        cfg_apply_builtin_defaults();
    if (sound_off_option)
        config.sound_toggle = 0;
    if (music_off_option)
        config.music_toggle = 0;
    stub_noop(control_type, game_clock_read, 120);   // the control library's start-up

    if (shell_trace("eng_init", 0))
        eng_init();
    if (shell_trace("sdl_install_ticker", 0))
        sdl_install_ticker();

    std::printf("* Hold Esc to Abort. *\n");
    std::printf("Loading art header.\n");
    if (shell_trace("eng_load_art", 0))
        eng_load_art("tiles000.art");

    if (shell_trace("save_read_slot_names", 0))
        save_read_slot_names();
    for (uint8_t &count : ready_counts)
        count = 0;

    if (shell_trace("eng_net_init", 0))
        eng_net_init(0, 0, 0);
    if (connection_count > 1)
        std::printf("Multiplayer initialized.\n");

    players[my_player].palette = PLAYER_PALETTE_BASE;
    cfg_map_default_key_bindings();
    if (net_mode == -1)
        net_mode = 1;

    std::printf("Checking music inits.\n");
    if (shell_trace("music_init_device", 0))
        music_init_device();
    std::printf("Checking sound inits.\n");
    if (shell_trace("sound_init_device", 0))
        sound_init_device();
    if (shell_trace("music_load_timbre_bank", 0))
        music_load_timbre_bank();
}
