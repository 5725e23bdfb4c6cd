// The map scan: sector defaults, the per-level tables the ticks walk, and
// the spawning of every map sprite by its tile.
#include "level/level.h"
#include "actors/actors.h"
#include "player/player.h"
#include "shell/shell.h"
#include <cstring>

// Prepares a map for play by going through its sectors, sprites and walls in a fixed order. The
// sector pass sets defaults, which marker sprites then override before being deleted, so that only
// the remaining sprites are spawned. Switches prime their effectors after that spawning, and the
// wall pass comes last, filling the mirror and animated-wall tables. Player 0 collects the
// level-wide results on the way: the number of secrets, the first sky sector and the end spot.
LightCyclerTable light_cyclers;
AnimatedWallList animated_walls;
MirrorList mirrors;
int16_t cloud_sky_sectors[MAX_CLOUD_SKY_SECTORS + 1];
int16_t cloud_sky_count;
StartSpotTable start_spots;

static bool tile_loaded(int32_t tile) { return tile_pixels[tile] != nullptr; }

// Both ends are included and each tile is tested on its own: with 337 already loaded, the range
// 336 to 338 marks just 336 and 338.
static void mark_unloaded(int32_t first, int32_t last)
{
    for (int32_t t = first; t <= last; t++)
        if (!tile_loaded(t))
            level_mark_tile(t);
}

static void scan_sectors()
{
    for (int16_t s = 0; s < num_sectors; s++) {
        SectorRecord &sec = sectors[s];
        // Set before the door types are skipped below, so no sector goes without it. A tile-10
        // marker may replace it later, and sector_actuate's doors and lifts take it as their
        // speed.
        sec.aux = 256;
        // door types that keep their state in the open bit; nothing else applies to them
        if (sec.lotag == 20 || sec.lotag == 22) {
            // Larger z is lower, so a floor z above the ceiling z means there is a gap and the
            // door starts open. Type 20 becomes 0x8014, and masking with 0x3fff still yields 20.
            if (sec.floor_z > sec.ceiling_z)
                sec.lotag = int16_t(sec.lotag | 0x8000);
            continue;
        }
        if (sec.ceiling_flags & SURF_SKY) {
            if (sec.ceiling_tile == 89 && !tile_loaded(89))
                mark_unloaded(89, 93);
            level_setup_sky(sec.ceiling_tile);
            // Sky sectors past the limit are left out of the list without an error.
            if (sec.ceiling_tile == 79 && cloud_sky_count < MAX_CLOUD_SKY_SECTORS)
                cloud_sky_sectors[cloud_sky_count++] = s;
            // Only -1 is replaced, so the lowest-numbered sky sector that reaches this test is
            // kept.
            if (players[0].first_sky_sector == -1)
                players[0].first_sky_sector = s;
        }
        // Counted here once per sector; sector_tags clears the same tag when a player finds the
        // secret.
        if (sec.lotag == 32767) {
            players[0].secrets_total++;
        } else if (sec.lotag == -1) {
            // The sector's first wall point stands for the end spot. A later sector tagged -1
            // overwrites it, and so may a sprite in consume_marker_sprites.
            const WallRecord &w = walls[sec.first_wall];
            players[0].end_spot_x = w.x;
            players[0].end_spot_y = w.y;
        }
    }
}

// the light cyclers and sector-extra markers are read into tables and gone
static void consume_marker_sprites()
{
    actor_walk_list(STAT_STATIC, [](int16_t i) {
        SpriteRecord &s = sprites[i];
        if (s.lotag == -1 && (s.cstat & CSTAT_WALL_ALIGNED)) {
            players[0].end_spot_x = s.x;
            players[0].end_spot_y = s.y;
        }
        if (s.tile == 7) {
            if (light_cyclers.count >= MAX_LIGHT_CYCLERS)
                game_leave("\nToo many cycling sectors.");
            LightCycler &c = light_cyclers.entry[light_cyclers.count++];
            c.sector = s.sector;
            c.phase = s.lotag;
            c.low_shade = s.shade;
            // Taken from the floor as the map has it, while the low shade comes from the marker
            // sprite.
            c.high_shade = sectors[s.sector].floor_shade;
            c.tag = s.hitag;
            c.on = s.angle == 1536 ? 1 : 0;
            // The sprite is freed only after its fields have been copied, and being free it is not
            // picked up by spawn_map_sprites.
            eng_free_sprite(i);
        } else if (s.tile == 10) {
            // Replaces the 256 given by scan_sectors; with several markers in one sector the last
            // one walked wins.
            sectors[s.sector].aux = s.lotag;
            eng_free_sprite(i);
        }
    });
}

// Tile-1 sprites of type 14 wait for the second spawning pass, when the other map sprites have had
// their turn.
static bool is_late_effector(int16_t i) { return sprites[i].tile == 1 && sprites[i].lotag == 14; }

// The slots in use are taken before the pass, so that children made while
// spawning one map sprite are not set up again as map sprites themselves.
static void spawn_map_sprites()
{
    static uint8_t in_map[ENG_MAX_SPRITES];
    static uint8_t late[ENG_MAX_SPRITES];
    for (int16_t i = 0; i < ENG_MAX_SPRITES; i++) {
        in_map[i] = sprites[i].status < ENG_MAX_STATUS;
        // Decided before anything is spawned, so a tag changed during spawning cannot move a
        // sprite to the other pass.
        late[i] = in_map[i] && is_late_effector(i);
    }
    // Pass 0 takes the ordinary sprites and pass 1 the late ones. The status is tested again
    // because spawning one sprite may have removed another.
    for (int pass = 0; pass < 2; pass++)
        for (int16_t i = 0; i < ENG_MAX_SPRITES; i++)
            if (in_map[i] && late[i] == pass && sprites[i].status < ENG_MAX_STATUS)
                actor_spawn(-1, i);
}

static bool is_switch_tile(int16_t tile)
{
    switch (tile) {
    case 133: case 135: case 137: case 139: case 141: case 163: case 165:
    case 713: case 861: case 863: case 865: case 1112: case 1123:
        return true;
    default:
        return false;
    }
}

// each switch tag primes the type-12 effectors of that tag once
static void prime_switch_effectors()
{
    static int16_t tags[MAX_SWITCH_TAGS];
    int32_t count = 0;
    actor_walk_list(STAT_STATIC, [&](int16_t i) {
        if (!is_switch_tile(sprites[i].tile))
            return;
        int16_t tag = sprites[i].lotag;
        // Three switches tagged 5 leave one entry and cause one walk over the effectors.
        for (int32_t k = 0; k < count; k++)
            if (tags[k] == tag)
                return;
        // Tested after the duplicate search, so the limit counts distinct tags rather than
        // switches.
        if (count >= MAX_SWITCH_TAGS)
            game_leave("\nToo many switches (64 max).");
        tags[count++] = tag;
        // The link runs from the switch's lotag to the effector's hitag; the effector's own lotag
        // holds its type.
        actor_walk_list(STAT_EFFECTOR, [&](int16_t e) {
            if (sprites[e].lotag == 12 && sprites[e].hitag == tag)
                actors[e].t[0] = 1;
        });
    });
}

static void append_animated_wall(int16_t wall, int32_t word)
{
    if (animated_walls.count >= MAX_ANIMATED_WALLS)
        game_leave("\nToo many 'anim' walls (max 512.)");
    AnimatedWall &a = animated_walls.entry[animated_walls.count++];
    a.wall = wall;
    a.spare = 0;
    // The starting state for sector_tick_wall_effects: a tile to return to for picture walls, -1
    // for static that never stops, or 0 as the start of a shimmer count.
    a.word = word;
}

static bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }
static bool valid_wall(int32_t w) { return w >= 0 && w < num_walls; }

// what a wall's masked picture makes of it; false when the wall is done
static bool scan_over_tile(int16_t w)
{
    WallRecord &wall = walls[w];
    switch (wall.over_tile) {
    case 407:
    case 412:
        wall.flags = int16_t(wall.flags | 0x41);
        // Returning true lets scan_wall_tile look at the same wall, which may add a second entry
        // for its ordinary tile.
        append_animated_wall(w, 0);
        return true;
    case 230:
        append_animated_wall(w, 0);
        return false;
    case 663:
        if (!tile_loaded(663))
            for (int32_t t = 663; t <= 665; t++)
                level_mark_tile(t);
        [[fallthrough]];
    case 664:
    case 665:
        // With the flags cleared, shimmer passes over the wall until they are set again, but its
        // table entry is made all the same.
        if (wall.shade > 31)
            wall.flags = 0;
        else
            wall.flags = int16_t(wall.flags | 0x155);
        // Both sides end up with one tag. If both are force fields, the lower-numbered wall wins:
        // wall 10 with tag 5 overwrites tag 9 on wall 11, which then copies 5 back.
        if (wall.lotag != 0 && valid_wall(wall.other_wall))
            walls[wall.other_wall].lotag = wall.lotag;
        append_animated_wall(w, 0);
        return false;
    default:
        return true;
    }
}

static void scan_wall_tile(int16_t w)
{
    WallRecord &wall = walls[w];
    wall.aux = -1;
    int16_t t = wall.tile;
    switch (t) {
    case 120:
    case 122:
        if (!tile_loaded(t))
            level_mark_tile(t);
        break;
    case 336:
        mark_unloaded(336, 338);
        break;
    case 263: case 264: case 265: case 266: case 267:
    case 271: case 272: case 273: case 274: case 275:
    case 4120: case 4123: case 4125: case 4127: case 4128: case 4129:
        // The wall's own tile is stored so that the picture can come back after a burst of static.
        append_animated_wall(w, t);
        break;
    case 268: case 269: case 270:
        if (!tile_loaded(268))
            for (int32_t k = 268; k <= 270; k++)
                level_mark_tile(k);
        // A negative word keeps the static cycling, as there is no picture to return to.
        append_animated_wall(w, -1);
        break;
    case 293: case 297: case 301: case 305:
        append_animated_wall(w, 0);
        break;
    case 1280: case 1289: case 1298:
        // Keeps the map's tile even if the picture is swapped below. With config.out set, 1289
        // turns into 268, and the 1289 in aux is what keeps its static running.
        wall.aux = t;
        if (config.out != 0)
            wall.tile = t == 1280 ? 1293 : 268;
        append_animated_wall(w, wall.tile);
        break;
    default:
        break;
    }
}

static void scan_walls()
{
    mirrors.count = 0;
    for (int16_t w = 0; w < num_walls; w++) {
        WallRecord &wall = walls[w];
        if (wall.over_tile == 560 && (wall.flags & 0x20)) {
            if (mirrors.count >= MAX_MIRRORS)
                game_leave("\nToo many mirrors (64 max.)");
            int16_t s = wall.other_sector;
            if (valid_sector(s) && sectors[s].ceiling_tile != 560) {
                sectors[s].ceiling_tile = 560;
                sectors[s].floor_tile = 560;
                mirrors.wall[mirrors.count] = w;
                mirrors.sector[mirrors.count] = s;
                mirrors.count++;
                continue;
            }
        }
        // tested before every wall that is not a new mirror, even one that adds nothing
        if (animated_walls.count >= MAX_ANIMATED_WALLS)
            game_leave("\nToo many 'anim' walls (max 512.)");
        // Blanks the next free slot without claiming it; the count grows only in
        // append_animated_wall.
        animated_walls.entry[animated_walls.count] = AnimatedWall{};
        if (scan_over_tile(w))
            scan_wall_tile(w);
    }
    // Done after the wall loop, because over_tile 560 given any earlier could make walls with flag
    // 0x20 pass for mirrors themselves.
    for (int32_t m = 0; m < mirrors.count; m++) {
        const SectorRecord &sec = sectors[mirrors.sector[m]];
        for (int32_t k = 0; k < sec.wall_count; k++) {
            int32_t w = sec.first_wall + k;
            if (!valid_wall(w))
                break;
            walls[w].tile = 560;
            walls[w].over_tile = 560;
        }
    }
}

void level_scan_map_tables(uint8_t flags)
{
    std::memset(seen_sectors, 0, sizeof(seen_sectors));
    std::memset(seen_walls, 0, sizeof(seen_walls));
    std::memset(seen_sprites, 0, sizeof(seen_sprites));
    // Has to precede scan_sectors, which adds to player 0's secret count and fills in the sky
    // sector and end spot.
    player_reset_at_level_entry(0, flags);
    cloud_sky_count = 0;
    scan_sectors();
    consume_marker_sprites();
    spawn_map_sprites();
    prime_switch_effectors();
    scan_walls();
}
