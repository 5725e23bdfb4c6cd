// Spawning by tile: the props that wait in the dormant list or move in the
// active list, and the floor-to-ceiling columns. Parent is -1 for a map sprite.
#include "actors/actors.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

// Sets up props that wait in the dormant list or move in the active one, and the columns.
// actor_spawn_lively_prop is the last stop for families that actor_spawn_prop does not handle, and
// one it does not know leaves the sprite unchanged. Each helper sets flags, strength, radius or
// size by tile and then links the sprite, except where difficulty or monsters_off removes it
// first.
static void set_size(SpriteRecord &s, uint8_t x, uint8_t y)
{
    s.size_x = x;
    s.size_y = y;
}

static bool is_tile(int16_t tile, std::initializer_list<int16_t> tiles)
{
    for (int16_t t : tiles)
        if (t == tile)
            return true;
    return false;
}

static void spawn_second_speed_prop(int16_t i)
{
    SpriteRecord &s = sprites[i];
    bool light = s.tile == 901 || s.tile == 902;
    if (!light && s.tile != 1324) {
        // the map's hitag is the speed of the prop's second motion
        s.vel_y = s.hitag;
        // Cleared once the speed is copied to vel_y, so the number is not taken for a tag that
        // links sprites.
        s.hitag = -1;
        if (s.tile == 1294)
            s.strength = int16_t(s.strength * 2);
    }
    if (light) {
        // Lights can be hit by hitscans but do not block, and have a smaller radius than the solid
        // props.
        s.cstat = CSTAT_HITSCAN;
        s.radius = 8;
    } else {
        s.cstat = int16_t(s.cstat | 0x101);
        s.radius = 32;
    }
    eng_relink_sprite_status(i, STAT_DORMANT);
}

static void spawn_dormant_blocker(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.tile == 1353) {
        s.strength = 20;
        s.cstat = int16_t(s.cstat | 0x101);
        eng_relink_sprite_status(i, STAT_DORMANT);
        return;
    }
    // Tile 1353 has returned by now, so the difficulty test applies only to the other tiles.
    if (s.lotag > current_difficulty) {
        actor_remove(i);
        return;
    }
    set_size(s, 4, 5);
    s.parent_sprite = i;
    // Both the parent and the hitag point at the sprite itself, replacing any hitag from the map.
    s.hitag = i;
    s.vel_x = 16;
    actor_move_forward(i, 0x10001);
    a.t[0] = 17;
    a.t[2] = 0;
    // Keeps the placed angle, which the wall mark family reads from its parent's t[5].
    a.t[5] = s.angle;
    eng_relink_sprite_status(i, STAT_DORMANT);
}

static void spawn_falling_prop(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    if (is_tile(s.tile, {1062, 1232, 4580, 4581, 4582}))
        s.strength = 0;
    if (s.tile == 675) {
        // Tile 675 counts as a monster for this setting. It also skips the fall and the parent
        // link that the others get.
        if (monsters_off) {
            actor_remove(i);
            return;
        }
        s.radius = 24;
    } else {
        if (parent >= 0)
            set_size(s, 32, 32);
        s.radius = 72;
        actor_fall(i);
        s.parent_sprite = parent >= 0 ? parent : i;
    }
    int32_t flip_draw = eng_rand();
    // Replaces all earlier flags, leaving 0x101 and a random mirror.
    s.cstat = int16_t(0x101 | (flip_draw & CSTAT_XFLIP));
    eng_relink_sprite_status(i, STAT_DORMANT);
}

static void spawn_active_prop(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    int16_t t = s.tile;
    // Coming from a player's body, this tile takes its size, shade and colour. The player number
    // in vel_y is checked before it is used as an index.
    if (t == 1518 && parent >= 0 && sprites[parent].tile == 1405) {
        const SpriteRecord &body = sprites[parent];
        set_size(s, body.size_x, body.size_y);
        s.shade = body.shade;
        if (body.vel_y >= 0 && body.vel_y < MAX_PLAYERS)
            s.pal = players[body.vel_y].colour;
    }
    if (t == 1518 || t == 1346 || t == 2491) {
        // Must come before 0x101 is or-ed in below, or it would be wiped. Tile 3400 skips this
        // step, so it keeps its map flags.
        s.cstat = 0;
        s.strength = 1;
        s.vel_x = 292;
        s.vel_z = 360;
    }
    if (t == 3190) {
        set_size(s, 24, 24);
        if (parent >= 0)
            s.z = actors[parent].floor_z;
    }
    if (t == 1518 || t == 1346 || t == 2491 || t == 3400) {
        s.cstat = int16_t(s.cstat | 0x101);
        s.radius = 128;
    }
    if (t == 762)
        s.vel_y = s.hitag;
    eng_relink_sprite_status(i, STAT_ACTIVE);
}

// a column reaches from its floor to its ceiling, thinner the taller it is
static void spawn_column(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    s.shade = -12;
    if (parent >= 0) {
        if (sprites[parent].tile == 1227)
            s.pal = 8;
        actor_queue_spent(i);
    }
    eng_relink_sprite_status(i, STAT_ACTIVE);
    // Fills in the floor and ceiling heights that the next line reads, so the order cannot be
    // swapped.
    actor_get_floor_ceiling(i);
    // A gap of 16384 gives h = 32, so the column is 32 high and 25 - 16 = 9 wide.
    int32_t h = (actors[i].floor_z - actors[i].ceiling_z) >> 9;
    s.size_y = uint8_t(h);
    s.size_x = uint8_t(25 - (h >> 1));
    int32_t flip_draw = eng_rand();
    s.cstat = int16_t(s.cstat | (flip_draw & CSTAT_XFLIP));
}

void actor_spawn_lively_prop(int16_t i, int16_t parent, SpawnFamily family)
{
    SpriteRecord &s = sprites[i];
    switch (family) {
    case FAM_DORMANT_PROP_SPEED:
        spawn_second_speed_prop(i);
        break;
    case FAM_BRIGHT_DORMANT_PROP:
        s.parent_sprite = i;
        s.cstat = int16_t(s.cstat | 0x101);
        set_size(s, 24, 24);
        s.shade = -127;
        // Uses the same fourfold object strength as the tougher standing props.
        s.strength = int16_t(4 * object_strength);
        eng_relink_sprite_status(i, STAT_DORMANT);
        break;
    case FAM_DORMANT_BLOCKER:
        spawn_dormant_blocker(i);
        break;
    case FAM_FALLING_PROP:
        spawn_falling_prop(i, parent);
        break;
    case FAM_ACTIVE_PROP:
        spawn_active_prop(i, parent);
        break;
    case FAM_ACTIVE_BLOCKER:
        s.strength = 1;
        s.cstat = int16_t(s.cstat | 0x101);
        eng_relink_sprite_status(i, STAT_ACTIVE);
        break;
    case FAM_COLUMN:
        spawn_column(i, parent);
        break;
    default:
        break;
    }
}
