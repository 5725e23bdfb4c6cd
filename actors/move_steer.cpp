// Steering of script actors: easing toward the move record, seeking and
// fleeing, the free-room ray fan, the seek point and dodging shots.
#include <cstdlib>

#include "actors/actors.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// Chooses where script actors head, without moving them. actor_steer eases the speeds of
// current_actor toward its move record, then sets its angle by flags, spreading the work over a
// 32-tick cycle counted in t[0]. It picks a free direction with actor_farthest_free_angle, which
// casts rays on few ticks. actor_find_seek_point and actor_evade_projectile stand apart from it:
// one looks for a spot with a view of the actor, the other turns away from an incoming shot.
bool live_sprite(int32_t s) { return s >= 0 && s < ENG_MAX_SPRITES && sprites[s].status != ENG_FREE_LIST; }

int32_t sum_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return std::abs(x1 - x2) + std::abs(y1 - y2);
}

} // namespace

// A missing, invalid or unreadable record gives zero speeds, so callers ease toward standing
// still. The reset also clears whatever a failed read may have left in m.
MoveRecord actor_move_record(int16_t sprite)
{
    MoveRecord m{};
    int32_t ref = actors[sprite].t[1];
    if (ref == 0 || !script_run_reference_ok(ref, SCRIPT_MOVE_WORDS) || !script_read_move(ref, &m))
        m = MoveRecord{};
    return m;
}

void actor_steer(int32_t flags)
{
    int16_t i = current_actor;
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    PlayerState &p = players[current_player];
    MoveRecord m = actor_move_record(i);
    int32_t c = a.t[0] & 31;

    // A fifth of the gap each tick: from 0 toward 100 it goes 20, 36. Division drops fractions, so
    // the speed settles up to 4 short of its goal.
    s.vel_x = int16_t(s.vel_x + (m.horizontal_speed - s.vel_x) / 5);
    // A sprite already falling at 648 or more keeps its speed instead of being slowed to the
    // record's value.
    if (s.vel_z < 648)
        s.vel_z = int16_t(s.vel_z + (16 * m.vertical_speed - s.vel_z) / 5);

    if ((flags & 0x0200) && live_sprite(p.sprite)) {
        int16_t target = p.sprite;
        int16_t holo = p.holo_sprite;
        if (live_sprite(holo)) {
            const SpriteRecord &h = sprites[holo];
            // The holo replaces the player as target only while the actor has a clear line to it.
            if (eng_line_of_sight(h.x, h.y, h.z, h.sector, s.x, s.y, s.z, s.sector))
                target = holo;
        }
        s.parent_sprite = target;
        const SpriteRecord &t = sprites[target];
        // For a player the goal is the position stored in seen_x and seen_y, not where the player
        // is now.
        int32_t g = t.tile == 1405 ? eng_angle_of(a.seen_x - s.x, a.seen_y - s.y)
                                   : eng_angle_of(t.x - s.x, t.y - s.y);
        if (s.vel_x != 0 && s.tile != 1880) {
            int32_t d = game_angle_diff(s.angle, g);
            // In the first two ticks of the cycle, an actor already within 256 of its goal swerves
            // 128 to one side, so it does not approach in a straight line.
            if (c < 2) {
                if (std::abs(d) < 256) {
                    int32_t r = eng_rand();
                    int32_t j = 128 - (r & 256);
                    s.angle = int16_t((s.angle + j) & 2047);
                    // no turning into something right ahead
                    if (game_ray_distance_sprite(i) < 844)
                        s.angle = int16_t((s.angle - j) & 2047);
                }
            } else if (c > 18 && c < 26) {
                // With a difference of 400, a quarter is 100 and the actor snaps to the goal; with
                // 800 it turns by 200 and continues next tick.
                if (std::abs(d >> 2) < 128)
                    s.angle = int16_t(g);
                else
                    s.angle = int16_t((s.angle + (d >> 2)) & 2047);
            }
        } else {
            s.angle = int16_t(g);
        }
    }

    // With two rays the choice is between straight ahead and straight back. The ray gate is open
    // at tick 0 of 64 but closed at tick 32, where the actor simply turns round.
    if (c == 0) {
        if (flags & 0x0400) {
            s.angle = int16_t(actor_farthest_free_angle(i, 2) & 2047);
            s.parent_sprite = p.sprite;
        }
        if (flags & 0x0080)
            s.angle = int16_t(actor_farthest_free_angle(i, 2) & 2047);
    }
}

int32_t actor_farthest_free_angle(int16_t sprite, int32_t steps)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES)
        return 0;
    const SpriteRecord &s = sprites[sprite];
    // the fan is cast on a few ticks of each 64 only; the gate is the running actor's count
    if (s.tile != 1405 && (actors[current_actor].t[0] & 63) > 2)
        return s.angle + 1024;
    if (steps <= 0 || s.sector < 0 || s.sector >= ENG_MAX_SECTORS)
        return s.angle & 2047;
    // Starting below zero lets the first ray set the result; on equal lengths the earlier angle is
    // kept.
    int32_t best_angle = s.angle, best = -1;
    int32_t step = 2048 / steps;
    for (int32_t k = 0, angle = s.angle; k < steps; k++, angle += step) {
        int16_t hit_sector, hit_wall, hit_sprite;
        int32_t hx, hy, hz;
        eng_trace_hit(s.x, s.y, s.z - 2048, s.sector, eng_cos(angle), eng_sin(angle), 0, &hit_sector,
                      &hit_wall, &hit_sprite, &hx, &hy, &hz, CLIP_RAY);
        int32_t length = sum_distance(hx, hy, s.x, s.y);
        if (length > best) {
            best = length;
            best_angle = angle;
        }
    }
    return best_angle & 2047;
}

// Looks for a point seen from the sprite from that the actor can also see. Returns its sector and
// fills x and y, or returns -1 and leaves them untouched.
int16_t actor_find_seek_point(int16_t actor, int16_t from, int32_t *x, int32_t *y)
{
    if ((actors[current_actor].t[0] & 63) != 0)
        return -1;
    if (!live_sprite(actor) || !live_sprite(from))
        return -1;
    const SpriteRecord &s = sprites[actor];
    const SpriteRecord &f = sprites[from];
    int32_t step = 1024;
    if (!(players_in_game < 2 && current_difficulty < 3)) {
        int32_t r = eng_rand();
        step = 2048 / ((r & 1) + 1);
    }
    int32_t actor_far = sum_distance(s.x, s.y, f.x, f.y);
    // Each round advances by step less 0 to 511, so it always moves on. A step of 1024 casts two
    // to four rays, 2048 one or two.
    for (int32_t angle = f.angle; angle < f.angle + 2048;) {
        int32_t rz = eng_rand();
        int32_t vz = 16384 - (rz & 32767);
        int16_t hit_sector, hit_wall, hit_sprite;
        int32_t hx, hy, hz;
        eng_trace_hit(f.x, f.y, f.z - 4096, f.sector, eng_cos(angle), eng_sin(angle), vz, &hit_sector,
                      &hit_wall, &hit_sprite, &hx, &hy, &hz, CLIP_RAY);
        // The point must lie nearer to from than the actor does, so going there brings the actor
        // closer.
        if (hit_sector >= 0 && sum_distance(hx, hy, f.x, f.y) < actor_far &&
            eng_line_of_sight(hx, hy, hz, hit_sector, s.x, s.y, s.z - 4096, s.sector)) {
            *x = hx;
            *y = hy;
            return hit_sector;
        }
        int32_t shorten = eng_rand();
        angle += step - (shorten & 511);
    }
    return -1;
}

int32_t actor_evade_projectile(int16_t sprite)
{
    if (!live_sprite(sprite))
        return 0;
    SpriteRecord &s = sprites[sprite];
    int64_t cs = eng_cos(s.angle), ss = eng_sin(s.angle);
    for (int16_t q = status_links.head[STAT_PROJECTILE]; q >= 0 && q < ENG_MAX_SPRITES;
         q = status_links.next[q]) {
        const SpriteRecord &shot = sprites[q];
        if (shot.parent_sprite == q || shot.sector != s.sector)
            continue;
        int64_t dx = int64_t(shot.x) - s.x, dy = int64_t(shot.y) - s.y;
        int64_t cq = eng_cos(shot.angle), sq = eng_sin(shot.angle);
        // Signs of dot products: the shot lies in the half circle the sprite faces, and it is
        // flying toward the sprite.
        bool ahead = cs * dx + ss * dy >= 0;
        bool coming = cq * dx + sq * dy < 0;
        // The cross product is the sideways distance at which the shot would pass, times 16384, so
        // the limit 4194304 stands for 256 units.
        int64_t miss = cq * dy - sq * dx;
        if (ahead && coming && (miss < 0 ? -miss : miss) < 4194304) {
            int32_t r = eng_rand();
            // Subtracts 512 or 1536, a right angle to one side or the other. Only the first
            // matching shot is dodged.
            s.angle = int16_t((s.angle - (512 + (r & 1024))) & 2047);
            return 1;
        }
    }
    return 0;
}
