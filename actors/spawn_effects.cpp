// Spawning by tile: short-lived effects, pools, decals, footprints and pieces
// thrown from actors and players. Nearly all end in the effects list, whose
// mover animates and deletes them. Parent is -1 for a map sprite.
#include "actors/actors.h"
#include "player/player.h"
#include "script/script.h"

// Fits out freshly made effect sprites. actor_spawn_effect switches on the family, and the chosen
// branch sets size, flags, shade, height and speed from the sprite's tile and, where there is one,
// its parent. Relinking into a status list is what hands the sprite on to its mover. Branches that
// call actor_remove return at once, so a removed sprite is neither queued as spent nor relinked.
// Larger z is lower throughout, so subtracting from z raises a sprite. Random draws are stored one
// per statement, which fixes the order in which eng_rand is consumed.
static void set_size(SpriteRecord &s, uint8_t x, uint8_t y)
{
    s.size_x = x;
    s.size_y = y;
}

// the player a body sprite stands for, -1 when its number is out of range
static int16_t body_player(int16_t sprite)
{
    // A body sprite carries its player number in vel_y. Callers must test for -1 before they index
    // players with the result.
    int16_t p = sprites[sprite].vel_y;
    return p >= 0 && p < MAX_PLAYERS ? p : -1;
}

// A decal needs level floor under all of it. The last corner may hang over
// the void (a ledge), the others must land in a sector of the same height.
static bool floor_is_level(int16_t i, int32_t reach)
{
    const SpriteRecord &s = sprites[i];
    static const int8_t corners[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    // Compares the stored sector height, not the height at the point. With reach 108, a sprite at
    // (1000, 2000) tests (1108, 2108), (892, 1892), (1108, 1892) and last (892, 2108), the one
    // corner allowed to find no sector.
    int32_t home_z = sectors[s.sector].floor_z;
    for (int k = 0; k < 4; k++) {
        // The search starts afresh from the sprite's own sector for each corner, because
        // eng_find_sector overwrites its argument and may leave it negative.
        int16_t sector = s.sector;
        eng_find_sector(s.x + corners[k][0] * reach, s.y + corners[k][1] * reach, &sector);
        if (sector < 0) {
            if (k < 3)
                return false;
        } else if (sectors[sector].floor_z != home_z) {
            return false;
        }
    }
    return true;
}

static void spawn_bright_impact(int16_t i, int16_t parent)
{
    // Everything below reads the parent, so without one the sprite stays exactly as it was
    // created, in the list it was already in.
    if (parent < 0)
        return;
    SpriteRecord &s = sprites[i];
    const SpriteRecord &p = sprites[parent];
    if (s.tile == 1261) {
        set_size(s, 31, 1);
        // This flat tile takes its height from the floor of the parent's sector, 10240 above it,
        // and not from where the sprite was spawned.
        s.z = sectors[p.sector].floor_z - 10240;
    } else if (p.status == STAT_PROJECTILE) {
        set_size(s, 8, 8);
    } else {
        set_size(s, 48, 64);
        if (p.status == STAT_PLAYER || actor_is_enemy(parent))
            s.z -= 8192;
    }
    s.shade = -127;
    // Assigned rather than or-ed, so any flags the sprite had before are dropped.
    s.cstat = CSTAT_CENTRED | CSTAT_TRANSLUCENT;
    s.angle = p.angle;
    s.vel_x = 128;
    eng_relink_sprite_status(i, STAT_EFFECT);
    actor_move_forward(i, 0x10001);
    eng_place_sprite(i, s.x, s.y, s.z);
}

static void spawn_effect_above_floor(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    // With a parent the flags are replaced by centring and a random mirror; a map sprite keeps its
    // own angle, flags and shade unless its tile is handled below.
    if (parent >= 0) {
        s.angle = sprites[parent].angle;
        s.shade = -64;
        int32_t flip_draw = eng_rand();
        s.cstat = int16_t(CSTAT_CENTRED | (flip_draw & CSTAT_XFLIP));
    }
    switch (s.tile) {
    case 1890: case 2219:
        set_size(s, 48, 48);
        // Runs after the parent block, so these tiles end at -127 even where -64 was just set.
        // Centring is added again because a map sprite has not been given it yet.
        s.shade = -127;
        s.cstat = int16_t(s.cstat | CSTAT_CENTRED);
        break;
    case 1656:
        set_size(s, 32, 32);
        break;
    case 2329:
        set_size(s, 24, 24);
        break;
    case 2270: case 2310:
        set_size(s, 4, 4);
        break;
    default:
        break;
    }
    if (parent >= 0) {
        // Keeps a spawned effect at least 3072 above the floor. With the floor at 8192 the limit
        // is 5120: a sprite at 8000 is lifted to 5120, one at 4000 is left alone.
        int32_t lowest = eng_floor_z_at(s.sector, s.x, s.y) - 3072;
        if (s.z > lowest)
            s.z = lowest;
    }
    eng_relink_sprite_status(i, STAT_EFFECT);
}

static void spawn_surface_effect(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    // Remembered before eng_place_sprite moves the sprite to its parent, since the palette test at
    // the end is about the sector it was created in.
    int16_t born_in = s.sector;
    int32_t s_size;
    if (parent < 0) {
        int32_t size_draw = eng_rand();
        // A map sprite comes out 16 to 31 in size, a spawned one 8 to 15; one draw serves both
        // axes, so it stays square.
        s_size = 16 + (size_draw & 15);
    } else {
        const SpriteRecord &p = sprites[parent];
        eng_place_sprite(i, p.x, p.y, p.z);
        int32_t size_draw = eng_rand();
        s_size = 8 + (size_draw & 7);
    }
    set_size(s, uint8_t(s_size), uint8_t(s_size));
    s.shade = -16;
    s.cstat = int16_t(s.cstat | CSTAT_CENTRED);
    if (parent >= 0) {
        // The parent's sector decides which surface is meant, while the height is measured in the
        // sprite's own sector. Lotag 2 hangs it upside down 4096 below the ceiling, lotag 1 lays
        // it on the floor, and other values keep the parent's height.
        int16_t lotag = sectors[sprites[parent].sector].lotag;
        if (lotag == 2) {
            s.z = eng_ceiling_z_at(s.sector, s.x, s.y) + 4096;
            s.cstat = int16_t(s.cstat | CSTAT_YFLIP);
        } else if (lotag == 1) {
            s.z = eng_floor_z_at(s.sector, s.x, s.y);
        }
    }
    if (sectors[born_in].floor_tile == 200 || sectors[born_in].ceiling_tile == 200)
        s.pal = 7;
    eng_relink_sprite_status(i, STAT_EFFECT);
}

static void spawn_floor_decal(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    // Tile 2200 skips the level-floor test, the palette choice and the floor alignment, and goes
    // straight to the sizing.
    if (s.tile != 2200) {
        if (!floor_is_level(i, 108)) {
            actor_remove(i);
            return;
        }
        // In a sector of lotag 1 the decal leaves early, so it is not laid flat and keeps its size
        // and palette.
        if (sectors[s.sector].lotag == 1) {
            eng_relink_sprite_status(i, STAT_EFFECT);
            return;
        }
        if (s.tile == 1226 && parent >= 0) {
            const SpriteRecord &p = sprites[parent];
            // The order matters: palette 1 on the parent wins over its tile, so a parent of tile
            // 990 with palette 1 gives palette 1, though its decal still gets shade 127 below.
            if (p.pal == 1)
                s.pal = 1;
            else if (p.pal == 6 || p.tile == 1227 || p.tile == 990)
                s.pal = 0;
            else if (p.tile == 2200)
                s.pal = 7;
            else
                s.pal = 2;
            if (p.tile == 990)
                s.shade = 127;
        }
        s.cstat = int16_t(s.cstat | CSTAT_FLOOR_ALIGNED);
    }
    if (parent >= 0)
        set_size(s, 1, 1);
    eng_relink_sprite_status(i, STAT_EFFECT);
}

static void spawn_footprint(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    if (parent >= 0) {
        // Tested only for prints made by a parent; a print placed in the map stays even on uneven
        // floor.
        if (!floor_is_level(i, 84)) {
            actor_remove(i);
            return;
        }
        s.cstat = CSTAT_FLOOR_ALIGNED;
        int16_t p = body_player(parent);
        // An odd footprint count mirrors the tile, so left and right alternate as the count goes
        // up. A parent with no valid player number leaves an unmirrored print.
        if (p >= 0 && (players[p].footprint_count & 1))
            s.cstat = int16_t(s.cstat | CSTAT_XFLIP);
        s.angle = sprites[parent].angle;
    }
    const SectorRecord &sec = sectors[s.sector];
    s.z = sec.floor_z;
    // In sectors of lotag 1 or 2 the print keeps the size it came with instead of growing to 32 by
    // 32.
    if (sec.lotag != 1 && sec.lotag != 2)
        set_size(s, 32, 32);
    actor_queue_spent(i);
    eng_relink_sprite_status(i, STAT_EFFECT);
}

static void spawn_pieces(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // Tile 952 is wall aligned and queued as spent; the other pieces take neither step, but get a
    // random start phase and heading, both 0 to 2047, a full circle.
    if (s.tile == 952) {
        set_size(s, 3, 3);
        int32_t flip_draw = eng_rand();
        s.cstat = int16_t(CSTAT_WALL_ALIGNED | (flip_draw & (CSTAT_XFLIP | CSTAT_YFLIP)));
        actor_queue_spent(i);
    } else {
        int32_t phase_draw = eng_rand();
        actors[i].t[0] = phase_draw & 2047;
        int32_t flip_draw = eng_rand();
        s.cstat = int16_t(flip_draw & (CSTAT_XFLIP | CSTAT_YFLIP));
        set_size(s, 8, 8);
        int32_t angle_draw = eng_rand();
        s.angle = int16_t(angle_draw & 2047);
    }
    eng_relink_sprite_status(i, STAT_EFFECT);
}

static void spawn_ejected_piece(int16_t i, int16_t parent)
{
    if (parent < 0)
        return;
    SpriteRecord &s = sprites[i];
    const SpriteRecord &parent_sprite = sprites[parent];
    // Only a parent of tile 1405 is read as a player's body; for other tiles vel_y is not a player
    // number, so the plain branch is forced with -1.
    int16_t p = parent_sprite.tile == 1405 ? body_player(parent) : -1;
    int32_t a;
    if (p >= 0) {
        const PlayerState &pl = players[p];
        int32_t spread_draw = eng_rand();
        // Spreads the heading from 55 below the player's angle to 8 above it. With angle 1024 and
        // a draw of 40 the result is 992.
        a = pl.angle - (spread_draw & 63) + 8;
        int32_t phase_draw = eng_rand();
        actors[i].t[0] = phase_draw & 1;
        int32_t drop = s.tile == 2535 ? 1536 : 768;
        // Starts from the player's view height, bob included, and follows the view up and down. A
        // horizon of 100 with no offset adds nothing; 140 subtracts 640, which puts the piece
        // higher.
        s.z = pl.z + pl.bob_z + drop - 16 * (pl.horizon + pl.horizon_offset - 100);
        int32_t lift_draw = eng_rand();
        s.vel_z = int16_t(-(lift_draw & 255));
    } else {
        // Without a player the sprite's own angle is the heading and the height comes from the
        // parent.
        a = s.angle;
        s.z = parent_sprite.z - 8960;
    }
    // 512 is a quarter of the 2048-step circle, so the first sine acts as the cosine and the piece
    // starts a little ahead of the parent.
    s.x = parent_sprite.x + (eng_sin(a + 512) >> 7);
    s.y = parent_sprite.y + (eng_sin(a) >> 7);
    s.shade = -8;
    // The piece travels a quarter turn away from the heading used to place it, so it leaves
    // sideways.
    s.angle = int16_t(a - 512);
    s.vel_x = 20;
    set_size(s, 4, 4);
    eng_relink_sprite_status(i, STAT_EFFECT);
}

void actor_spawn_effect(int16_t i, int16_t parent, SpawnFamily family)
{
    SpriteRecord &s = sprites[i];
    switch (family) {
    case FAM_PLAIN_EFFECT:
        switch (s.tile) {
        // These tiles are made solid and open to hitscans; the rest of the family keep their
        // flags.
        case 551: case 925: case 926: case 1007: case 1008: case 1009: case 1046:
            s.cstat = int16_t(s.cstat | CSTAT_HITSCAN | CSTAT_BLOCK);
            break;
        default:
            break;
        }
        eng_relink_sprite_status(i, STAT_EFFECT);
        break;
    case FAM_TOSSED_PIECE: {
        if (parent >= 0)
            s.angle = sprites[parent].angle;
        s.z -= 9728;
        int32_t lift_draw = eng_rand();
        // Gives -255 to 256, so the piece may start upwards or downwards; the forward speed below
        // runs from -63 to 64, so it may also go backwards.
        s.vel_z = int16_t(256 - (lift_draw & 511));
        int32_t speed_draw = eng_rand();
        s.vel_x = int16_t(64 - (speed_draw & 127));
        // Goes to the projectile list instead of the effects list, so a different mover handles
        // it.
        eng_relink_sprite_status(i, STAT_PROJECTILE);
        break;
    }
    case FAM_BRIGHT_IMPACT:
        spawn_bright_impact(i, parent);
        break;
    case FAM_RAISED_EFFECT:
        set_size(s, 16, 16);
        s.z -= 6656;
        if (parent >= 0 && sprites[parent].pal == 6)
            s.pal = 6;
        eng_relink_sprite_status(i, STAT_EFFECT);
        break;
    case FAM_EFFECT_ABOVE_FLOOR:
        spawn_effect_above_floor(i, parent);
        break;
    case FAM_SURFACE_EFFECT:
        spawn_surface_effect(i, parent);
        break;
    case FAM_POOL: {
        s.cstat = int16_t(s.cstat | CSTAT_WALL_ALIGNED);
        int32_t width_draw = eng_rand();
        // Width and height are drawn separately, each 7 to 14, so pools differ in shape as well as
        // size.
        s.size_x = uint8_t(7 + (width_draw & 7));
        int32_t height_draw = eng_rand();
        s.size_y = uint8_t(7 + (height_draw & 7));
        s.z -= 4096;
        if (parent >= 0 && sprites[parent].pal == 6)
            s.pal = 6;
        actor_queue_spent(i);
        eng_relink_sprite_status(i, STAT_EFFECT);
        break;
    }
    case FAM_FLOOR_DECAL:
        spawn_floor_decal(i, parent);
        break;
    case FAM_FOOTPRINT:
        spawn_footprint(i, parent);
        break;
    case FAM_PIECES:
        spawn_pieces(i);
        break;
    case FAM_EJECTED_PIECE:
        spawn_ejected_piece(i, parent);
        break;
    case FAM_WALL_MARK:
        set_size(s, 32, 6);
        // Modes 0, 1 and 2 keep the 32 by 6 size and differ only in flags; other modes shrink the
        // mark to nothing but still link it.
        if (tripwire_beam_mode == 1)
            s.cstat = 0x12;
        else if (tripwire_beam_mode == 0 || tripwire_beam_mode == 2)
            s.cstat = CSTAT_WALL_ALIGNED;
        else
            set_size(s, 0, 0);
        if (parent >= 0)
            s.angle = int16_t(actors[parent].t[5] + 512);
        eng_relink_sprite_status(i, STAT_EFFECT);
        break;
    case FAM_RISING_EFFECT:
        if (parent >= 0) {
            if (sprites[parent].tile == 1405)
                s.z -= 4096;
            s.angle = sprites[parent].angle;
        }
        set_size(s, 4, 4);
        eng_relink_sprite_status(i, STAT_EFFECT);
        break;
    case FAM_PLAYER_DOUBLE:
        if (parent >= 0) {
            // Takes the parent's size so both match, and goes to a list of its own. Bit 0x8000 is
            // left off in sectors of lotag 2.
            set_size(s, sprites[parent].size_x, sprites[parent].size_y);
            s.vel_z = 128;
            if (sectors[s.sector].lotag != 2)
                s.cstat = int16_t(s.cstat | int16_t(0x8000));
        }
        eng_relink_sprite_status(i, STAT_PLAYER_DOUBLE);
        break;
    default:
        break;
    }
}
