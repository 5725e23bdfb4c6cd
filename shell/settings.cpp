// Game options: the pending copy that menus, cheats and packets set, the active
// copy that play reads (taken at level entry), and the configuration values.
#include "shell/shell.h"
#include "player/player.h"
#include <cstring>

int32_t pending_volume, current_volume;
int32_t pending_level, current_level;
int32_t pending_difficulty = 2, current_difficulty = 2;
int32_t pending_game_type, game_type;
int32_t pending_monsters_off, monsters_off;
int32_t pending_respawn_monsters, respawn_monsters;
int32_t pending_respawn_items, respawn_items;
int32_t pending_respawn_inventory, respawn_inventory;
int32_t pending_markers = 1, markers;
int32_t pending_friendly_fire = 1, friendly_fire;
int32_t pending_demo_state, demo_state;

uint32_t player_ai;
int8_t slow_uart_mode;
int32_t sound_off_option;
int32_t music_off_option;
int8_t net_mode = -1;                   // 255: not chosen yet
int8_t packet_interval = 1;
int32_t position_readout_on;
uint8_t cheat_invulnerable;
uint8_t cheat_money_shower;
char user_map_name[128];
char demo_file_name[DEMO_FILE_NAME_SIZE];
int32_t extra_group_handle = -1;
char script_file_name[128];

int32_t weapon_order_table[MAX_PLAYERS][12];
char save_slot_names[10][22];

ConfigValues config;
int32_t control_type;
int32_t music_device;
int32_t fx_device;

void cfg_apply_builtin_defaults()
{
    config.sound_toggle = 1;
    config.music_toggle = 1;
    config.voice_toggle = 1;
    config.ambience_toggle = 1;
    config.fx_volume = 192;
    config.music_volume = 128;
    config.reverse_stereo = 0;
    players[0].game_mouse_aiming = 0;
    config.screen_size = 8;
    config.tilt = 1;
    config.shadows = 1;
    config.detail = 1;
    config.out = 0;
    config.password[0] = '\0';
    config.crosshairs = 0;
    pending_markers = 1;
    pending_friendly_fire = 1;
}

// Nothing loads a configuration file, so the writer has nothing to write back;
// its keys and order are kept for the day a configuration store exists.
static int32_t cfg_loaded;

void cfg_write()
{
    if (!cfg_loaded)
        return;
    static const char *const keys[] = {
        "Shadows", "Password", "Detail", "Tilt", "Messages", "Out",
        "FXVolume", "MusicVolume", "SoundToggle", "VoiceToggle", "AmbienceToggle", "MusicToggle", "ReverseStereo",
        "ScreenSize", "ScreenGamma", "Executions", "RunMode", "Crosshairs",
        "MouseAimingFlipped", "MouseAiming", "GameMouseAiming", "AimingFlag",
    };
    // the configuration library's key writes
    for (const char *key : keys)
        stub_noop(key);
    for (int i = 0; i < 10; i++)
        stub_noop("WeaponChoice%ld", i, weapon_order_table[my_player][i]);
    if (control_type == 1)
        stub_noop("MouseSensitivity", stub_zero());
    stub_noop("VASK3D.CFG");            // save and release
}
