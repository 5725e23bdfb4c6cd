// Pieces thrown out in bursts: money, mail and paper, gibs, and glass shards.
// Every piece goes straight into the effects list through actor_create, so no
// tile set-up runs for it. Each random value is drawn into its own local, in
// the order the pieces' fields are set, which demos and net games rely on.
#include "actors/actors.h"
#include "player/player.h"

namespace {

// Scatters short-lived looking pieces around a throwing sprite, along a wall or along the walls of
// a sector. The public functions check their source, then loop: draw the random values, create the
// piece, and adjust it through the index they get back. Palette, flip and reduced size must be set
// after actor_create, because it writes those fields itself. Paper goes through spawn_paper_kind,
// gibs take their common look from guts_shape, and wall glass passes through shards_along and
// wall_shard. A count of zero or less makes nothing.
constexpr int16_t TILE_MONEY = 1233;
constexpr int16_t TILE_MAIL = 4410;
constexpr int16_t TILE_PAPER = 4460;
constexpr int16_t TILE_GLASS = 1031;    // and the next two
constexpr int16_t TILE_SMALL_GIB = 2250;
constexpr int16_t TILE_TALL_ENEMY = 1920;

// The sector is tested too, because actor_create calls game_leave for one outside the map. With
// this check a thrower in no sector simply yields no pieces.
bool valid_sprite(int16_t i)
{
    return i >= 0 && i < ENG_MAX_SPRITES && sprites[i].sector >= 0 && sprites[i].sector < num_sectors;
}

// Needs k of 0 or more, as the loops here supply: in C++ -1 % 3 is -1, which would give tile 1030.
int16_t glass_tile(int32_t k) { return int16_t(TILE_GLASS + k % 3); }

int32_t sign_of(int32_t v) { return (v > 0) - (v < 0); }

void spawn_paper_kind(int16_t sprite, int32_t n, int16_t tile)
{
    if (!valid_sprite(sprite))
        return;
    static const int16_t flips[4] = {0, CSTAT_XFLIP, CSTAT_YFLIP, CSTAT_XFLIP | CSTAT_YFLIP};
    for (int32_t k = 0; k < n; k++) {
        const SpriteRecord &s = sprites[sprite];
        int32_t r_z = eng_rand();
        int32_t r_angle = eng_rand();
        int16_t piece = actor_create(s.sector, s.x, s.y, s.z - r_z % 12032, tile, -32, 8, 8,
                                     int16_t(r_angle & 2047), 0, 0, 0, STAT_EFFECT);
        int32_t r_flip = eng_rand();
        sprites[piece].cstat = flips[r_flip & 3];
    }
}

// the size, height and palette a burst of gibs shares
struct GutsShape {
    uint8_t size;
    int32_t z;
    bool red;
    // A sprite index in both cases; a player number is turned into that player's sprite first.
    int16_t owner;
};

bool guts_shape(int16_t sprite, int16_t player, GutsShape *g)
{
    if (!valid_sprite(sprite))
        return false;
    const SpriteRecord &s = sprites[sprite];
    bool enemy = actor_is_enemy(sprite) != 0;
    g->size = enemy && s.size_x < 16 ? 8 : 32;
    int32_t z = s.z - 2048;
    // Keeps the start at least 2048 above the floor, smaller z being higher. A sprite 1000 below
    // the floor would start at floor - 1048, so it is moved to floor - 2048.
    int32_t floor_z = eng_floor_z_at(s.sector, s.x, s.y) - 2048;
    if (z > floor_z)
        z = floor_z;
    if (s.tile == TILE_TALL_ENEMY)
        z -= 6144;
    g->z = z;
    g->red = enemy && s.pal == 6;
    // an owner outside the player table leaves the pieces to the thrower
    g->owner = player >= 0 && player < MAX_PLAYERS ? players[player].sprite : sprite;
    return true;
}

// one shard along a wall walk; a point in no sector gives none
int16_t wall_shard(int16_t sprite, int32_t x, int32_t y, int32_t k)
{
    const SpriteRecord &s = sprites[sprite];
    int16_t hint = s.sector;
    int16_t found = eng_find_sector(x, y, &hint);
    if (found < 0 || found >= num_sectors)
        return -1;
    int32_t depth = sectors[found].ceiling_z - sectors[found].floor_z;
    int32_t r_z = eng_rand();
    // The height is used as a bit mask, not a range, so the result stays between floor and ceiling
    // but is not evenly spread: a height of 8192 gives only 0 or 8192, while 8191 gives every
    // value between.
    int32_t z = sectors[found].floor_z - (r_z & (depth < 0 ? -depth : depth));
    if (z < -8192 || z > 8192) {
        // This second draw happens only for a height outside -8192 to 8192, so the number of draws
        // per shard depends on the map.
        int32_t r_z2 = eng_rand();
        z = s.z + (r_z2 & 16383) - 8192;
    }
    int32_t r_vel_x = eng_rand();
    return actor_create(s.sector, x, y, z, glass_tile(k), -32, 36, 36, int16_t(s.angle - 1024),
                        int16_t(32 + (r_vel_x & 63)), 0, sprite, STAT_EFFECT);
}

// the shards of a wall, from its first point (one unit inside when asked) toward its next
template <typename Finish>
void shards_along(int16_t sprite, int16_t wall, int32_t n, bool inset, Finish finish)
{
    // A negative wall is not caught here; both callers come this way only with wall at 0 or more.
    if (wall >= num_walls || n < 1)
        return;
    const WallRecord &w = walls[wall];
    if (w.next_point < 0 || w.next_point >= num_walls)
        return;
    int32_t dx = walls[w.next_point].x - w.x;
    int32_t dy = walls[w.next_point].y - w.y;
    int32_t x = w.x, y = w.y;
    // Steps one unit at right angles to the wall: with dx 512 and dy 0, x stays and y grows by 1.
    if (inset) {
        x -= sign_of(dy);
        y += sign_of(dx);
    }
    // Dividing by n + 1 keeps shards off both end points: a dx of 400 with three shards steps by
    // 100 and places them at 100, 200 and 300.
    int32_t step_x = dx / (n + 1), step_y = dy / (n + 1);
    for (int32_t k = n; k >= 1; k--) {
        x += step_x;
        y += step_y;
        int16_t shard = wall_shard(sprite, x, y, k);
        if (shard >= 0)
            finish(shard);
    }
}

} // namespace

void actor_spawn_money(int16_t sprite, int32_t count) { spawn_paper_kind(sprite, count, TILE_MONEY); }
void actor_spawn_mail(int16_t sprite, int32_t count) { spawn_paper_kind(sprite, count, TILE_MAIL); }
void actor_spawn_paper(int16_t sprite, int32_t count) { spawn_paper_kind(sprite, count, TILE_PAPER); }

void actor_spawn_guts(int16_t sprite, int16_t tile, int32_t count, int16_t player)
{
    GutsShape g;
    if (!guts_shape(sprite, player, &g))
        return;
    for (int32_t k = 0; k < count; k++) {
        const SpriteRecord &s = sprites[sprite];
        int32_t r_x = eng_rand();
        int32_t r_y = eng_rand();
        int32_t r_z = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        int16_t piece = actor_create(s.sector, s.x + (r_x & 255) - 128, s.y + (r_y & 255) - 128,
                                     g.z - (r_z & 8191), tile, -32, g.size, g.size,
                                     int16_t(r_angle & 2047), int16_t(48 + (r_vel_x & 31)),
                                     int16_t(-512 - (r_vel_z & 2047)), g.owner, STAT_EFFECT);
        // Quarters the shared size, so 32 becomes 8 and 8 becomes 2.
        if (tile == TILE_SMALL_GIB) {
            sprites[piece].size_x >>= 2;
            sprites[piece].size_y >>= 2;
        }
        if (g.red)
            sprites[piece].pal = 6;
    }
}

// Unlike actor_spawn_guts, starts every piece at one point and throws it faster, at 256 to 383
// against 48 to 79. It applies neither the red palette nor the smaller gib size.
void actor_spawn_guts_spray(int16_t sprite, int16_t tile, int32_t count, int16_t player)
{
    GutsShape g;
    if (!guts_shape(sprite, player, &g))
        return;
    for (int32_t k = 0; k < count; k++) {
        const SpriteRecord &s = sprites[sprite];
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        actor_create(s.sector, s.x, s.y, g.z, tile, -32, g.size, g.size, int16_t(r_angle & 2047),
                     int16_t(256 + (r_vel_x & 127)), int16_t(-512 - (r_vel_z & 2047)), g.owner,
                     STAT_EFFECT);
    }
}

void actor_spawn_glass_along_wall(int16_t sprite, int16_t wall, int32_t count)
{
    if (!valid_sprite(sprite))
        return;
    if (wall >= 0) {
        shards_along(sprite, wall, count, true, [](int16_t shard) {
            int32_t r_vel_z = eng_rand();
            sprites[shard].vel_z = int16_t(-(r_vel_z & 1023));
        });
        return;
    }
    for (int32_t k = count - 1; k >= 0; k--) {
        const SpriteRecord &s = sprites[sprite];
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        // The angle lies 768 to 1279 past the sprite's own, a quarter-turn fan centred on the
        // direction behind it.
        actor_create(s.sector, s.x, s.y, s.z, glass_tile(k), -32, 36, 36,
                     int16_t(s.angle + 768 + (r_angle & 511)), int16_t(32 + (r_vel_x & 63)),
                     int16_t(1024 - (r_vel_z & 1023)), sprite, STAT_EFFECT);
    }
}

void actor_spawn_colored_glass(int16_t sprite, int16_t wall, int32_t count)
{
    if (!valid_sprite(sprite))
        return;
    if (wall >= 0) {
        // These shards start on the wall line itself, without the one-unit inset, and take
        // palettes 0 to 7; those thrown from the sprite below take 0 to 15.
        shards_along(sprite, wall, count, false, [](int16_t shard) {
            int32_t r_vel_z = eng_rand();
            sprites[shard].vel_z = int16_t(-(r_vel_z & 2047));
            int32_t r_pal = eng_rand();
            sprites[shard].pal = uint8_t(r_pal & 7);
        });
        return;
    }
    for (int32_t k = count - 1; k >= 0; k--) {
        const SpriteRecord &s = sprites[sprite];
        int32_t r_z = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        int16_t shard = actor_create(s.sector, s.x, s.y, s.z - (r_z & 0x3F00), glass_tile(k), -32,
                                     36, 36, int16_t(r_angle & 2047), int16_t(32 + (r_vel_x & 63)),
                                     int16_t(1024 - (r_vel_z & 2047)), sprite, STAT_EFFECT);
        int32_t r_pal = eng_rand();
        sprites[shard].pal = uint8_t(r_pal & 15);
    }
}

void actor_spawn_glass_around_sprite(int16_t sprite, int32_t count)
{
    if (!valid_sprite(sprite))
        return;
    for (int32_t k = count; k >= 1; k--) {
        const SpriteRecord &s = sprites[sprite];
        int32_t r_z = eng_rand();
        int32_t r_shade = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        // The single random bit puts the shard either at the sprite's height or 4096 above it.
        int16_t shard = actor_create(s.sector, s.x, s.y, s.z - ((r_z & 1) << 12), glass_tile(k),
                                     int8_t(r_shade & 15), 36, 36, int16_t(r_angle & 2047),
                                     int16_t(32 + (r_vel_x & 63)), int16_t(-512 - (r_vel_z & 2047)),
                                     sprite, STAT_EFFECT);
        sprites[shard].pal = sprites[sprite].pal;
    }
}

void actor_spawn_glass_sector_walls(int16_t sprite, int16_t sector, int32_t count)
{
    // The sprite is not checked because it only serves as the parent, and actor_create falls back
    // to the sector's heights when that index is out of range.
    if (sector < 0 || sector >= num_sectors || count < 1)
        return;
    const SectorRecord &sec = sectors[sector];
    int32_t first = sec.first_wall, last = sec.first_wall + sec.wall_count - 1;
    // With the last wall inside the table, w + 1 in the loop is too. Four walls and a count of 5
    // give 3 x 5 = 15 pieces.
    if (first < 0 || last >= num_walls)
        return;
    // each wall walks toward the next wall of the array, the last one not at all
    for (int32_t w = first; w < last; w++) {
        int32_t step_x = (walls[w + 1].x - walls[w].x) / (count + 1);
        int32_t step_y = (walls[w + 1].y - walls[w].y) / (count + 1);
        int32_t x = walls[w].x, y = walls[w].y;
        for (int32_t k = count; k >= 1; k--) {
            x += step_x;
            y += step_y;
            int32_t r_z = eng_rand();
            int32_t r_angle = eng_rand();
            int32_t r_vel_x = eng_rand();
            // Starts each piece 0 to 3840 below the ceiling, in steps of 256.
            actor_create(sector, x, y, sec.ceiling_z + 256 * (r_z & 15), glass_tile(k), -32, 36, 36,
                         int16_t(r_angle & 2047), int16_t(r_vel_x & 31), 0, sprite, STAT_EFFECT);
        }
    }
}
