#pragma once
// Level and sector mechanics: new game and level entry, the per-level tables,
// palette lookups, sector operations, switches and hit reactions.
#include <cstddef>
#include <cstdint>

// GameModeBits: the local player's game-mode byte
enum GameModeBits : uint8_t {
    MODE_MENU = 0x01,
    MODE_DEMO_PLAYBACK = 0x02,
    MODE_IN_GAME = 0x04,
    MODE_LEVEL_FINISHED = 0x08,
    MODE_TYPING_CHAT = 0x10,
    MODE_RESTART_LEVEL = 0x20,
    MODE_CHOOSING_RECIPIENT = 0x40,
    MODE_LEAVE = 0x80,
};

// what a caller of level_load_and_start asks for (the frame loop passes the
// game-mode byte itself, so 0x08 and 0x20 match the mode bits)
enum LevelEntryFlags : uint8_t {
    ENTRY_DEMO_PLAYBACK = 0x02,
    ENTRY_NEW_GAME = 0x04,
    ENTRY_NEXT_LEVEL = 0x08,
    ENTRY_RESTART = 0x20,
};

// ---------------------------------------------------------------------------
// new game and level entry (entry.cpp, entry_screen.cpp)

extern int16_t level_entered_mark;      // -1 after a new game, current_level + 1 once entered
extern int32_t new_game_redraw_ticks;
extern int16_t secret_exit_level;
extern int16_t secret_return_level;
extern int16_t last_save_slot;
extern int8_t music_song_index;
extern int16_t frag_table[16][16];

void level_begin_game(int8_t volume, int8_t level, int8_t skill);
void level_load_and_start(uint8_t flags);
void level_show_entering_screen();
void level_reset_per_level_state();
void level_reset_player_counters();
void level_wait_for_all_players();
// the map file of the level being entered; null when the level is outside the tables
const char *level_map_file_name();

// ---------------------------------------------------------------------------
// per-level tables (scan.cpp); all saved whole by saved games

constexpr int MAX_LIGHT_CYCLERS = 256;
constexpr int MAX_ANIMATED_WALLS = 512;
constexpr int MAX_MIRRORS = 64;
constexpr int MAX_CLOUD_SKY_SECTORS = 127;
constexpr int MAX_START_SPOTS = 16;
constexpr int MAX_SWITCH_TAGS = 64;

struct LightCycler {
    int16_t sector;
    int16_t phase;
    int16_t low_shade;
    int16_t high_shade;
    int16_t tag;
    int16_t on;
};
struct LightCyclerTable {
    LightCycler entry[MAX_LIGHT_CYCLERS];
    int16_t count;
};

struct AnimatedWall {
    int16_t wall;
    int16_t spare;
    int32_t word;                       // the picture it shows, -1 static, 0 plain
};
struct AnimatedWallList {
    AnimatedWall entry[MAX_ANIMATED_WALLS];
    int16_t count;
};

struct MirrorList {
    int16_t wall[MAX_MIRRORS];
    int16_t sector[MAX_MIRRORS];
    int16_t count;
};

struct StartSpot {
    int32_t x, y, z;
    int16_t angle;
    int16_t sector;
};
struct StartSpotTable {
    StartSpot spot[MAX_START_SPOTS];
    uint8_t count;
};

static_assert(sizeof(LightCycler) == 12);
static_assert(sizeof(AnimatedWall) == 8);
static_assert(sizeof(StartSpot) == 16);
static_assert(offsetof(StartSpot, angle) == 12);

extern LightCyclerTable light_cyclers;
extern AnimatedWallList animated_walls;
extern MirrorList mirrors;
extern int16_t cloud_sky_sectors[MAX_CLOUD_SKY_SECTORS + 1];
extern int16_t cloud_sky_count;
extern StartSpotTable start_spots;

// ---------------------------------------------------------------------------
// the map scan and player placement (scan.cpp, place.cpp)

void level_scan_map_tables(uint8_t flags);
void level_link_transport_pairs();
void level_place_players(uint8_t flags);

// ---------------------------------------------------------------------------
// palette lookups (lookup.cpp)

extern uint8_t water_palette[768];
extern uint8_t night_vision_palette[768];
extern uint8_t title_palette[768];
extern uint8_t logo_palette[768];
extern uint8_t ending_palette[768];
void level_read_lookup_file();

// ---------------------------------------------------------------------------
// precache of pictures and sounds

// (precache.cpp) pictures are marked in the engine's drawn-tiles bitmap, then
// loaded in one pass in picture order; small sounds are loaded with lock 2
void level_mark_tile(int32_t tile);
void level_mark_sprite_tiles(int16_t sprite);
void level_mark_common_tiles();         // what play always needs
int32_t sound_preload(int16_t sound);   // 1 when the sound's file was found
void sound_preload_all();
void level_precache();                  // the marking pass of level entry
void level_load_marked_tiles();         // then clears the bitmap

// ---------------------------------------------------------------------------
// per-tick sector work
void sector_check_player(int16_t player);
void sector_run_moving_values();
void sector_tick_wall_effects();
// the active console screen (0 or below: none) and its picture, redrawn
// from its camera on every twelfth call of the view
extern int16_t camera_screen_sprite;
void sector_refresh_camera_screen();

// sector operations and player locating as the script calls them
void sector_actuate(int16_t sector, int16_t sprite);
int32_t sector_is_near_operable(int16_t lotag);
void sector_trigger_respawns(int16_t tag);
// activation by tag: everything carrying the tag reacts (player -1: no quote)
void sector_activate_by_tag(int16_t tag, int16_t player);
void sector_toggle_force_fields(int16_t sprite, int16_t tag);   // tag -1: every force field
void sector_arm_master_switches(int16_t tag);
// the nearest other living player (the player itself when none, at 2147483647)
int16_t game_find_nearest_other_player(int16_t player, int32_t *distance);

// hit reactions, switches and sector tests as weapon fire and the player's
// movement call them
struct SpriteRecord;
void hitfx_wall(int16_t hitter, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t hit_tile);
int32_t hitfx_ceiling(int16_t sector);
void hitfx_sprite(int16_t sprite, int16_t hitter);
void hitfx_player_touch_wall(int16_t player, int32_t move_result);
bool sector_use_switch(int16_t player, int32_t index, int8_t is_sprite);
void sector_actuate_or_activate(int16_t sector, int16_t source);
bool sector_is_door_tile(int16_t tile);
int32_t sector_is_standing_operable(int16_t lotag);
// distances between sprites: 2-D plus 1, and 3-D with z in 1/16
int32_t game_sprite_dist2d(int16_t a, int16_t b);
int32_t game_sprite_dist3d(int16_t a, int16_t b);
// the nearest living player to a sprite
int16_t game_find_nearest_player(int16_t sprite, int32_t *distance);

// ---------------------------------------------------------------------------
// sector mechanics (moving_values.cpp, sector_util.cpp, sector_actuate.cpp,
// sector_switch.cpp, sector_player.cpp)

// Heights and wall points on their way to a goal, stepped once a tick. Slots
// 0..moving_count-1 are in use without gaps; no two move the same field.
constexpr int MOVING_VALUE_SLOTS = 64;
constexpr int MOVING_VALUE_MAX = 63;
struct MovingValueList {
    int32_t moving_count;
    int16_t moving_sector[MOVING_VALUE_SLOTS];
    int32_t *moving_value[MOVING_VALUE_SLOTS];   // a sector's ceiling_z/floor_z or a wall's x/y
    int32_t moving_goal[MOVING_VALUE_SLOTS];
    int32_t moving_speed[MOVING_VALUE_SLOTS];    // signed; the value moves 4 times this a tick
};
extern MovingValueList moving_values;
// the slot used, -1 when the list is full; a field already moving is retargeted
int32_t sector_start_moving_value(int16_t sector, int32_t *value, int32_t goal, int32_t speed);
int32_t sector_find_moving_value(const int32_t *value);

// open bit and lock bit of a sector's lotag
constexpr int16_t SECTOR_OPEN = int16_t(0x8000);
constexpr int16_t SECTOR_LOCKED = 0x4000;

// the next trigger of sector_trigger_sound does nothing (split star doors)
extern int8_t sector_sound_suppressed;
// open/close sound through the sector's emitter; its open sound, or -1
int16_t sector_trigger_sound(int16_t sector, int16_t source);
// whether a sector of the tag's activators still has something in motion
int16_t sector_activator_busy(int16_t tag);
int16_t game_find_player_in_sector(int16_t sector);
// whether a tile 2 (activator) or 8 (master switch) lies in the sector
bool sector_has_activator_or_master(int16_t sector);
// the level after this one, into current_level and pending_level
void sector_advance_level();

// transport elevator group start: 0 started, 1 no floor that way
int16_t sector_start_transport_elevator(int16_t effector, int16_t direction);

// ---------------------------------------------------------------------------
// reactions to hits (hitfx_wall.cpp, hitfx_sprite.cpp)

// a broken picture on the wall, with its sounds and shards
void hitfx_swap_wall_tile(int16_t tile, int16_t hitter, int16_t wall);
