// The move after each script step: turning by the move flags, easing, the
// height limits of fliers and swimmers, the push of large enemies, the
// throttle of ordinary ones and the one clipped move.
#include <cstdlib>

#include "actors/actors.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// Carries out the motion of current_actor for one script step, relative to current_player; both
// must be set beforehand, as must player_distance. Turning comes first and happens even without a
// move record. With one, speeds are eased toward it, dodging and actor_steer may change the
// heading, limit_heights corrects z, and a single call to actor_move_with_collision does the move.
// Several early returns cut this short, and they also skip the shading and floor check at the end.
constexpr int32_t FACE_PLAYER = 0x0001;
constexpr int32_t EASE_HORIZONTAL = 0x0002;
constexpr int32_t EASE_VERTICAL = 0x0004;
constexpr int32_t TURN_TO_PLAYER = 0x0010;
constexpr int32_t WOBBLE = 0x0020;
constexpr int32_t FACE_AHEAD_OF_PLAYER = 0x0040;
constexpr int32_t JUMP = 0x0100;
constexpr int32_t DODGE = 0x1000;

// a quarter of the turn, with small turns one way dropped
int32_t quarter_turn(int32_t from, int32_t to)
{
    // The shift rounds down, so differences from -28 to -1 give nothing, while 20 still turns by
    // 5. Without the cut, a tiny negative difference would keep turning the sprite by -1.
    int32_t d = game_angle_diff(from, to) >> 2;
    return d > -8 && d < 0 ? 0 : d;
}

void limit_heights(SpriteRecord &s, ActorExtraRecord &a, bool enemy)
{
    if (enemy && s.tile != 2360) {
        // Alive, this flier stays 2048 above the floor and 20480 below the ceiling. The ceiling
        // rule runs last and wins in a room too low for both. Once dead, it falls through to the
        // rule for ordinary enemies.
        if (s.tile == 1920 && s.strength > 0) {
            int32_t f = eng_floor_z_at(s.sector, s.x, s.y);
            a.floor_z = f;
            if (s.z > f - 2048) {
                s.z = f - 2048;
                s.vel_z = 0;
            }
            int32_t c = eng_ceiling_z_at(s.sector, s.x, s.y);
            a.ceiling_z = c;
            if (s.z - c < 20480) {
                s.z = c + 20480;
                s.vel_z = 0;
            }
        } else if (s.tile == 1880 && s.strength > 0) {
            // Only the surface it is heading for is checked. Meeting the floor limit keeps vel_z,
            // meeting the ceiling limit clears it.
            if (s.vel_z > 0) {
                int32_t f = eng_floor_z_at(s.sector, s.x, s.y);
                a.floor_z = f;
                if (s.z > f - 7680)
                    s.z = f - 7680;
            } else {
                int32_t c = eng_ceiling_z_at(s.sector, s.x, s.y);
                a.ceiling_z = c;
                if (s.z - c < 12800) {
                    s.z = c + 12800;
                    s.vel_z = 0;
                }
            }
        } else if (s.tile != 2420) {
            if (s.vel_z > 0 && a.floor_z < s.z)
                s.z = a.floor_z;
            if (s.vel_z < 0) {
                int32_t c = eng_ceiling_z_at(s.sector, s.x, s.y);
                // A rising enemy is held 16896 below the ceiling and loses half its speed each
                // time instead of stopping dead.
                if (s.z - c < 16896) {
                    s.z = c + 16896;
                    s.vel_z = int16_t(s.vel_z >> 1);
                }
            }
        }
    } else if (!enemy && s.tile == 1405) {
        if (s.z - a.ceiling_z < 8192)
            s.z = a.ceiling_z + 8192;
    }
}


} // namespace

void actor_move_by_flags()
{
    int16_t i = current_actor;
    if (i < 0 || i >= ENG_MAX_SPRITES || current_player < 0 || current_player >= MAX_PLAYERS)
        return;
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    PlayerState &p = players[current_player];
    if (s.status == ENG_FREE_LIST || s.sector < 0 || s.sector >= ENG_MAX_SECTORS)
        return;

    // As a bit mask, -1 would switch on every flag at once; here it means none.
    int32_t flags = s.hitag == -1 ? 0 : (s.hitag & 0xFFFF);
    // Counted before the returns below, so throttled ticks count too. The wobble, jump, throttle
    // and steering cycles run off this number.
    a.t[0]++;

    // While a camera is in use, p.x and p.y are not the body's position; the prev_ fields hold it.
    int32_t px = p.camera_sprite >= 0 ? p.prev_x : p.x;
    int32_t py = p.camera_sprite >= 0 ? p.prev_y : p.y;
    int32_t target = eng_angle_of(px - s.x, py - s.y);

    if (flags & FACE_PLAYER)
        s.angle = int16_t((s.angle + quarter_turn(s.angle, target)) & 2047);
    // The phase advances 8 of 2048 a tick, so one swing takes 256 ticks, with a turn of up to 256
    // at its peak.
    if (flags & WOBBLE)
        s.angle = int16_t((s.angle + (eng_sin((a.t[0] * 8) & 2047) >> 6)) & 2047);
    if (flags & TURN_TO_PLAYER)
        s.angle = int16_t((s.angle + 32 * eng_sign(game_angle_diff(s.angle, target))) & 2047);
    // Needs both flags and lasts only through tick 15. The upward push starts near 512 and weakens
    // as the sine leaves its peak.
    if ((flags & (JUMP | FACE_PLAYER)) == (JUMP | FACE_PLAYER) && a.t[0] < 16)
        s.vel_z = int16_t(s.vel_z - (eng_sin(a.t[0] * 16 + 512) >> 5));
    if (flags & FACE_AHEAD_OF_PLAYER) {
        int32_t ax = p.x + p.vel_x / 768, ay = p.y + p.vel_y / 768;
        int32_t ahead = eng_angle_of(ax - s.x, ay - s.y);
        s.angle = int16_t((s.angle + quarter_turn(s.angle, ahead)) & 2047);
    }

    // With nothing to carry out, the sprite is only placed again, and not even that if it has not
    // moved. A dead enemy is placed every time.
    if (a.t[1] == 0 || flags == 0) {
        if ((!actor_is_enemy(i) || s.strength > 0) && s.x == a.prev_x && s.y == a.prev_y)
            return;
        a.prev_x = s.x;
        a.prev_y = s.y;
        eng_place_sprite(i, s.x, s.y, s.z);
        return;
    }

    MoveRecord m = actor_move_record(i);
    // Half the gap each tick: from 0 toward 100 the speed goes 50, 75, 87. Vertical speeds in the
    // record are in units of 16.
    if (flags & EASE_HORIZONTAL)
        s.vel_x = int16_t(s.vel_x + ((m.horizontal_speed - s.vel_x) >> 1));
    if (flags & EASE_VERTICAL)
        s.vel_z = int16_t(s.vel_z + ((16 * m.vertical_speed - s.vel_z) >> 1));
    if (flags & DODGE)
        actor_evade_projectile(i);
    if (s.tile != 1405)
        actor_steer(flags);
    // Speeds from -5 to 5 become zero, so an idle actor can skip the clipped move altogether.
    if (s.vel_x > -6 && s.vel_x < 6)
        s.vel_x = 0;

    bool enemy = actor_is_enemy(i);
    if (s.vel_x != 0 || s.vel_z != 0) {
        limit_heights(s, a, enemy);

        // Local copies: backing off and the throttle change this step only, not the sprite's
        // stored speed or facing.
        int32_t step = s.vel_x, angle = s.angle;
        if (enemy && s.tile != 2360) {
            // The angle points at the player and the step is negative, so the enemy retreats: at
            // distance 600 it steps -424.
            if (player_distance < 960 && s.size_x > 16) {
                // a large enemy backs off and stops the player from walking into it
                step = player_distance - 1024;
                angle = eng_angle_of(p.x - s.x, p.y - s.y);
                if (player_distance < 512) {
                    p.vel_x = p.vel_y = 0;
                } else {
                    p.vel_x = int32_t((int64_t(p.vel_x) * (player_friction - 8192)) >> 16);
                    p.vel_y = int32_t((int64_t(p.vel_y) * (player_friction - 8192)) >> 16);
                }
            } else if (s.tile != 1880 && s.tile != 1550 && s.tile != 1920) {
                // ordinary enemies move every second or fourth tick, as far
                if (s.z != a.prev_z || (players_in_game < 2 && current_difficulty < 2)) {
                    // Skipped ticks are made up by the doubled step, and by the fourfold one
                    // below. An enemy that is the player's stomp_target does not move at all.
                    if ((a.t[0] & 1) || p.stomp_target == i)
                        return;
                    step *= 2;
                } else {
                    if ((a.t[0] & 3) != 0 || p.stomp_target == i)
                        return;
                    step *= 4;
                }
            }
        }
        int32_t dx = int32_t((int64_t(step) * eng_cos(angle)) >> 14);
        int32_t dy = int32_t((int64_t(step) * eng_sin(angle)) >> 14);
        a.move_result = actor_move_with_collision(i, dx, dy, s.vel_z, CLIP_MOVE);
    }

    // Checked again because the move may have changed the sector. The shade then closes half the
    // gap to its surroundings each tick.
    if (!enemy || s.sector < 0 || s.sector >= ENG_MAX_SECTORS)
        return;
    const SectorRecord &sec = sectors[s.sector];
    int32_t shade = (sec.ceiling_flags & SURF_SKY) ? sec.ceiling_shade : sec.floor_shade;
    s.shade = int8_t(s.shade + ((shade - s.shade) >> 1));
    // Has to stay last, as s no longer refers to a live sprite afterwards.
    if (sec.floor_tile == 560)
        eng_free_sprite(i);
}
