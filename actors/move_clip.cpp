// The clipped move every self-propelled sprite goes through, the floor and
// ceiling heights kept in the actor record, and gravity.
#include "actors/actors.h"
#include "script/script.h"

// Turns speed and angle into a clipped step and keeps the floor and ceiling heights that bound
// vertical movement. actor_move_forward derives the step and hands it to
// actor_move_with_collision, which accepts a new height only between the ceiling_z and floor_z
// already in the actor record. Those come from actor_get_floor_ceiling or actor_fall, so stale
// heights give wrong vertical results. actor_move_sector holds the sector reached by the latest
// move, or -1 if the sprite was rejected, and the next call overwrites it. Heights grow downward
// throughout.
int16_t actor_move_sector = -1;

namespace {

bool valid_sector(int32_t s) { return s >= 0 && s < ENG_MAX_SECTORS; }

int32_t tile_height(int16_t tile) { return tile >= 0 && tile < ENG_MAX_TILES ? tile_size_y[tile] : 0; }

// Clearance kept from walls. For enemies the width test comes first, so one wider than 60 gets
// 1024 whatever its tile.
int32_t wall_distance(const SpriteRecord &s, bool enemy)
{
    if (enemy) {
        if (s.size_x > 60)
            return 1024;
        if (s.tile == 2120)
            return 292;
        if (s.tile >= 0 && s.tile < SCRIPT_TILES && (actor_kind_table[s.tile] & 3))
            return 4 * s.radius;
        return 192;
    }
    return s.status == STAT_PROJECTILE ? 8 : 4 * s.radius;
}

// the engine takes a 32-bit velocity; a step that large is far outside any map anyway
int32_t velocity_of(int32_t step)
{
    // A step of 100 becomes 819200, which moves the sprite 50 units. From a step of 262144 on, the
    // product no longer fits in 32 bits and would wrap, so it is clamped.
    int64_t v = int64_t(step) * 8192;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// Enemies that may not end a move where it took them: out of the world,
// out of their home sector, or into water they must keep out of.
bool enemy_move_refused(int16_t sprite, int16_t reached)
{
    const SpriteRecord &s = sprites[sprite];
    if (!valid_sector(reached))
        return true;
    // A stay_sector of -1 leaves the enemy free to roam; otherwise leaving that one sector is
    // refused.
    int16_t stay = actors[sprite].stay_sector;
    if (stay != -1 && reached != stay)
        return true;
    int16_t lotag = sectors[reached].lotag;
    if (s.tile == 2710 && s.pal == 0 && lotag != 3)
        return true;
    if ((s.tile == 2630 || s.tile == 2710) && lotag == 1)
        return true;
    // Tile 1680 is kept out only while it has no vertical speed, so one that is falling or rising
    // may enter.
    return lotag == 1 && (s.tile == 2120 || (s.tile == 1680 && s.vel_z == 0));
}

// The negative speed makes actor_move_forward step against the facing angle. It stays in vel_x
// afterwards.
void slide_off(int16_t sprite)
{
    actors[sprite].drawn_tile = -4;
    sprites[sprite].vel_x = -256;
    actor_move_forward(sprite, CLIP_MOVE);
}

// Takes the heights straight from the sector record, without regard to slopes or sprites. The
// caller must have checked the sector.
void sector_heights(int16_t sprite)
{
    const SectorRecord &sec = sectors[sprites[sprite].sector];
    actors[sprite].ceiling_z = sec.ceiling_z;
    actors[sprite].floor_z = sec.floor_z;
}

// Writes both heights into the actor record and returns what the floor probe struck, so callers
// can tell a sprite underfoot from ground.
int32_t probe(int16_t sprite, int32_t radius)
{
    const SpriteRecord &s = sprites[sprite];
    int32_t ceiling_hit = 0, floor_hit = 0;
    eng_probe_floor_ceiling(s.x, s.y, s.z - 256, s.sector, &actors[sprite].ceiling_z, &ceiling_hit,
                            &actors[sprite].floor_z, &floor_hit, radius, CLIP_MOVE);
    return floor_hit;
}

} // namespace

// Returns 0 for a free move, otherwise a hit code. Horizontal and vertical steps are judged
// separately: x and y can change while z is refused.
int16_t actor_move_with_collision(int16_t sprite, int32_t dx, int32_t dy, int32_t dz, int32_t clip_mask)
{
    actor_move_sector = -1;
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES || sprites[sprite].status == ENG_FREE_LIST)
        return 0;
    SpriteRecord &s = sprites[sprite];
    ActorExtraRecord &a = actors[sprite];
    bool enemy = actor_is_enemy(sprite);

    // These move without clipping and by the full step, where clipped sprites cover half of it.
    if (s.status == STAT_EFFECT || (enemy && s.size_x < 4)) {
        s.x += dx;
        s.y += dy;
        s.z += dz;
        if (enemy)
            eng_place_sprite(sprite, s.x, s.y, s.z);
        actor_move_sector = s.sector;
        return 0;
    }

    // the engine moves by velocity / 16384: half the step
    int32_t x = s.x, y = s.y;
    int16_t reached = s.sector;
    int32_t body_z = s.z - 2 * tile_height(s.tile) * s.size_y;
    int32_t r = eng_move_with_collision(&x, &y, body_z, &reached, velocity_of(dx), velocity_of(dy),
                                        wall_distance(s, enemy), 1024, 1024, clip_mask);
    actor_move_sector = reached;

    // s.x and s.y are still the old position here, so a refused enemy stays put. Most refused
    // enemies pick a new heading only on one tick in four, while tile 2120 in water does so at
    // once.
    if (enemy && enemy_move_refused(sprite, reached)) {
        if (valid_sector(reached) && sectors[reached].lotag == 1 && s.tile == 2120) {
            int32_t turn = eng_rand();
            s.angle = int16_t(turn & 2047);
        } else if ((a.t[0] & 3) == 1 && s.tile != 1920) {
            int32_t turn = eng_rand();
            s.angle = int16_t(turn & 2047);
        }
        eng_place_sprite(sprite, s.x, s.y, s.z);
        // Non-zero even when the sector reached is invalid, so a refusal cannot be mistaken for a
        // free move.
        return int16_t(HIT_SECTOR + (valid_sector(reached) ? reached : 0));
    }

    // 768 of 2048 is a turn of 135 degrees: from 1500 the sum 2268 wraps to 220.
    if (enemy && (r & HIT_KIND_MASK) >= HIT_WALL && a.floor_ticks == 0)
        s.angle = int16_t((s.angle + 768) & 2047);
    s.x = x;
    s.y = y;
    if (valid_sector(reached) && reached != s.sector)
        eng_relink_sprite_sector(sprite, reached);

    // Halved to match the horizontal step. With floor_z 8192, z 8000 and dz 512, nz is 8256, below
    // the floor, so z stays 8000 and a hit is returned.
    int32_t nz = s.z + (dz >> 1);
    if (a.ceiling_z < nz && nz <= a.floor_z) {
        s.z = nz;
        return int16_t(r);
    }
    return int16_t(r != 0 ? r : HIT_SECTOR + s.sector);
}

// Returns 1 only if nothing was hit, the reverse of the mover's code. Sine and cosine are scaled
// by 16384, hence the shift by 14.
int32_t actor_move_forward(int16_t sprite, int32_t clip_mask)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES)
        return 0;
    const SpriteRecord &s = sprites[sprite];
    int32_t dx = int32_t((int64_t(s.vel_x) * eng_cos(s.angle)) >> 14);
    int32_t dy = int32_t((int64_t(s.vel_x) * eng_sin(s.angle)) >> 14);
    return actor_move_with_collision(sprite, dx, dy, s.vel_z, clip_mask) == 0;
}

void actor_get_floor_ceiling(int16_t sprite)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES || !valid_sector(sprites[sprite].sector))
        return;
    const SpriteRecord &s = sprites[sprite];
    // Only these lists pay for a probe; sprites elsewhere get the bare sector heights.
    switch (s.status) {
    case STAT_PLAYER: case STAT_STANDABLE: case STAT_DORMANT: case STAT_ACTIVE: case STAT_PROJECTILE:
        break;
    default:
        sector_heights(sprite);
        return;
    }
    int32_t floor_hit = probe(sprite, s.status == STAT_PROJECTILE ? 4 : 127);
    if ((floor_hit & HIT_KIND_MASK) != HIT_SPRITE)
        return;
    // The low bits carry the sprite number. Wall- and floor-aligned sprites are accepted as ground
    // below, so bridges of them can be stood on.
    int16_t under = int16_t(floor_hit & (HIT_SECTOR - 1));
    if (under >= ENG_MAX_SPRITES || (sprites[under].cstat & (CSTAT_WALL_ALIGNED | CSTAT_FLOOR_ALIGNED)))
        return;
    // a face sprite is no floor to stand on: slide off it backwards
    if (actor_is_enemy(under) && sprites[under].pal != 1) {
        if (s.status != STAT_PROJECTILE)
            slide_off(sprite);
    } else if (sprites[under].tile == 1405 && actor_is_enemy(sprite)) {
        slide_off(sprite);
    } else if (s.status == STAT_PROJECTILE && sprites[under].tile == 1405 && under == s.parent_sprite) {
        // a shot is not held up by the player who fired it
        sector_heights(sprite);
    }
}

void actor_fall(int16_t sprite)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES || !valid_sector(sprites[sprite].sector))
        return;
    SpriteRecord &s = sprites[sprite];
    ActorExtraRecord &a = actors[sprite];
    // Order matters: a space floor removes gravity even under water, and only then do a space
    // ceiling or water cut it to a sixth.
    bool underwater = sectors[s.sector].lotag == 2;
    int32_t g = gravity;
    if (sector_floor_in_space(s.sector))
        g = 0;
    else if (sector_ceiling_in_space(s.sector) || underwater)
        g = gravity / 6;

    switch (s.status) {
    case STAT_ACTIVE: case STAT_PLAYER: case STAT_DORMANT: case STAT_STANDABLE:
        probe(sprite, 127);
        break;
    default:
        sector_heights(sprite);
    }

    // Sprites rest 256 above floor_z, so this is the test for being airborne.
    if (s.z < a.floor_z - 256) {
        // The cap is set before g is added, so the sinking speed comes out at 3144 plus g.
        if (underwater && s.vel_z > 3122)
            s.vel_z = 3144;
        s.vel_z = s.vel_z >= 6144 ? 6144 : int16_t(s.vel_z + g);
        s.z += s.vel_z;
    }
    // a sprite that reaches the floor this tick lands this tick, never below it
    if (s.z >= a.floor_z - 256) {
        s.z = a.floor_z - 256;
        s.vel_z = 0;
    }
}

// Space means a sky surface with pal 0 and one of two tiles. An invalid sector counts as ordinary.
int32_t sector_ceiling_in_space(int16_t sector)
{
    if (!valid_sector(sector))
        return 0;
    const SectorRecord &s = sectors[sector];
    return (s.ceiling_flags & SURF_SKY) && s.ceiling_pal == 0 && (s.ceiling_tile == 80 || s.ceiling_tile == 84);
}

int32_t sector_floor_in_space(int16_t sector)
{
    if (!valid_sector(sector))
        return 0;
    const SectorRecord &s = sectors[sector];
    return (s.floor_flags & SURF_SKY) && s.floor_pal == 0 && (s.floor_tile == 80 || s.floor_tile == 84);
}
