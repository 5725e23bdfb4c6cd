#pragma once
// The sector engine: world records, sprite lists, fixed-point maths, files,
// packed blocks, the cache, art, palette and map loading.  Drawing lives in
// eng_render.h, collision and rays in eng_clip.h, screen state in eng_screen.h.
//
// The world is a set of plain global arrays that the game reads and writes
// directly; the layouts below are stored whole in maps and saved games, so
// they are fixed byte for byte (little-endian).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/eng_screen.h"

// ---------------------------------------------------------------------------
// limits

constexpr int ENG_MAX_SECTORS = 1024;
constexpr int ENG_MAX_WALLS = 8192;
constexpr int ENG_MAX_SPRITES = 4096;
constexpr int ENG_MAX_STATUS = 1024;       // status lists 0..1023; 1024 is the free list
constexpr int ENG_FREE_LIST = 1024;        // sector and status number of a free sprite slot
constexpr int ENG_MAX_TILES = 9216;
constexpr int ENG_MAX_VISIBLE_SPRITES = 1024;
constexpr int ENG_MAX_XDIM = 2048;         // widest screen or render target
constexpr int ENG_MAX_YDIM = 1536;
constexpr int ENG_MAX_PALETTES = 256;      // palette numbers that may carry a shade table
constexpr int ENG_MAX_SHADES = 64;         // shade levels held in palette.dat at most
constexpr int ENG_MAX_PLAYERS = 16;
constexpr int ENG_MAX_GROUPS = 8;          // group archives open at once
constexpr int ENG_MAX_FILES = 64;          // engine file handles open at once
constexpr int ENG_MAP_VERSION = 7;
// the room a map may use: every sum or difference of two coordinates or of
// two heights, and a height plus the tallest sprite, stays inside 32 bits
constexpr int32_t ENG_MAP_COORD_LIMIT = 1 << 20;     // |x|, |y| at most this
constexpr int32_t ENG_MAP_HEIGHT_LIMIT = 1 << 24;    // |z| at most this
inline bool eng_map_coord_ok(int32_t v) { return v >= -ENG_MAP_COORD_LIMIT && v <= ENG_MAP_COORD_LIMIT; }
inline bool eng_map_height_ok(int32_t v) { return v >= -ENG_MAP_HEIGHT_LIMIT && v <= ENG_MAP_HEIGHT_LIMIT; }
constexpr int ENG_ART_VERSION = 1;

// ---------------------------------------------------------------------------
// records

struct SpriteRecord {
    int32_t x, y;
    int32_t z;                 // grows downward
    int16_t cstat;
    int16_t tile;
    int8_t shade;
    uint8_t pal;
    uint8_t radius;            // clip radius
    uint8_t spare;
    uint8_t size_x, size_y;
    int8_t offset_x, offset_y;
    int16_t sector;            // 1024 = free slot
    int16_t status;            // 1024 = free slot
    int16_t angle;
    int16_t parent_sprite;
    int16_t vel_x, vel_y, vel_z;
    int16_t lotag, hitag;
    int16_t strength;
};

// sprite cstat bits the engine interprets
constexpr int16_t CSTAT_BLOCK = 0x0001;
constexpr int16_t CSTAT_TRANSLUCENT = 0x0002;
constexpr int16_t CSTAT_XFLIP = 0x0004;
constexpr int16_t CSTAT_YFLIP = 0x0008;
constexpr int16_t CSTAT_WALL_ALIGNED = 0x0010;
constexpr int16_t CSTAT_FLOOR_ALIGNED = 0x0020;
constexpr int16_t CSTAT_ONE_SIDED = 0x0040;
constexpr int16_t CSTAT_CENTRED = 0x0080;
constexpr int16_t CSTAT_HITSCAN = 0x0100;
constexpr int16_t CSTAT_TRANSLUCENT2 = 0x0200;
constexpr int16_t CSTAT_INVISIBLE = int16_t(0x8000);

struct SectorRecord {
    int16_t first_wall;
    int16_t wall_count;
    int32_t ceiling_z;         // height along the first wall
    int32_t floor_z;
    int16_t ceiling_flags;     // SURF_SKY, SURF_SLOPED
    int16_t floor_flags;
    int16_t ceiling_tile;
    int16_t ceiling_slope;     // z change per map unit away from the first wall, in 1/256
    int8_t ceiling_shade;
    uint8_t ceiling_pal;
    uint8_t ceiling_pan_x, ceiling_pan_y;
    int16_t floor_tile;
    int16_t floor_slope;
    int8_t floor_shade;
    uint8_t floor_pal;
    uint8_t floor_pan_x, floor_pan_y;
    uint8_t visibility;
    uint8_t spare;
    int16_t lotag, hitag;
    int16_t aux;
};

constexpr int16_t SURF_SKY = 0x1;
constexpr int16_t SURF_SLOPED = 0x2;

struct WallRecord {
    int32_t x, y;              // first point
    int16_t next_point;        // wall whose first point is this wall's second point
    int16_t other_wall;        // -1 = one-sided
    int16_t other_sector;
    int16_t flags;
    int16_t tile;
    int16_t over_tile;         // masked picture
    int8_t shade;
    uint8_t pal;
    uint8_t repeat_x, repeat_y;
    uint8_t pan_x, pan_y;
    int16_t lotag, hitag;
    int16_t aux;
};

// wall flags the engine interprets
constexpr int16_t WALL_BLOCK = 0x001;        // blocks movement even when two-sided
constexpr int16_t WALL_SWAP_LOWER = 0x002;   // lower step drawn with the other side's attributes
constexpr int16_t WALL_ALIGN_FLOOR = 0x004;  // texture anchored to the floor
constexpr int16_t WALL_MASKED = 0x010;       // over_tile drawn in the opening
constexpr int16_t WALL_ONE_WAY = 0x020;      // over_tile drawn from this side only
constexpr int16_t WALL_HITSCAN = 0x040;      // stops rays
constexpr int16_t WALL_YFLIP = 0x100;

#define ENG_CHECK_FIELD(T, f, off) static_assert(offsetof(T, f) == (off), #T "." #f)
static_assert(sizeof(SpriteRecord) == 44);
static_assert(sizeof(SectorRecord) == 40);
static_assert(sizeof(WallRecord) == 32);
ENG_CHECK_FIELD(SpriteRecord, x, 0);
ENG_CHECK_FIELD(SpriteRecord, y, 4);
ENG_CHECK_FIELD(SpriteRecord, z, 8);
ENG_CHECK_FIELD(SpriteRecord, cstat, 12);
ENG_CHECK_FIELD(SpriteRecord, tile, 14);
ENG_CHECK_FIELD(SpriteRecord, shade, 16);
ENG_CHECK_FIELD(SpriteRecord, pal, 17);
ENG_CHECK_FIELD(SpriteRecord, radius, 18);
ENG_CHECK_FIELD(SpriteRecord, spare, 19);
ENG_CHECK_FIELD(SpriteRecord, size_x, 20);
ENG_CHECK_FIELD(SpriteRecord, size_y, 21);
ENG_CHECK_FIELD(SpriteRecord, offset_x, 22);
ENG_CHECK_FIELD(SpriteRecord, offset_y, 23);
ENG_CHECK_FIELD(SpriteRecord, sector, 24);
ENG_CHECK_FIELD(SpriteRecord, status, 26);
ENG_CHECK_FIELD(SpriteRecord, angle, 28);
ENG_CHECK_FIELD(SpriteRecord, parent_sprite, 30);
ENG_CHECK_FIELD(SpriteRecord, vel_x, 32);
ENG_CHECK_FIELD(SpriteRecord, vel_y, 34);
ENG_CHECK_FIELD(SpriteRecord, vel_z, 36);
ENG_CHECK_FIELD(SpriteRecord, lotag, 38);
ENG_CHECK_FIELD(SpriteRecord, hitag, 40);
ENG_CHECK_FIELD(SpriteRecord, strength, 42);
ENG_CHECK_FIELD(SectorRecord, first_wall, 0);
ENG_CHECK_FIELD(SectorRecord, wall_count, 2);
ENG_CHECK_FIELD(SectorRecord, ceiling_z, 4);
ENG_CHECK_FIELD(SectorRecord, floor_z, 8);
ENG_CHECK_FIELD(SectorRecord, ceiling_flags, 12);
ENG_CHECK_FIELD(SectorRecord, floor_flags, 14);
ENG_CHECK_FIELD(SectorRecord, ceiling_tile, 16);
ENG_CHECK_FIELD(SectorRecord, ceiling_slope, 18);
ENG_CHECK_FIELD(SectorRecord, ceiling_shade, 20);
ENG_CHECK_FIELD(SectorRecord, ceiling_pal, 21);
ENG_CHECK_FIELD(SectorRecord, ceiling_pan_x, 22);
ENG_CHECK_FIELD(SectorRecord, ceiling_pan_y, 23);
ENG_CHECK_FIELD(SectorRecord, floor_tile, 24);
ENG_CHECK_FIELD(SectorRecord, floor_slope, 26);
ENG_CHECK_FIELD(SectorRecord, floor_shade, 28);
ENG_CHECK_FIELD(SectorRecord, floor_pal, 29);
ENG_CHECK_FIELD(SectorRecord, floor_pan_x, 30);
ENG_CHECK_FIELD(SectorRecord, floor_pan_y, 31);
ENG_CHECK_FIELD(SectorRecord, visibility, 32);
ENG_CHECK_FIELD(SectorRecord, spare, 33);
ENG_CHECK_FIELD(SectorRecord, lotag, 34);
ENG_CHECK_FIELD(SectorRecord, hitag, 36);
ENG_CHECK_FIELD(SectorRecord, aux, 38);
ENG_CHECK_FIELD(WallRecord, x, 0);
ENG_CHECK_FIELD(WallRecord, y, 4);
ENG_CHECK_FIELD(WallRecord, next_point, 8);
ENG_CHECK_FIELD(WallRecord, other_wall, 10);
ENG_CHECK_FIELD(WallRecord, other_sector, 12);
ENG_CHECK_FIELD(WallRecord, flags, 14);
ENG_CHECK_FIELD(WallRecord, tile, 16);
ENG_CHECK_FIELD(WallRecord, over_tile, 18);
ENG_CHECK_FIELD(WallRecord, shade, 20);
ENG_CHECK_FIELD(WallRecord, pal, 21);
ENG_CHECK_FIELD(WallRecord, repeat_x, 22);
ENG_CHECK_FIELD(WallRecord, repeat_y, 23);
ENG_CHECK_FIELD(WallRecord, pan_x, 24);
ENG_CHECK_FIELD(WallRecord, pan_y, 25);
ENG_CHECK_FIELD(WallRecord, lotag, 26);
ENG_CHECK_FIELD(WallRecord, hitag, 28);
ENG_CHECK_FIELD(WallRecord, aux, 30);
#undef ENG_CHECK_FIELD

// sectors and walls lie in one block, sectors first, so that a byte offset
// from the start of the sector array names any height or wall point
struct WorldGeometry {
    SectorRecord sectors[ENG_MAX_SECTORS];
    WallRecord walls[ENG_MAX_WALLS];
};

extern WorldGeometry eng_world;
// whether a byte offset from the start of the sector array names a sector's
// ceiling_z or floor_z or a wall's x or y (the values that may be moved)
bool eng_is_movable_offset(int64_t offset);
inline constexpr auto &sectors = eng_world.sectors;
inline constexpr auto &walls = eng_world.walls;
extern SpriteRecord sprites[ENG_MAX_SPRITES];
extern int16_t num_sectors;
extern int16_t num_walls;

// per-sector and per-status sprite lists: head 1024 is the free list, -1 ends a list
struct SpriteLinks {
    int16_t head[ENG_MAX_STATUS + 1];
    int16_t prev[ENG_MAX_SPRITES];
    int16_t next[ENG_MAX_SPRITES];
};
extern SpriteLinks sector_links;
extern SpriteLinks status_links;

// sprite copies collected by the world pass for the masked pass
extern SpriteRecord visible_sprites[ENG_MAX_VISIBLE_SPRITES];
extern int32_t visible_sprite_count;

// ---------------------------------------------------------------------------
// tiles

extern int16_t tile_size_x[ENG_MAX_TILES];
extern int16_t tile_size_y[ENG_MAX_TILES];
extern int32_t tile_anim[ENG_MAX_TILES];     // byte 1: x offset, byte 2: y offset (signed)
extern uint8_t *tile_pixels[ENG_MAX_TILES];  // column by column; null = not loaded
extern uint8_t tile_lock[ENG_MAX_TILES];     // cache lock of the pixels
extern uint8_t drawn_tiles[(ENG_MAX_TILES + 7) / 8];  // bit t & 7 of byte t >> 3

inline int32_t eng_tile_offset_x(int32_t tile) { return int8_t((tile_anim[tile] >> 8) & 0xFF); }
inline int32_t eng_tile_offset_y(int32_t tile) { return int8_t((tile_anim[tile] >> 16) & 0xFF); }

// overhead map: what has been seen
extern uint8_t seen_sectors[ENG_MAX_SECTORS / 8];
extern uint8_t seen_walls[ENG_MAX_WALLS / 8];
extern uint8_t seen_sprites[ENG_MAX_SPRITES / 8];

// ---------------------------------------------------------------------------
// sky, view, network, random seed

extern int16_t sky_bits;                     // number of sky pictures as a power of two
extern int16_t sky_offsets[256];
extern int32_t sky_y_scale;
extern int32_t parallax_type;

extern int32_t eng_visibility;               // distance shading of the view
extern int32_t eng_view_range;               // 65536 normal; larger is wider
extern int32_t eng_view_aspect;              // y/x aspect, 16.16
extern int16_t eng_clip_top[ENG_MAX_XDIM];   // per-column clip of the 3-D window (inclusive)
extern int16_t eng_clip_bottom[ENG_MAX_XDIM];
extern int32_t eng_frames_shown;             // counted by the page flip

extern int16_t connection_count;
extern int16_t my_player;
extern int16_t player_chain_head;
extern int16_t player_chain_next[ENG_MAX_PLAYERS];
extern int32_t net_missed_packet;

extern uint32_t random_seed;

// ---------------------------------------------------------------------------
// the game's input hook, called during long engine work (null = nothing)

extern void (*eng_frame_hook)();
void eng_call_frame_hook();                  // guarded against re-entry

// engine fatal error: message to the console, video closed, exit code 1
[[noreturn]] void eng_fatal(const char *message);
extern void (*eng_fatal_video_close)();      // set once a video mode is up

// ---------------------------------------------------------------------------
// fixed-point maths (64-bit intermediates, truncating division, arithmetic shifts)

extern int16_t sine_table[2048];             // amplitude 16384
extern int16_t atan_table[2049];             // angle of slope i/2048, 0..256

inline int32_t eng_abs(int32_t v) { return v < 0 ? int32_t(0u - uint32_t(v)) : v; }
int32_t eng_sign(int32_t v);
int32_t eng_mul_div(int32_t a, int32_t b, int32_t c);           // a*b/c
int32_t eng_mul_shift(int32_t a, int32_t b, int32_t n);         // (a*b) >> n
int32_t eng_mul_shift14(int32_t a, int32_t b);
int32_t eng_mul_shift16(int32_t a, int32_t b);
int32_t eng_mul_shift17(int32_t a, int32_t b);
int32_t eng_dmul_shift(int32_t a, int32_t b, int32_t c, int32_t d, int32_t n);  // (ab+cd) >> n
int32_t eng_tmul_shift11(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
int32_t eng_shift_div(int32_t a, int32_t b, int32_t n);         // (a << n) / b
int32_t eng_sqrt(uint32_t v);                                   // floor of the root
int64_t eng_isqrt(unsigned __int128 v);                         // the same, for wide values
int32_t eng_rand();                                             // 0..65535
inline int32_t eng_sin(int32_t angle) { return sine_table[angle & 2047]; }
inline int32_t eng_cos(int32_t angle) { return sine_table[(angle + 512) & 2047]; }
int32_t eng_angle_of(int32_t dx, int32_t dy);                   // 0..2047; (0, 0) gives 0
void eng_turn_point(int32_t pivot_x, int32_t pivot_y, int32_t x, int32_t y, int32_t angle,
                    int32_t *out_x, int32_t *out_y);

// ---------------------------------------------------------------------------
// sprites

void eng_init_sprite_lists();                // every slot free
int16_t eng_alloc_sprite(int16_t sector, int16_t status);   // negative when all are taken
int32_t eng_free_sprite(int16_t sprite);
int32_t eng_relink_sprite_sector(int16_t sprite, int16_t sector);
int32_t eng_relink_sprite_status(int16_t sprite, int16_t status);
int32_t eng_place_sprite(int16_t sprite, int32_t x, int32_t y, int32_t z);  // 0, or -1

// ---------------------------------------------------------------------------
// sector geometry

constexpr int32_t ENG_BY_CEILINGS = 0;
constexpr int32_t ENG_BY_FLOORS = 1;
constexpr int32_t ENG_UP = 0;
constexpr int32_t ENG_DOWN = 1;

int32_t eng_point_in_sector(int32_t x, int32_t y, int16_t sector);
int16_t eng_find_sector(int32_t x, int32_t y, int16_t *sector);     // also stored in *sector
void eng_walls_moved();     // after writing wall points or loops by hand: the lookup's grid is rebuilt
// Heights of a sector's planes at a point (0 for no sector).  Most planes
// are level, and the collision loops ask for heights at every opening they
// pass: a level plane's height is read here, a sloped one's worked out.
int32_t eng_sloped_z_at(int16_t sector, int32_t x, int32_t y, bool floor);
inline int32_t eng_floor_z_at(int16_t sector, int32_t x, int32_t y)
{
    if (sector < 0 || sector >= num_sectors)
        return 0;
    const SectorRecord &sec = sectors[sector];
    return sec.floor_flags & SURF_SLOPED ? eng_sloped_z_at(sector, x, y, true) : sec.floor_z;
}
inline int32_t eng_ceiling_z_at(int16_t sector, int32_t x, int32_t y)
{
    if (sector < 0 || sector >= num_sectors)
        return 0;
    const SectorRecord &sec = sectors[sector];
    return sec.ceiling_flags & SURF_SLOPED ? eng_sloped_z_at(sector, x, y, false) : sec.ceiling_z;
}
void eng_ceiling_floor_z_at(int16_t sector, int32_t x, int32_t y, int32_t *ceiling_z,
                            int32_t *floor_z);
int16_t eng_next_sector_by_z(int16_t sector, int32_t z, int32_t which, int32_t direction);
void eng_move_vertex(int16_t wall, int32_t x, int32_t y);
void eng_tilt_floor_through(int16_t sector, int32_t x, int32_t y, int32_t z);
int32_t eng_box_touches_wall(int32_t x, int32_t y, int32_t half_size, int16_t wall);

// ---------------------------------------------------------------------------
// files: plain files and group archives

// little-endian fields of the file formats
inline uint32_t eng_get_u32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t eng_get_u16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

int32_t eng_group_open(const char *name);    // handle, or -1; the first archive missing is fatal
void eng_group_close_all();
int32_t eng_file_open(const char *name, int32_t mode);   // 0: plain file first; 1: archives only
int32_t eng_file_read(int32_t handle, void *buffer, int32_t length);
int32_t eng_file_length(int32_t handle);
int32_t eng_file_seek(int32_t handle, int32_t offset);  // from the start; 0, or -1
int32_t eng_file_in_archive(int32_t handle);   // 1 for an archive member
void eng_file_close(int32_t handle);
// a whole file (mode 0): false when missing; data is left empty when the read falls short
bool eng_file_read_whole(const char *name, std::vector<uint8_t> *data);

// packed blocks: 0 / bytes read on success, -1 on failure (the buffer is then untouched)
int32_t eng_write_compressed(const void *buffer, int32_t element_size, int32_t count, FILE *file);
int32_t eng_read_compressed(void *buffer, int32_t element_size, int32_t count, int32_t handle);
int32_t eng_read_compressed_stream(void *buffer, int32_t element_size, int32_t count, FILE *file);

// ---------------------------------------------------------------------------
// cache: locks 1-199 may be evicted (lowest first, oldest on a tie), 200 and up stay

struct CacheObject {
    uint8_t **owner;           // cleared when the block is evicted
    uint8_t *lock;
    int32_t offset;            // into the arena
    int32_t length;
    uint32_t age;
};
constexpr int ENG_MAX_CACHE_OBJECTS = 16384;
extern CacheObject cache_objects[ENG_MAX_CACHE_OBJECTS];   // in address order
extern int32_t cache_object_count;

void eng_cache_init(int32_t arena_bytes);
void eng_cache_alloc(uint8_t **slot, int32_t size, uint8_t *lock);
void eng_cache_release(uint8_t **slot);      // frees the block the slot owns, if any
int32_t eng_cache_length(uint8_t **slot);    // length of the block the slot owns, or -1

// ---------------------------------------------------------------------------
// art

int32_t eng_load_art(const char *first_name);   // "tiles000.art" and its followers; 0, or -1
void eng_fetch_tile(int16_t tile);              // (re)reads the tile's pixels

// ---------------------------------------------------------------------------
// palette, shade tables, fonts

extern int32_t eng_shade_levels;                          // shade tables in palette.dat
extern uint8_t eng_palette_shades[ENG_MAX_SHADES * 256];  // level * 256 + colour
extern uint8_t *eng_pal_shade_tables[ENG_MAX_PALETTES];   // per palette number, null = none
extern uint8_t eng_translucency[256 * 256];               // picture colour * 256 + background
extern uint8_t eng_font_8x8[256 * 8];                     // rows, bit 7 leftmost
extern uint8_t eng_font_4x6[256 * 6];                     // rows, bits 7-4 left to right
extern uint8_t eng_palette_sent[256 * 4];                 // blue, green, red, 0 as last sent

int32_t eng_load_palette(const char *name);   // "palette.dat"; 0, or -1
int32_t eng_load_tables(const char *name);    // "tables.dat"; 0, or -1
void eng_make_shade_table(int32_t pal, const uint8_t *remap, int32_t red, int32_t green,
                          int32_t blue, int32_t flag);
void eng_build_brightness_palette(int32_t level, const uint8_t *palette, uint8_t *bgrx);
void eng_apply_brightness(int32_t level, const uint8_t *palette);

// ---------------------------------------------------------------------------
// life

void eng_init();
int32_t eng_enter_video_mode(int32_t mode, int32_t width, int32_t height);
int32_t eng_load_map(const char *name, int32_t *x, int32_t *y, int32_t *z, int16_t *angle,
                     int16_t *sector);
void eng_net_init(int32_t a, int32_t b, int32_t c);
int32_t eng_net_fetch_packet(int16_t *sender, uint8_t *buffer);

#include "engine/eng_render.h"
#include "engine/eng_clip.h"
