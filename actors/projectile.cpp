// The projectile mover: shots fly where they were fired, hand what they hit
// to the hit reactions, and leave their impact effects and blast damage.
#include "actors/actors.h"
#include "level/level.h"
#include "launcher/launcher.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Advances the projectile list by one tick. actor_tick_projectiles drops sprites outside the map
// and chooses by tile; fly then moves a shot, works out whether it met a sprite, wall, floor or
// ceiling, and passes that to the hitfx functions, to impact for explosion and blast, or to a
// bounce. fly changes vel_z to -1 or 1 to tell a ceiling from a floor, and impact reads that sign.
// vel_y has no single meaning: it is the bounces left on a SHARD, the target sprite of a ROCKET
// and the player number on a player's body.
constexpr int16_t GLOB = 1360;
constexpr int16_t BOLT = 1625;
constexpr int16_t SPIT = 1636;
constexpr int16_t SHARD = 1641;
constexpr int16_t SMALL_SHOT = 1646;
constexpr int16_t TONGUE = 1647;
constexpr int16_t ROCKET = 2605;
constexpr int16_t SCRIPTED = 2595;
constexpr int16_t PLAYER_BODY = 1405;
constexpr int16_t MIRROR = 560;
constexpr int32_t PROJECTILE_CLIP = 0x1000040;

int32_t sign_of(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

bool underwater(const SpriteRecord &s) { return sectors[s.sector].lotag == 2; }

bool is_mirror(int16_t w) { return walls[w].over_tile == MIRROR || walls[w].tile == MIRROR; }

// reflection of angle about the wall's direction
int16_t mirrored_angle(int16_t w, int16_t angle)
{
    const WallRecord &a = walls[w], &b = walls[a.next_point];
    int32_t dir = eng_angle_of(b.x - a.x, b.y - a.y);
    return int16_t((2 * dir - angle) & 2047);
}

void glowing_copies(int16_t i)
{
    const SpriteRecord &s = sprites[i];
    int32_t c = eng_cos(s.angle), n = eng_sin(s.angle);
    // Equal to vel_z / 24 rounded towards zero, so the copies rise or sink along the flight line.
    int32_t step = sign_of(s.vel_z) * magnitude(s.vel_z / 24);
    // Five copies about 32 units apart: three behind the shot, one on it and one ahead, with
    // shades from -52 at the back to -36 in front.
    for (int32_t k = -3; k <= 1; k++) {
        int16_t q = actor_create(s.sector, s.x + int32_t((int64_t(k) * c) >> 9),
                                 s.y + int32_t((int64_t(k) * n) >> 9), s.z + k * step, BOLT,
                                 int8_t(4 * k - 40), s.size_x, s.size_y, 0, 0, 0, s.parent_sprite,
                                 STAT_EFFECT);
        sprites[q].cstat = CSTAT_CENTRED;
        sprites[q].pal = s.pal;
    }
}

void spit_at_player(int16_t i, int16_t body)
{
    int16_t pn = sprites[body].vel_y;
    // The number comes from a sprite field, so it is checked before it indexes players.
    if (pn < 0 || pn >= MAX_PLAYERS)
        return;
    PlayerState &p = players[pn];
    p.horizon += 32;
    p.recentre_ticks = 8;
    // The view is jolted by each hit, but new blobs are laid out only when the earlier ones have
    // run out.
    if (p.spit_ticks != 0)
        return;
    if (sound_live_instances(211) == 0)
        sound_play_from_sprite(211, p.sprite);
    int32_t r_count = eng_rand();
    p.spit_count = (r_count & 3) + 3;
    p.spit_ticks = 96;
    for (int32_t k = 0; k < p.spit_count; k++) {
        // Both numbers are drawn even when there is no screen, so the random sequence stays the
        // same with or without one.
        int32_t r_x = eng_rand();
        int32_t r_y = eng_rand();
        // no screen yet (a headless run): the blobs sit at the corner
        p.spit_x[k] = eng_screen_width > 0 ? r_x % eng_screen_width : 0;
        p.spit_y[k] = eng_screen_height > 0 ? r_y % eng_screen_height : 0;
    }
}

// explosion, burst and blast of a projectile that has hit; plane tells a
// ceiling or floor hit
void impact(int16_t i, int32_t ox, int32_t oy, int32_t oz, bool plane)
{
    SpriteRecord &s = sprites[i];
    if (s.tile == ROCKET) {
        int16_t e = actor_spawn(i, 1890);
        // The explosion goes where the shot stood before this tick's move, clear of the surface it
        // ran into.
        eng_place_sprite(e, ox, oy, oz);
        if (s.size_x < 10) {
            sprites[e].size_x = sprites[e].size_y = 6;
        } else if (plane) {
            // Below 1 means a ceiling: the explosion is flipped and lowered by 12288. Otherwise it
            // is a floor, which gets an extra sprite.
            if (s.vel_z < 1) {
                sprites[e].cstat |= CSTAT_YFLIP;
                sprites[e].z += 12288;
            } else {
                actor_spawn(i, 2219);
            }
        }
        sound_play_from_sprite(9, i);
        int32_t d = s.strength, radius = rocket_blast_radius;
        if (s.size_x < 10) {
            d += tick_random & 3;
            radius >>= 1;
        }
        // A strength of 140 gives the four damage values 35, 70, 105 and 140. A rocket narrower
        // than 10 adds 0 to 3 to its strength and has half the radius.
        actor_radius_damage(i, radius, d >> 2, d >> 1, d - (d >> 2), d);
    } else if (s.tile == SMALL_SHOT) {
        actor_spawn(i, 1656);
        sound_play_from_sprite(246, i);
        actor_radius_damage(i, small_shot_burst_radius, 0, 0, 0, 0);
    }
}

// One tick of a flying projectile.
void fly(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t tile = s.tile;

    if (tile == GLOB && sound_live_instances(160) == 0)
        sound_play_from_sprite(160, i);
    // The halving under water is done on local copies. Done on the sprite it would add up tick by
    // tick and stop the rocket.
    int32_t speed = s.vel_x, fall = s.vel_z;
    if (tile == ROCKET && underwater(s)) {
        speed >>= 1;
        fall >>= 1;
    }
    int32_t ox = s.x, oy = s.y, oz = s.z;
    // Refreshes a.floor_z and a.ceiling_z, which the height tests after the move compare with.
    actor_get_floor_ceiling(i);
    if (tile == ROCKET && a.hit_tile != 2710 && s.size_x > 9 && !underwater(s)) {
        int16_t smoke = actor_spawn(i, 2329);
        sprites[smoke].z += 256;
    }

    int32_t r = actor_move_with_collision(i, int32_t((int64_t(speed) * eng_cos(s.angle)) >> 14),
                                          int32_t((int64_t(speed) * eng_sin(s.angle)) >> 14), fall,
                                          PROJECTILE_CLIP) & 0xFFFF;
    // the fuse only trusts a target that is still in the world
    int16_t target = s.vel_y;
    if (tile == ROCKET && target >= 0 && target < ENG_MAX_SPRITES &&
        sprites[target].status != ENG_FREE_LIST &&
        game_dist2d(s.x - sprites[target].x, s.y - sprites[target].y) < 256)
        r = HIT_SPRITE + target;
    // Must come before the code below, which uses s.sector to look up sectors.
    if (actor_move_sector < 0) {
        eng_free_sprite(i);
        return;
    }

    // A sprite hit takes precedence over floor and ceiling. A SHARD skips these tests and bounces
    // only off what the move reports.
    if ((r & HIT_KIND_MASK) != HIT_SPRITE && tile != SHARD) {
        if (s.z < a.ceiling_z) {
            r = HIT_SECTOR + s.sector;
            // Smaller z is higher. The -1 replaces the real fall speed and marks the hit as a
            // ceiling for the code below and for impact.
            s.vel_z = -1;
        } else {
            bool surface = sectors[s.sector].lotag == 1;
            // In a sector with lotag 1 the shot may sink 4096 below the floor before it counts as
            // a hit, and it keeps its fall speed.
            if (s.z > a.floor_z + (surface ? 4096 : 0)) {
                r = HIT_SECTOR + s.sector;
                if (!surface)
                    s.vel_z = 1;
            }
        }
    }
    if (tile == BOLT)
        glowing_copies(i);
    if (tile == SPIT && s.vel_z < 6144)
        s.vel_z = int16_t(s.vel_z + gravity - 112);

    if (r == 0) {
        if (tile == ROCKET && underwater(s) && s.size_x > 9) {
            int32_t r_bubble = eng_rand();
            if ((r_bubble >> 8) > 114)
                actor_spawn(i, 661);
        }
    } else {
        int32_t kind = r & HIT_KIND_MASK;
        int16_t what = int16_t(r & (HIT_SECTOR - 1));
        if (tile == GLOB) {
            // A GLOB passes through sprites other than a player's body. Anything else stops it
            // dead, but it stays in the list.
            if (kind == HIT_SPRITE && sprites[what].tile != PLAYER_BODY)
                return;
            s.vel_x = s.vel_z = 0;
        }
        bool plane = false;
        if (kind == HIT_SPRITE) {
            const SpriteRecord &hit = sprites[what];
            if (tile == SHARD && hit.pal == 1 && (actor_is_enemy(what) || hit.tile == PLAYER_BODY)) {
                actor_projectile_poof(i);
                return;
            }
            // Noted before hitfx_sprite runs, so the answer does not depend on what that call does
            // to the struck sprite.
            bool player = hit.tile == PLAYER_BODY;
            hitfx_sprite(what, i);
            if (player) {
                sound_play_from_sprite(2, what);
                if (tile == SPIT)
                    spit_at_player(i, what);
            }
        } else if (kind == HIT_WALL) {
            // A mirror turns these shots round without ending them, and the shot becomes its own
            // parent.
            if (tile != ROCKET && tile != SHARD && tile != SPIT && is_mirror(what)) {
                s.angle = mirrored_angle(what, s.angle);
                s.parent_sprite = i;
                actor_spawn(i, 1630);
                return;
            }
            // Put back to the position before the move, so the wall effects start in front of the
            // wall and not inside it.
            eng_place_sprite(i, ox, oy, oz);
            hitfx_wall(i, what, s.x, s.y, s.z, tile);
            if (tile == SHARD) {
                if (!is_mirror(what)) {
                    // A plain wall costs a SHARD half its strength and one bounce; a mirror costs
                    // nothing. From strength 10 it goes to 5, 2 and 1, and the next tick ends it.
                    s.strength >>= 1;
                    s.vel_y--;
                }
                s.angle = mirrored_angle(what, s.angle);
                return;
            }
        } else if (kind == HIT_SECTOR) {
            plane = true;
            eng_place_sprite(i, ox, oy, oz);
            if (s.vel_z < 0 && what < num_sectors) {
                const SectorRecord &sec = sectors[what];
                // A shot into an open sky with ceiling palette 0 vanishes, with no explosion and
                // no ceiling effect.
                if ((sec.ceiling_flags & SURF_SKY) && sec.ceiling_pal == 0) {
                    eng_free_sprite(i);
                    return;
                }
                hitfx_ceiling(what);
            }
            if (tile == SHARD) {
                // The bounce sets the new angle and speeds first, and the extra step then carries
                // the SHARD off the surface along them.
                actor_bounce_off_slope(i);
                actor_move_forward(i, PROJECTILE_CLIP);
                s.strength >>= 1;
                if (s.size_x > 8)
                    s.size_x -= 2;
                if (s.size_y > 8)
                    s.size_y -= 2;
                s.vel_y--;
                return;
            }
        }
        if (tile != SPIT)
            impact(i, ox, oy, oz, plane);
        // A GLOB outlives its hit and is left to fade; every other kind that gets this far is
        // removed.
        if (tile != GLOB) {
            eng_free_sprite(i);
            return;
        }
    }
    // Each tick that gets here darkens it by one, so a GLOB that starts at shade 0 is freed on the
    // 40th.
    if (tile == GLOB && ++s.shade > 39)
        eng_free_sprite(i);
}

} // namespace

void actor_tick_projectiles()
{
    actor_walk_list(STAT_PROJECTILE, [](int16_t i) {
        SpriteRecord &s = sprites[i];
        if (!actor_begin_tick_in_map(i))
            return;
        switch (s.tile) {
        case 1670: case 2521:
            eng_free_sprite(i);
            return;
        case SCRIPTED: {
            int32_t d = 0;
            int16_t p = game_find_nearest_player(i, &d);
            script_run_actor(i, p, d);
            return;
        }
        case TONGUE:
            actor_tick_tongue(i);
            return;
        case SHARD:
            // A SHARD ends when its bounces are used up, its strength is below 2 or it has stopped
            // moving.
            if (s.vel_y < 1 || s.strength < 2 || (s.vel_x == 0 && s.vel_z == 0)) {
                actor_projectile_poof(i);
                return;
            }
            fly(i);
            return;
        case GLOB: case BOLT: case SPIT: case SMALL_SHOT: case ROCKET:
            fly(i);
            return;
        default:
            return;
        }
    });
}
