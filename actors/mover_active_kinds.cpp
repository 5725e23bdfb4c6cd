// The small kinds of the active list that animate themselves. Those that
// return true go on to run their script this tick.
#include <cstdlib>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Moves the active sprites that have behaviour of their own: targets, respawn markers, a rocket, a
// scurrying creature, balls, a bursting shell, a column and a camera. Each function gets one
// sprite per tick from actor_tick_active and keeps its progress in the sprite's own t counters,
// whose meaning differs from kind to kind. Those returning bool give false after freeing the
// sprite, which keeps the script from running on it. Targets and balls also search the status
// lists for others of their kind, so what one does can depend on the state of the rest.
constexpr int16_t TARGET_UP = 0x191;
constexpr int16_t TARGET_DOWN = 0xA0;

// The cstat bit is the only record of a target being down, so TARGET_DOWN must carry it and
// TARGET_UP must not.
bool target_is_down(const SpriteRecord &s) { return s.cstat & CSTAT_FLOOR_ALIGNED; }

// Shootable targets of one lotag and tile open their tag once every target
// with a hitag is down and every one without is up.
bool target_combination_holds(int16_t lotag, int16_t tile)
{
    for (int16_t j = status_links.head[STAT_ACTIVE]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j]) {
        const SpriteRecord &t = sprites[j];
        if (t.lotag != lotag || t.tile != tile)
            continue;
        // A target without a hitag spoils the set while it is down, so hitting a wrong one blocks
        // the tag until it rises again.
        if (t.hitag != 0 ? !target_is_down(t) : target_is_down(t))
            return false;
    }
    return true;
}

bool facing(const PlayerState &p, const SpriteRecord &s)
{
    // Angles run 0 to 2047 for a full turn, so 64 either way is a cone of about 11 degrees to each
    // side.
    int32_t d = game_angle_diff(p.angle, eng_angle_of(s.x - p.x, s.y - p.y));
    return d > -64 && d < 64;
}

bool ball_stopper_near(int16_t ball)
{
    for (int16_t j = status_links.head[STAT_STATIC]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j])
        if (sprites[j].tile == 903 && game_sprite_dist2d(ball, j) < 52)
            return true;
    return false;
}

// the player kicks the nearest ball in the cone ahead only
bool closer_ball_in_cone(int16_t ball, const PlayerState &p, int32_t distance)
{
    for (int16_t j = status_links.head[STAT_ACTIVE]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j]) {
        if (j == ball || (sprites[j].tile != 901 && sprites[j].tile != 902) || !facing(p, sprites[j]))
            continue;
        int32_t dj = 0;
        game_find_nearest_player(j, &dj);
        // Strictly nearer, so a ball at the same distance does not stop the kick.
        if (dj < distance)
            return true;
    }
    return false;
}

} // namespace

void actor_tick_shootable_target(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (target_is_down(s)) {
        // A downed target rises on its 61st tick down. The targets of a combination that must be
        // down therefore have to be hit within that time of each other.
        if (++a.t[0] > 60) {
            a.t[0] = 0;
            s.cstat = TARGET_UP;
            s.strength = 1;
        }
        return;
    }
    if (actor_take_hit(i) < 0)
        return;
    // Set before the combination is tested, because the search meets this sprite too and must see
    // it as down.
    s.cstat = TARGET_DOWN;
    if (target_combination_holds(s.lotag, s.tile)) {
        int16_t lotag = s.lotag;
        sector_activate_by_tag(lotag, -1);
        sector_toggle_force_fields(i, lotag);
        sector_arm_master_switches(lotag);
    }
}

bool actor_tick_respawn_countdown(int16_t i)
{
    SpriteRecord &s = sprites[i];
    int32_t t = ++actors[i].t[0];
    int32_t l = item_respawn_time;
    if (t > l) {
        eng_free_sprite(i);
        return false;
    }
    // With a respawn time of 800 the tile becomes 3200 at tick 400 and 3210 at tick 601, and the
    // sprite is freed at tick 801. Tick 600 matches neither test and keeps 3200.
    if (t >= l / 2 && t < l / 2 + l / 4)
        s.tile = 3200;
    else if (t > l / 2 + l / 4)
        s.tile = 3210;
    actor_fall(i);
    return true;
}

bool actor_tick_launched_rocket(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    s.z += s.vel_z;
    a.t[0]++;
    if (a.t[0] == 4)
        sound_play_from_sprite(232, i);
    // The flight ends on tick 209. The scrap is thrown before the sprite is freed, since
    // actor_spawn_scrap reads its position and sector.
    if (a.t[0] > 208) {
        sound_play(9);
        for (int k = 0; k < 32; k++)
            actor_spawn_scrap(i);
        earthquake_ticks = 16;
        eng_free_sprite(i);
        return false;
    }
    if ((a.t[0] & 3) == 0)
        actor_spawn(i, 1890);
    actor_move_forward(i, CLIP_MOVE);
    return true;
}

bool actor_tick_scurrier(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    actor_fall(i);
    if (!actor_move_forward(i, CLIP_MOVE)) {
        // The count is not reset by a good move: the first blocked step picks a random new
        // heading, and the second, however much later, frees the sprite.
        if (++a.t[0] > 1) {
            eng_free_sprite(i);
            return false;
        }
        int32_t r = eng_rand();
        s.angle = int16_t(r & 2047);
    } else {
        int32_t r_sound = eng_rand();
        if ((r_sound & 255) < 3)
            sound_play_from_sprite(247, i);
        int32_t r_turn = eng_rand();
        // Turns by -15 to 16 while t[0] is 0. After one blocked step the sine term adds about 5
        // and shifts that range. The wobble below then takes off another 3 to 6.
        s.angle = int16_t((s.angle + (r_turn & 31) + (eng_sin((a.t[0] * 256) & 2047) >> 11) - 15) & 2047);
    }
    if (s.vel_x < 128)
        s.vel_x = int16_t(s.vel_x + 2);
    int32_t r_wobble = eng_rand();
    s.angle = int16_t((s.angle + (r_wobble & 3) - 6) & 2047);
    return true;
}

bool actor_tick_rolling_ball(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.vel_x == 0) {
        int32_t d = 0;
        int16_t pn = game_find_nearest_player(i, &d);
        PlayerState &p = players[pn];
        // The kick needs the latch at 1 and moves it to 2, so a single press cannot kick a second
        // ball.
        if (d < 1596 && facing(p, s) && (tick_inputs[pn].bits & INPUT_OPEN) && p.open_latch == 1 &&
            !closer_ball_in_cone(i, p, d)) {
            s.vel_x = s.pal == 12 ? 164 : 140;
            s.angle = int16_t(p.angle & 2047);
            p.open_latch = 2;
        }
        // Runs after the kick, so a player this close in the same sector pushes the ball straight
        // away from himself at 48 in either case.
        if (d < 512 && s.sector == p.sector) {
            s.angle = int16_t(eng_angle_of(s.x - p.x, s.y - p.y));
            s.vel_x = 48;
        }
        return true;
    }
    if (ball_stopper_near(i)) {
        eng_free_sprite(i);
        return false;
    }
    int32_t vx = int32_t(((int64_t(s.vel_x) * eng_cos(s.angle)) >> 14) << 13);
    int32_t vy = int32_t(((int64_t(s.vel_x) * eng_sin(s.angle)) >> 14) << 13);
    // The move writes the new sector into this copy. s.sector must go on naming the old one until
    // the relink, or the comparison below would find no change.
    int16_t sector = s.sector;
    int32_t r = eng_move_with_collision(&s.x, &s.y, s.z, &sector, vx, vy, 24, 1024, 1024, CLIP_RAY);
    // the ball stays in the lists of the sector it rolled into
    if (sector >= 0 && sector < ENG_MAX_SECTORS && sector != s.sector)
        eng_relink_sprite_sector(i, sector);
    if ((r & HIT_KIND_MASK) == HIT_WALL) {
        const WallRecord &w = walls[r & (HIT_SECTOR - 1)];
        const WallRecord &w2 = walls[w.next_point];
        int32_t along = eng_angle_of(w2.x - w.x, w2.y - w.y);
        // Mirrors the heading about the wall's direction: a ball heading 300 that meets a wall
        // running at 512 leaves at 2 * 512 - 300 = 724.
        s.angle = int16_t((2 * along - s.angle) & 2047);
    } else if ((r & HIT_KIND_MASK) == HIT_SPRITE) {
        hitfx_sprite(i, int16_t(r & (HIT_SECTOR - 1)));
    }
    // Each rolling tick costs 1 of speed, so a kick of 140 is spent after 140 ticks and the ball
    // can be kicked again.
    if (--s.vel_x < 0)
        s.vel_x = 0;
    // Bits 4 and 8 of the falling speed go straight into cstat, so the picture changes every 4
    // ticks: speed 140 sets both bits, 139 just the 8, 135 just the 4.
    if (s.tile == 901)
        s.cstat = int16_t(CSTAT_BLOCK | CSTAT_HITSCAN | (s.vel_x & 4) | (s.vel_x & 8));
    return true;
}

bool actor_tick_burst_shell(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // vel_y serves as the mark that the children exist, so they are made once. Eight values of up
    // by sixteen of around give 128 of them.
    if (s.vel_y == 0) {
        s.vel_y = 1;
        for (int32_t up = 512; up <= 1408; up += 128)
            for (int32_t around = 0; around < 2048; around += 128) {
                int16_t k = actor_spawn(i, 2590);
                SpriteRecord &c = sprites[k];
                c.cstat = 0x181;
                c.radius = 64;
                c.angle = int16_t(around);
                // At up 512 the child gets a vel_z of about 512 and no forward speed; at 1024 it
                // gets no vel_z and about -32 forward. parent_sprite is what finds the children
                // again later.
                c.vel_z = int16_t(eng_sin(up) >> 5);
                c.vel_x = int16_t(eng_cos(up) >> 9);
                c.parent_sprite = i;
            }
    }
    if (a.t[3] < 1) {
        if (a.t[2] > 10) {
            // Once t[2] has passed 10, each child gets a random fuse of 1 to 64 in its t[1].
            // Setting t[3] to 64 then starts the shell's own fall, which ends in its removal 64
            // ticks later.
            for (int16_t j = status_links.head[STAT_EFFECT]; j >= 0 && j < ENG_MAX_SPRITES;
                 j = status_links.next[j])
                if (sprites[j].tile == 2590 && sprites[j].parent_sprite == i) {
                    int32_t fuse = eng_rand();
                    actors[j].t[1] = (fuse & 63) + 1;
                }
            a.t[3] = 64;
        }
    } else {
        if (s.vel_z < 6144)
            s.vel_z = int16_t(s.vel_z + 192);
        s.z += s.vel_z;
        if (s.z > sectors[s.sector].floor_z)
            s.z = sectors[s.sector].floor_z;
        if (--a.t[3] == 0) {
            eng_free_sprite(i);
            return false;
        }
    }
    return true;
}

void actor_tick_height_column(int16_t i)
{
    SpriteRecord &s = sprites[i];
    actor_get_floor_ceiling(i);
    int32_t size = (actors[i].floor_z - actors[i].ceiling_z) >> 9;
    size = size < 0 ? 0 : size > 255 ? 255 : size;
    // The taller the gap, the thinner the column: a gap of 8192 gives size 16 and width 17, and
    // from size 34 on the width stays at 8.
    int32_t width = 25 - (size >> 1);
    s.size_y = uint8_t(size);
    s.size_x = uint8_t(width < 8 ? 8 : width > 48 ? 48 : width);
    s.z = actors[i].floor_z;
}

void actor_tick_sweeping_camera(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // A broken camera stays in the list, invisible, and t[0] keeps it from turning or being hit
    // again.
    if (a.t[0] != 0)
        return;
    a.t[1] += 8;
    if (cameras_breakable && actor_take_hit(i) >= 0) {
        a.t[0] = 1;
        s.cstat = CSTAT_INVISIBLE;
        for (int k = 0; k < 5; k++)
            actor_spawn_scrap(i);
        return;
    }
    int32_t h = s.hitag;
    if (h <= 0)
        return;
    if (a.t[1] < h) {
        s.angle = int16_t((s.angle + 8) & 2047);
    } else if (a.t[1] < 3 * h) {
        s.angle = int16_t((s.angle - 8) & 2047);
    } else if (a.t[1] < 4 * h) {
        s.angle = int16_t((s.angle + 8) & 2047);
    } else {
        a.t[1] = 8;
        // The count restarts at 8, so the turn that belongs to 8 is made here as well. With a
        // hitag of 64 a full round is 6 steps forward, 16 back, 8 forward and this double one,
        // which brings the camera back to the same angle.
        s.angle = int16_t((s.angle + 16) & 2047);
    }
}
