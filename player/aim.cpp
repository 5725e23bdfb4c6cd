// Auto-aim, the shot trail and the ray distances.
#include "player/player.h"
#include "player/shot.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include "shell/shell.h"

// Casts rays through the level and picks what a shot should steer toward. The distance queries
// each cast one ray with shot_trace and pass the result to trace_distance, which turns a miss into
// a very large number. The target search asks shot_player_of whether a player is shooting, since
// players face extra limits by weapon, game type and view height. The trail code stands apart and
// places small effect sprites along a line.
ShotTrace shot_trace(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle, int32_t slope,
                     int32_t mask)
{
    ShotTrace t{-1, -1, -1, x, y, z};
    if (sector < 0 || sector >= num_sectors)
        return t;
    eng_trace_hit(x, y, z, sector, eng_cos(angle), eng_sin(angle), slope, &t.sector, &t.wall,
                  &t.sprite, &t.x, &t.y, &t.z, mask);
    return t;
}

int16_t shot_player_of(int16_t sprite)
{
    // A sprite counts as a player's when its tile is 1405 and its vel_y, used here as a player
    // number, is in range. Otherwise the answer is -1.
    const SpriteRecord &s = sprites[sprite];
    if (s.tile != 1405 || s.vel_y < 0 || s.vel_y >= MAX_PLAYERS)
        return -1;
    return s.vel_y;
}

// True rejects a candidate. Tiles outside the first test are left to the other checks; the weapon
// rules pass over small bodies for weapon 6 and those of palette 1 for weapon 9.
static bool aim_skips(int16_t shooter, int16_t shooter_player, int16_t j)
{
    const SpriteRecord &c = sprites[j];
    if (!(actor_is_enemy(j) || c.tile == 1405 || c.tile == 1550))
        return false;
    if (game_type == 1 && c.tile == 1405 && shooter_player >= 0 && j != shooter)
        return true;
    if (shooter_player >= 0) {
        int16_t weapon = players[shooter_player].weapon;
        if (weapon == 6 && c.size_x < 30 && !(c.tile >= 2370 && c.tile <= 2377))
            return true;
        if (weapon == 9 && c.pal == 1)
            return true;
    }
    return false;
}

int16_t game_find_aim_target(int16_t shooter, int32_t cone)
{
    // The lists are tried in this order and the first with a match ends the search, so a player is
    // chosen over a nearer sprite on a later list.
    static const int16_t lists[4] = {STAT_PLAYER, STAT_PLAYER_DOUBLE, STAT_ACTIVE, STAT_DORMANT};
    const SpriteRecord &s = sprites[shooter];
    int16_t sp = shot_player_of(shooter);
    // the cone follows the shooter sprite; a player's body takes the view's
    // angle only later in the tick, so a turning player aims a tick behind
    int32_t a = s.angle;
    int64_t sin_l = eng_sin(a - cone), cos_l = eng_cos(a - cone);
    int64_t sin_r = eng_sin(a + cone), cos_r = eng_cos(a + cone);
    int64_t sin_a = eng_sin(a), cos_a = eng_cos(a);

    int16_t best = -1;
    for (int16_t list : lists) {
        int64_t best_g = INT64_MAX;
        actor_walk_list(list, [&](int16_t j) {
            const SpriteRecord &c = sprites[j];
            // Bits 0x100 and 0x1 must both be set and 0x8000 clear.
            if (j == shooter || c.size_x == 0 || c.strength < 0 || (c.cstat & 0x8101) != 0x101)
                return;
            if ((list == STAT_ACTIVE || list == STAT_DORMANT) && !actor_is_enemy(j))
                return;
            if (aim_skips(shooter, sp, j))
                return;
            int64_t dx = int64_t(c.x) - s.x, dy = int64_t(c.y) - s.y;
            // Cross products against the two edges of the cone: the target must lie between them.
            // One straight ahead passes both.
            if (sin_l * dx > cos_l * dy || sin_r * dx < cos_r * dy)
                return;
            // Distance measured along the facing direction, so anything behind is negative and
            // falls out with whatever is within 512.
            int64_t g = ((cos_a * dx) >> 14) + ((sin_a * dy) >> 14);
            if (g <= 512 || g >= best_g)
                return;
            if (sp >= 0) {
                const PlayerState &p = players[sp];
                // Compares the target's slope with the view. With a level view, at distance 2048,
                // a z difference of 20480 gives 100 and is too steep.
                int64_t up = int64_t(c.z - s.z) * 10 / g;
                int64_t view = p.horizon + p.horizon_offset - 100;
                int64_t off = up - view;
                if (off <= -100 || off >= 100)
                    return;
            }
            int32_t cz = (c.tile == 2420 || c.tile == 2360) ? c.z : c.z - 8192;
            if (!eng_line_of_sight(c.x, c.y, cz, c.sector, s.x, s.y, s.z - 8192, s.sector))
                return;
            best = j;
            best_g = g;
        });
        if (best >= 0)
            break;
    }
    return best;
}

void game_shot_trail(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                     int32_t n)
{
    if (n <= 0 || eng_abs(x1 - x2) + eng_abs(y1 - y2) < 3084)
        return;
    // Dividing by n + 1 keeps both ends free: from 0 to 4000 with n of 3, the puffs stand at 1000,
    // 2000 and 3000.
    int32_t sx = (x2 - x1) / (n + 1), sy = (y2 - y1) / (n + 1), sz = (z2 - z1) / (n + 1);
    int16_t owner = players[0].sprite;
    int16_t sector = -1;
    int32_t x = x1, y = y1, z = z1;
    for (int32_t k = 0; k < n; k++) {
        x += sx;
        y += sy;
        z += sz;
        eng_find_sector(x, y, &sector);
        if (sector < 0)
            continue;
        if (sectors[sector].lotag == 2) {
            // Drawn in separate statements because C++ leaves the order of argument evaluation
            // open, and the order of the draws would then vary.
            int32_t rx = eng_rand();
            int32_t ry = eng_rand();
            int32_t ra = eng_rand();
            actor_create(sector, x, y, z, 661, -32, uint8_t(4 + (rx & 3)), uint8_t(4 + (ry & 3)),
                         int16_t(ra & 2047), 0, 0, owner, STAT_EFFECT);
        } else {
            actor_create(sector, x, y, z, 2329, -32, 14, 14, 0, 0, 0, owner, STAT_EFFECT);
        }
    }
}

// distance to the hit point, or 1 << 30 when the ray left the world
static int32_t trace_distance(int32_t x, int32_t y, const ShotTrace &t)
{
    if (t.sector < 0)
        return 1 << 30;
    return game_dist2d(t.x - x, t.y - y);
}

int32_t game_ray_distance_sprite(int16_t sprite)
{
    const SpriteRecord &s = sprites[sprite];
    int32_t z = s.tile == 1405 ? s.z - 10240 : s.z;
    ShotTrace t = shot_trace(s.x, s.y, z, s.sector, s.angle, 0, CLIP_RAY);
    return trace_distance(s.x, s.y, t);
}

int32_t game_ray_distance_sprite_hit(int16_t sprite, int16_t *hit)
{
    const SpriteRecord &s = sprites[sprite];
    bool enemy = actor_is_enemy(sprite);
    int32_t z = s.z - (enemy ? 10752 : s.tile == 1405 ? 9984 : 0);
    ShotTrace t = shot_trace(s.x, s.y, z, s.sector, s.angle, 0, CLIP_RAY);
    *hit = t.sprite;
    // An enemy facing a masked wall is told the way is open, with the same value as a miss. The
    // sprite hit has already been passed back.
    if (enemy && t.wall >= 0 && (walls[t.wall].flags & WALL_MASKED))
        return 0x40000000;
    return trace_distance(s.x, s.y, t);
}

int32_t game_ray_distance_player(int16_t player, int16_t *hit_wall)
{
    const PlayerState &p = players[player];
    // Uses the movement mask instead of the ray mask of the two sprite queries. The wall passed
    // back is -1 when none was hit.
    ShotTrace t = shot_trace(p.x, p.y, p.z, p.sector, p.angle, 0, CLIP_MOVE);
    *hit_wall = t.wall;
    return trace_distance(p.x, p.y, t);
}
