#pragma once
// Game shell: main routine, start-up, settings and options, the loops, the
// clocks and the tick input queue, the per-tick driver, demos, packets, exit.
#include <cstdint>
#include <cstdio>

#include "engine/engine.h"
#include "launcher/launcher.h"
#include "buildsource/sdl_driver.h"
#include "player/player.h"

// ---------------------------------------------------------------------------
// main routine and loops (game_main.cpp, game_startup.cpp, title.cpp)

extern uint8_t start_mode;              // 0 title, 1 new game, 2+N load slot N
extern uint8_t attract_demo_played;
extern uint8_t banner_players;
extern int32_t video_mode, video_width, video_height;
extern int32_t players_in_game;
extern int16_t display_player;
extern uint8_t episode_ended;          // set by the script's end of the game

int game_main(int argc, char **argv);
void game_main_prepare(int argc, char **argv);   // everything before the outer loop
int game_outer_pass();                  // 1: enter the frame loop
enum FrameResult { FRAME_NEXT, FRAME_OUTER };
FrameResult game_frame();
int32_t game_smoothing_fraction();
void game_startup();
void music_load_timbre_bank();
void game_title_sequence();
void con_print_banner_line(int32_t row, int32_t column, const char *text, int32_t width);

// ---------------------------------------------------------------------------
// settings, options, configuration (settings.cpp, cmdline.cpp, slot_names.cpp)

// pending copy (menus, options, cheats, packets) and active copy (level entry)
extern int32_t pending_volume, current_volume;
extern int32_t pending_level, current_level;
extern int32_t pending_difficulty, current_difficulty;
extern int32_t pending_game_type, game_type;     // 0 spawn, 1 co-operative, 2 no spawn
extern int32_t pending_monsters_off, monsters_off;
extern int32_t pending_respawn_monsters, respawn_monsters;
extern int32_t pending_respawn_items, respawn_items;
extern int32_t pending_respawn_inventory, respawn_inventory;
extern int32_t pending_markers, markers;
extern int32_t pending_friendly_fire, friendly_fire;
extern int32_t pending_demo_state, demo_state;   // 0 none, 1 record, 2 playback

constexpr int DEMO_FILE_NAME_SIZE = 128;
extern uint32_t player_ai;
extern int8_t slow_uart_mode;
extern int32_t sound_off_option;
extern int32_t music_off_option;
extern int8_t net_mode;                 // 0 hub, 1 every player to every player
extern int8_t packet_interval;          // 1, 2 or 4
extern int32_t position_readout_on;
extern uint8_t cheat_invulnerable;
extern uint8_t cheat_money_shower;
extern char user_map_name[128];
extern char demo_file_name[DEMO_FILE_NAME_SIZE];
extern int32_t extra_group_handle;
extern char script_file_name[128];      // empty: the compiler's own default
extern int32_t weapon_order_table[MAX_PLAYERS][12];
extern char save_slot_names[10][22];

// the configuration values, by key; none is ever read from or written to a file
struct ConfigValues {
    int32_t shadows;                    // "Shadows"
    char password[20];                  // "Password"
    int32_t detail;                     // "Detail"
    int32_t tilt;                       // "Tilt"
    int32_t messages;                   // "Messages"
    int32_t out;                        // "Out": parental lock
    int32_t screen_size;                // "ScreenSize"
    int32_t screen_gamma;               // "ScreenGamma"
    int32_t fx_volume;                  // "FXVolume"
    int32_t music_volume;               // "MusicVolume"
    int32_t sound_toggle;               // "SoundToggle"
    int32_t voice_toggle;               // "VoiceToggle"
    int32_t ambience_toggle;            // "AmbienceToggle"
    int32_t music_toggle;               // "MusicToggle"
    int32_t reverse_stereo;             // "ReverseStereo"
    int32_t executions;                 // "Executions"
    int32_t run_mode;                   // "RunMode"
    int32_t crosshairs;                 // "Crosshairs"
    int32_t mouse_aiming_flipped;       // "MouseAimingFlipped"
    int32_t mouse_aiming;               // "MouseAiming"
    int32_t aiming_flag;                // "AimingFlag"
    int32_t mouse_sensitivity;          // "MouseSensitivity"
};
extern ConfigValues config;
extern int32_t control_type;
extern int32_t music_device;            // 13: none
extern int32_t fx_device;

void cmdline_read_options(int argc, char **argv);
void cmdline_print_help(char **argv);
void cfg_apply_builtin_defaults();
void cfg_write();
void save_read_slot_names();

// ---------------------------------------------------------------------------
// input records, the tick input queue, clocks and the input hook (input_queue.cpp)

struct PlayerInput {
    int8_t turn;
    int8_t pitch;
    int16_t move_x;                     // already rotated into map axes
    int16_t move_y;
    uint8_t spare[2];
    uint32_t bits;                      // InputActionBits
};
static_assert(sizeof(PlayerInput) == 12);
static_assert(offsetof(PlayerInput, pitch) == 1);
static_assert(offsetof(PlayerInput, move_x) == 2);
static_assert(offsetof(PlayerInput, move_y) == 4);
static_assert(offsetof(PlayerInput, bits) == 8);

enum InputActionBits : uint32_t {
    INPUT_JUMP = 1u << 0,
    INPUT_CROUCH = 1u << 1,
    INPUT_FIRE = 1u << 2,
    INPUT_AIM_UP = 1u << 3,
    INPUT_AIM_DOWN = 1u << 4,
    INPUT_RUN = 1u << 5,
    INPUT_LOOK_LEFT = 1u << 6,
    INPUT_LOOK_RIGHT = 1u << 7,
    INPUT_WEAPON_SHIFT = 8,             // bits 8-11: 0 none, 1-10 weapon, 11 previous, 12 next
    INPUT_WEAPON_MASK = 15u << 8,
    INPUT_STEROIDS = 1u << 12,
    INPUT_LOOK_UP = 1u << 13,
    INPUT_LOOK_DOWN = 1u << 14,
    INPUT_NIGHT_VISION = 1u << 15,
    INPUT_MEDKIT = 1u << 16,
    INPUT_SAVE_REQUEST = 1u << 17,      // then 18: save (1) or load (0), 19-22: slot
    INPUT_CENTRE_VIEW = 1u << 18,
    INPUT_HOLSTER = 1u << 19,
    INPUT_INVENTORY_LEFT = 1u << 20,
    INPUT_PAUSE = 1u << 21,
    INPUT_QUICK_KICK = 1u << 22,
    INPUT_MOUSE_AIMING = 1u << 23,
    INPUT_HOLO = 1u << 24,
    INPUT_JETPACK = 1u << 25,
    INPUT_QUIT = 1u << 26,
    INPUT_INVENTORY_RIGHT = 1u << 27,
    INPUT_TURN_AROUND = 1u << 28,
    INPUT_OPEN = 1u << 29,
    INPUT_INVENTORY = 1u << 30,
    INPUT_ESCAPE = 1u << 31,
};

constexpr int INPUT_QUEUE_TICKS = 256;
constexpr int INPUT_MAX_LEAD = 200;     // ticks ahead of the slowest player at most
extern PlayerInput tick_input_queue[INPUT_QUEUE_TICKS][MAX_PLAYERS];
extern int32_t input_queue_end[MAX_PLAYERS];
extern PlayerInput tick_inputs[MAX_PLAYERS];
extern PlayerInput local_input;
extern int32_t acc_forward, acc_sideways, acc_turn, acc_pitch;
extern uint32_t acc_bits;

// game_clock (launcher) runs by itself; these follow it
extern int32_t sample_clock;
extern int32_t tick_clock;
extern int32_t ticks_executed;
extern uint8_t input_sampling_on;

extern int32_t lag_min[MAX_PLAYERS];
extern int32_t lag_max;
extern int32_t jitter_allowance;
extern int32_t clock_adjust;
extern uint8_t quick_exit_done;

void net_frame_hook();
void level_reset_clocks();
void input_hold_for_menu(int open);     // a menu or help page opens (1) or closes (0)

// ---------------------------------------------------------------------------
// the tick runner and the per-tick driver (game_tick.cpp)

extern int16_t paused;
extern uint8_t tick_counter;
extern int16_t tick_random;

uint8_t game_run_queued_ticks();
uint8_t game_tick();

// Tests and tools follow the order of the game's steps through this hook;
// a step that calls into another part of the game runs only when the hook
// (if any) returns true, so a test can hold back what it does not look at.
extern bool (*shell_trace_hook)(const char *step, int arg);
inline bool shell_trace(const char *step, int arg)
{
    return !shell_trace_hook || shell_trace_hook(step, arg);
}

// One hash of the whole simulation state, to compare runs tick by tick.
uint64_t game_state_hash();

// ---------------------------------------------------------------------------
// game exit (game_exit.cpp)

constexpr int END_SCREEN_COLUMNS = 80;
constexpr int END_SCREEN_ROWS = 25;
[[noreturn]] void game_leave(const char *message);
void game_show_end_screen();
int game_exit_code(const char *message);    // 0 quiet or normal quit, 1 error

// ---------------------------------------------------------------------------
// local input, packets, prediction, demos, keys and cheats

extern int32_t input_forward, input_sideways, input_turn, input_pitch;
void input_get_local(int16_t player);
// forward and sideways movement turned into map axes by the player's angle
void input_rotate_movement(PlayerInput *in, int32_t angle, int32_t forward, int32_t sideways);

// packets (net_packets.cpp reads them, net_input.cpp writes the input and
// start-up ones, net_send.cpp hands them to the network layer)
constexpr int NET_PACKET_MAX = 2048;
constexpr uint8_t NET_VERSION = 116;
constexpr int NET_START_BYTES = 11;     // kinds 5 and 8: the kind and ten option bytes
extern uint8_t packet_in[NET_PACKET_MAX];       // fetched packets and the input ones
extern uint8_t packet_out[NET_PACKET_MAX];      // player information
extern uint8_t scratch_buffer[NET_PACKET_MAX];  // chat, cheats, keys, menus
extern char player_names[MAX_PLAYERS][32];
extern uint8_t ready_counts[MAX_PLAYERS];
extern uint8_t sync_bytes[MAX_PLAYERS][256];
extern int32_t sync_head[MAX_PLAYERS];
extern int32_t sync_sent;               // own sync bytes already sent
extern int32_t master_sent;             // hub: ticks the first player has sent
extern uint8_t player_present[MAX_PLAYERS];
void net_poll_packets();
void net_handle_packet(int16_t sender, const uint8_t *data, int32_t length);
void net_send_packet(int16_t player, const uint8_t *data, int32_t length);
void net_send_to_others(const uint8_t *data, int32_t length);
extern void (*net_send_hook)(int16_t player, const uint8_t *data, int32_t length);
// stands in for the network layer's fetch when set (tests join peers through it)
extern int32_t (*net_fetch_hook)(int16_t *sender, uint8_t *buffer);
void net_send_player_info();
void net_send_input_packet();
void net_quit_wait();
void net_quick_exit_test();

// delta-coded input: a flags byte, then the fields that changed
uint8_t net_input_flags(const PlayerInput &prev, const PlayerInput &cur);
int32_t net_input_fields_size(uint8_t flags);
int32_t net_write_input_fields(uint8_t *out, uint8_t flags, const PlayerInput &cur);
int32_t net_encode_input(uint8_t *out, const PlayerInput &prev, const PlayerInput &cur);
// bytes read, or -1 when fewer than the flags announce are available
int32_t net_read_input_fields(const uint8_t *in, int32_t available, uint8_t flags, PlayerInput *io);

extern int32_t predict_position;
void net_predict_step();
void net_check_prediction();
void level_reset_local_prediction();

// ---------------------------------------------------------------------------
// demos and the attract loop (demo.cpp, attract.cpp)

// DemoFile: a 674-byte header, one aiming byte per player, then packed
// blocks of PlayerInput records, tick by tick and player by player
constexpr int32_t DEMO_VERSION = 116;
constexpr int32_t DEMO_HEADER_SIZE = 674;
constexpr int32_t DEMO_BLOCK_RECORDS = 2520;
constexpr int32_t DEMO_HEADER_NAMES = 30;       // offsets of the header's fields
constexpr int32_t DEMO_HEADER_RUN_MODE = 542;
constexpr int32_t DEMO_HEADER_MAP_NAME = 546;

extern PlayerInput demo_buffer[DEMO_BLOCK_RECORDS];
extern int32_t demo_buffer_count;       // recording: records buffered; playing: records left
extern int32_t demo_total_records;
extern FILE *demo_file;                 // the recording, null when none
extern int32_t demo_handle;             // the demo being played, -1 none
extern int8_t demo_number;              // the next attract demo, 1-9
extern int8_t demo_was_menu;

// records in one block: whole ticks only, at most DEMO_BLOCK_RECORDS
int32_t demo_records_per_block(int32_t players);
void demo_open_record();
void demo_record_tick();
void demo_close_record();
uint8_t demo_open_playback(int32_t n);  // 1: the demo's game has begun
// the next tick's records into the input queue; false at the end or a damaged block
bool demo_feed_tick();
void demo_close_playback();
int32_t game_attract_loop();

// ---------------------------------------------------------------------------
// function keys (keys.cpp) and cheats (cheats.cpp)

// the keys read by number are in launcher/scan_codes.h

extern int8_t map_mode_before;          // the map mode Escape hid, 0 none
extern int32_t map_zoom_clock;
extern int8_t show_opponent_arms;
extern int8_t remote_sound_ticks;       // counted down by the per-tick driver
extern char taunt_texts[10][40];
void game_handle_key_commands();

constexpr int CHEAT_COUNT = 26;
constexpr int CHEAT_TYPED_MAX = 11;
extern const char cheat_table[CHEAT_COUNT][14];
extern char cheat_typed[CHEAT_TYPED_MAX + 1];
extern int8_t cheat_typed_count;
extern uint8_t cheat_show_map;
void cheat_check_typed();

// ---------------------------------------------------------------------------
// local input (input_local.cpp): the held key functions become local_input

// key functions: bit n of GameButtons[n >> 5]
enum KeyFunction : int32_t {
    KEY_MOVE_FORWARD, KEY_MOVE_BACKWARD, KEY_TURN_LEFT, KEY_TURN_RIGHT, KEY_STRAFE, KEY_FIRE,
    KEY_OPEN, KEY_RUN, KEY_AUTORUN, KEY_JUMP, KEY_CROUCH, KEY_LOOK_UP, KEY_LOOK_DOWN,
    KEY_LOOK_LEFT, KEY_LOOK_RIGHT, KEY_STRAFE_LEFT, KEY_STRAFE_RIGHT, KEY_AIM_UP, KEY_AIM_DOWN,
    KEY_WEAPON_1, KEY_WEAPON_10 = KEY_WEAPON_1 + 9, KEY_INVENTORY, KEY_INVENTORY_LEFT,
    KEY_INVENTORY_RIGHT, KEY_HOLO, KEY_JETPACK, KEY_NIGHT_VISION, KEY_MEDKIT, KEY_TURN_AROUND,
    KEY_SEND_MESSAGE, KEY_MAP, KEY_SHRINK_SCREEN, KEY_ENLARGE_SCREEN, KEY_CENTRE_VIEW,
    KEY_HOLSTER, KEY_SHOW_OPPONENTS_WEAPON, KEY_MAP_FOLLOW_MODE, KEY_SEE_COOP_VIEW,
    KEY_MOUSE_AIMING, KEY_TOGGLE_CROSSHAIR, KEY_STEROIDS, KEY_QUICK_KICK, KEY_NEXT_WEAPON,
    KEY_PREVIOUS_WEAPON,
};
static_assert(KEY_PREVIOUS_WEAPON == 51);

constexpr int32_t KB_PAUSE = 89;        // never in the polled key table
extern int32_t last_input_clock;
extern int32_t turn_hold_ticks;
extern int32_t aiming_key_now, aiming_key_before;
extern int32_t joystick_present;

// ---------------------------------------------------------------------------
// local prediction: the predicted copy of the local player the view and the
// input rotation read in a game of several machines

extern int32_t predict_x, predict_y, predict_z;
extern int32_t predict_prev_x, predict_prev_y, predict_prev_z;
extern int16_t predict_angle, predict_prev_angle;
extern int16_t predict_horizon, predict_prev_horizon;
extern int16_t predict_horizon_offset, predict_prev_horizon_offset;
extern int16_t predict_sector;
extern int32_t predict_vel_x, predict_vel_y, predict_vel_z;
extern int16_t predict_jump_counter;
extern uint8_t predict_jump_held, predict_standing_on_floor, predict_hard_landing, predict_recentre_ticks;
// after each predicted tick, by tick & 255
extern int32_t predict_history_x[256], predict_history_y[256], predict_history_z[256];
extern int32_t predict_history_horizon[256];
extern int16_t predict_history_angle[256];
extern int32_t predict_rebuilds;        // times a real tick disagreed with the prediction

// walk-through-walls cheat
extern uint8_t cheat_pass_walls;
// monster cheat: 1 hides enemies and stops them, 2 shows them again, 0 and 3 nothing
extern uint8_t monster_cheat_state;
