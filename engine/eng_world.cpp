// The world arrays and the engine's plain globals.
#include "engine/engine.h"

#include <cstdlib>

// Defines the storage that the engine and the game share: map geometry, sprites and their links,
// tile tables, view state and player values. Most of it starts zeroed, so the sprite list heads
// name slot 0 until eng_init_sprite_lists rebuilds them. The functions here tell which geometry
// offsets may be moved, run the frame hook and end the program on a fatal error.
WorldGeometry eng_world;
SpriteRecord sprites[ENG_MAX_SPRITES];

bool eng_is_movable_offset(int64_t offset)
{
    constexpr int64_t sector_bytes = int64_t(sizeof(SectorRecord)) * ENG_MAX_SECTORS;
    constexpr int64_t wall_bytes = int64_t(sizeof(WallRecord)) * ENG_MAX_WALLS;
    // The wall branch subtracts sector_bytes, which is right only with no padding between the
    // arrays.
    static_assert(offsetof(WorldGeometry, walls) == sector_bytes);
    if (offset >= 0 && offset < sector_bytes) {
        // Only a field's first byte matches: 44 % 40 = 4 is ceiling_z, but 45 is refused.
        int64_t field = offset % int64_t(sizeof(SectorRecord));
        return field == offsetof(SectorRecord, ceiling_z) || field == offsetof(SectorRecord, floor_z);
    }
    if (offset >= sector_bytes && offset < sector_bytes + wall_bytes) {
        // Offset 40964 is 4 past the 40960 sector bytes, so it names y of wall 0.
        int64_t field = (offset - sector_bytes) % int64_t(sizeof(WallRecord));
        return field == offsetof(WallRecord, x) || field == offsetof(WallRecord, y);
    }
    return false;
}
int16_t num_sectors;
int16_t num_walls;

SpriteLinks sector_links;
SpriteLinks status_links;

SpriteRecord visible_sprites[ENG_MAX_VISIBLE_SPRITES];
int32_t visible_sprite_count;

int16_t tile_size_x[ENG_MAX_TILES];
int16_t tile_size_y[ENG_MAX_TILES];
int32_t tile_anim[ENG_MAX_TILES];
uint8_t *tile_pixels[ENG_MAX_TILES];
uint8_t tile_lock[ENG_MAX_TILES];
uint8_t drawn_tiles[(ENG_MAX_TILES + 7) / 8];

uint8_t seen_sectors[ENG_MAX_SECTORS / 8];
uint8_t seen_walls[ENG_MAX_WALLS / 8];
uint8_t seen_sprites[ENG_MAX_SPRITES / 8];

int16_t sky_bits;
int16_t sky_offsets[256];
int32_t sky_y_scale;
int32_t parallax_type;

int32_t eng_visibility;
int32_t eng_view_range = 65536;
int32_t eng_view_aspect = 65536;
int16_t eng_clip_top[ENG_MAX_XDIM];
int16_t eng_clip_bottom[ENG_MAX_XDIM];
int32_t eng_frames_shown;

int16_t connection_count = 1;
int16_t my_player;
int16_t player_chain_head;
// An entry left out here would start as 0, not -1.
int16_t player_chain_next[ENG_MAX_PLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1};
int32_t net_missed_packet;

uint32_t random_seed;

void (*eng_frame_hook)();

void eng_call_frame_hook()
{
    // the hook may run bot queries or even draw; it must never nest
    static bool inside;
    if (!eng_frame_hook || inside)
        return;
    // Set before the call, so a hook that gets back here, say through eng_apply_brightness,
    // returns at once.
    inside = true;
    eng_frame_hook();
    inside = false;
}

void (*eng_fatal_video_close)();

void eng_fatal(const char *message)
{
    // Null until eng_enter_video_mode sets it; video closes before the message is printed.
    if (eng_fatal_video_close)
        eng_fatal_video_close();
    std::fprintf(stdout, "%s\n", message);
    std::fflush(stdout);
    std::exit(1);
}
