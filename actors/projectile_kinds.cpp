// The parts of the projectile list that do not fly straight: the tongue that
// follows its owner, the shard's poof, and the reflection off sloped planes.
#include <cstdlib>

#include "actors/actors.h"

namespace {

// Handles the projectiles that need more than a straight flight. actor_tick_tongue redraws a
// tongue on each tick as a row of short-lived sprites starting at its owner, with a length that
// follows a sine. actor_bounce_off_slope reflects a shot's velocity about the floor or ceiling
// plane nearest to it, using root64 and clamp16 to turn the result back into sprite fields.
// actor_projectile_poof leaves a small effect and frees the shot, so its caller must stop using
// the sprite.
constexpr int16_t PLAYER_BODY = 1405;

int32_t sign_of(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

uint64_t root64(uint64_t v)
{
    // Integer square root, rounded down, found bit by bit. For 10, the bit 4 leaves 6 with r at 4,
    // then the bit 1 leaves 1 with r at 3.
    uint64_t r = 0;
    for (uint64_t bit = uint64_t(1) << 62; bit; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

int16_t clamp16(int64_t v) { return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v); }

} // namespace

void actor_projectile_poof(int16_t i)
{
    int16_t k = actor_spawn(i, 1630);
    if (k >= 0) {
        sprites[k].pal = 1;
        sprites[k].size_x = sprites[k].size_y = 32;
    }
    eng_free_sprite(i);
}

void actor_tick_tongue(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // The length climbs from 0 to about 32 and back while t[1] goes from 0 to 1024. After that the
    // sine is negative and nothing is drawn, until the tongue is freed on its 64th tick.
    a.t[0] = eng_sin(a.t[1] & 2047) >> 9;
    a.t[1] += 32;
    if (a.t[1] > 2047) {
        eng_free_sprite(i);
        return;
    }
    int16_t owner = s.parent_sprite;
    // an owner number outside the table has nothing to follow
    if (owner < 0 || owner >= ENG_MAX_SPRITES) {
        eng_free_sprite(i);
        return;
    }
    const SpriteRecord &o = sprites[owner];
    if (o.status == ENG_FREE_LIST && !actor_is_enemy(owner)) {
        eng_free_sprite(i);
        return;
    }
    s.angle = o.angle;
    s.x = o.x;
    s.y = o.y;
    // Only a player's tongue follows its owner's height; any other keeps the z it already has.
    if (o.tile == PLAYER_BODY)
        s.z = o.z - 8704;

    int32_t c = eng_cos(s.angle), n = eng_sin(s.angle);
    int32_t rise = sign_of(s.vel_z) * (s.vel_z < 0 ? -(s.vel_z / 12) : s.vel_z / 12);
    for (int32_t k = 0; k <= a.t[0]; k++) {
        bool tip = k == a.t[0];
        int32_t x = s.x + int32_t((int64_t(k) * c) >> 9);
        int32_t y = s.y + int32_t((int64_t(k) * n) >> 9);
        int32_t z = s.z + k * rise;
        int16_t q = actor_create(s.sector, x, y, z, tip ? 1860 : 1647, int8_t(tip ? -40 : 2 * k - 40),
                                 tip ? 32 : 8, tip ? 32 : 8, 0, 0, 0, i, STAT_EFFECT);
        sprites[q].cstat = CSTAT_CENTRED;
        // t[1] has passed the middle of the outward and return stroke, so the tip shows its other
        // tile while the tongue draws back.
        if (!tip)
            sprites[q].pal = 8;
        else if (a.t[1] > 512 && a.t[1] < 1024)
            sprites[q].tile = 1861;
    }
}

void actor_bounce_off_slope(int16_t i)
{
    if (i < 0 || i >= ENG_MAX_SPRITES)
        return;
    SpriteRecord &s = sprites[i];
    if (s.sector < 0 || s.sector >= num_sectors)
        return;
    const ActorExtraRecord &a = actors[i];
    const SectorRecord &sec = sectors[s.sector];
    // Shifting by 10 and not 14 makes the horizontal speed 16 times larger, to match the finer
    // scale of vel_z. The root below takes the 16 out again with its shift by 8.
    int64_t vx = (int64_t(s.vel_x) * eng_cos(s.angle)) >> 10;
    int64_t vy = (int64_t(s.vel_x) * eng_sin(s.angle)) >> 10;
    int64_t vz = s.vel_z;

    const WallRecord &w = walls[sec.first_wall];
    const WallRecord &w2 = walls[w.next_point];
    int32_t k = eng_angle_of(w2.x - w.x, w2.y - w.y);
    // The plane is picked by height: above the middle of the gap the ceiling's slope counts,
    // otherwise the floor's.
    int64_t slope = s.z < ((int64_t(a.floor_z) + a.ceiling_z) >> 1) ? sec.ceiling_slope : sec.floor_slope;

    int64_t nx = (slope * eng_sin(k)) >> 14;
    int64_t ny = (slope * eng_sin((k + 1536) & 2047)) >> 14;
    int64_t dot = vx * nx + vy * ny + vz * 4096;
    int64_t nn = nx * nx + ny * ny + 16777216;
    // Limits f to about 31 bits; beyond that the velocity is left as it is. On a flat plane a vz
    // of 500 gives f = 16000, and 500 - 1000 = -500 is a clean reversal.
    if ((std::abs(dot) >> 14) < nn) {
        int64_t f = (dot * 131072) / nn;
        vx -= (nx * f) >> 16;
        vy -= (ny * f) >> 16;
        vz -= (4096 * f) >> 16;
    }
    s.vel_z = clamp16(vz);
    s.vel_x = clamp16(int64_t(root64(uint64_t(vx * vx + vy * vy) >> 8)));
    // Halving both parts together keeps the direction while making them fit 32 bits. The speed has
    // been stored by now, so it is not affected.
    while (std::abs(vx) > INT32_MAX / 2 || std::abs(vy) > INT32_MAX / 2) {
        vx >>= 1;
        vy >>= 1;
    }
    s.angle = int16_t(eng_angle_of(int32_t(vx), int32_t(vy)));
}
