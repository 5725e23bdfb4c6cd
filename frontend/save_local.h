#pragma once
// Saved games, shared by the writer, the reader and its checks: the file's
// contents held in one staging image, in the form the file stores them.
//
// The writer fills an image from the running game and writes it; the reader
// reads a whole file into an image, checks every count, index, link and
// reference in it, and only then copies it into the game. A damaged file
// thus never leaves the game half overwritten.
#include <cstdint>

#include "actors/actors.h"
#include "engine/engine.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"

constexpr int32_t SAVE_VERSION = 116;
constexpr int32_t SAVE_NAME_BYTES = 19;
constexpr int32_t SAVE_SLOTS = 10;
constexpr int32_t SAVE_THUMBNAIL_BYTES = 16000;     // 100 x 160 in tile order
constexpr int16_t SAVE_THUMBNAIL_TILE = 9215;       // the view of the game in play
constexpr int16_t SAVE_PREVIEW_TILE = 9213;         // a slot's stored view
constexpr int32_t SAVE_FIELDS = 75;

struct SaveImage {
    // the header the menus show
    int32_t version;
    int32_t player_count;
    char name[SAVE_NAME_BYTES];
    int32_t volume, level, skill;
    uint8_t thumbnail[SAVE_THUMBNAIL_BYTES];
    // the engine's world
    int16_t wall_count;
    WallRecord walls[ENG_MAX_WALLS];
    int16_t sector_count;
    SectorRecord sectors[ENG_MAX_SECTORS];
    SpriteRecord sprites[ENG_MAX_SPRITES];
    SpriteLinks sector_links;
    SpriteLinks status_links;
    // the level's tables and the players
    int16_t cycler_count;
    LightCycler cyclers[MAX_LIGHT_CYCLERS];
    PlayerState player_records[MAX_PLAYERS];
    StartSpot start_spots[MAX_START_SPOTS];
    int16_t animated_count;
    AnimatedWall animated[MAX_ANIMATED_WALLS];
    int32_t offsets_x[EFFECTOR_WALL_SLOTS];
    int32_t offsets_y[EFFECTOR_WALL_SLOTS];
    int16_t spent_next;
    int16_t spent_capacity;
    int16_t spent[SPENT_QUEUE_SIZE];
    int16_t mirror_count;
    int16_t mirror_walls[MAX_MIRRORS];
    int16_t mirror_sectors[MAX_MIRRORS];
    uint8_t seen[ENG_MAX_SECTORS / 8];
    uint8_t actor_kinds[SCRIPT_TILES];
    char user_map[128];
    int16_t cloud_count;
    int16_t cloud_sectors[128];
    int16_t cloud_pan_x[128];
    int16_t cloud_pan_y[128];
    // the script's code and the actors' records, references as byte offsets
    uint8_t code_map[SCRIPT_CODE_WORDS];
    int32_t code[SCRIPT_CODE_WORDS];
    int32_t actor_scripts[SCRIPT_TILES];
    uint8_t actor_map[ENG_MAX_SPRITES];
    ActorExtraRecord actor_records[ENG_MAX_SPRITES];
    int32_t tick_clock;
    int16_t sky_bits;
    int16_t sky_offsets[256];
    // moving values, targets as byte offsets from the sector array
    int32_t moving_count;
    int16_t moving_sectors[MOVING_VALUE_SLOTS];
    int32_t moving_targets[MOVING_VALUE_SLOTS];
    int32_t moving_goals[MOVING_VALUE_SLOTS];
    int32_t moving_speeds[MOVING_VALUE_SLOTS];
    // small globals
    int8_t earthquake;
    int16_t secret_return;
    int16_t secret_exit;
    int32_t respawn_monsters, respawn_items, respawn_inventory;
    uint8_t invulnerable;
    int32_t run_mode, crosshairs;
    int32_t monsters_off;
    int16_t level_entered;
    uint8_t episode_ended;
    int32_t game_type, markers, friendly_fire;
    int16_t camera_screen;
    int16_t chain_head;
    int16_t chain_next[MAX_PLAYERS];
    uint8_t start_spot_count;
    int16_t frags[16][16];
    uint32_t seed;
    int16_t tick_random;
    int32_t sky_y_scale;
};

struct SaveField {
    void *data;
    int32_t element_size;
    int32_t count;          // -1: the spent-queue capacity held in the image
};

// the 75 fields of the file, in file order, over one image
void save_fields(SaveImage *image, SaveField out[SAVE_FIELDS]);
int32_t save_field_count(const SaveImage &image, const SaveField &field);

// the running game into an image, and a checked image into the running game
void save_capture(SaveImage *image, const char *name);
void save_commit(const SaveImage &image);
// why an image read from a file may not be loaded, or null when it may
const char *save_check_image(const SaveImage &image);

// the slot's file name: the own-slot form, or the form of a request carried
// out for another player
void save_file_name(int32_t slot, char out[16]);
