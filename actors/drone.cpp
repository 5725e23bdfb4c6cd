// The path drone: flies from locator to locator, dives at the nearest player
// or circles it firing, and spirals down to a crash when it dies.
#include <cstdlib>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Flies one enemy per tick as a state machine held in actors[i].t[0], with t[2] as its tick
// counter. A tick adjusts light and height, takes hits, and then spirals down (DYING), slows and
// shoots at the nearest player (the DIVE pair) or follows the locator route through travel(). The
// CIRCLE pair flies that same route while firing along a separate aim angle in temp_word. travel()
// also draws the next attack, and both attacks fall back to the route when time runs out or sight
// is lost.
enum DroneState : int32_t {
    DYING = -1, PICK = 0, TRAVEL = 1, DIVE = 2, DIVE_FIRE = 3, CIRCLE_TRAVEL = 4, CIRCLE_PICK = 5,
};

constexpr int16_t TILE_BOLT = 1625;
constexpr int32_t NEAR_TARGET = 1525;
// With a bolt on each sixteenth tick, an attack that keeps the player in sight fires at counts 16,
// 32, 48 and 64 and ends when the count reaches 79.
constexpr int32_t FIRE_TICKS = 79;

bool live_sprite(int32_t j)
{
    return j >= 0 && j < ENG_MAX_SPRITES && sprites[j].status != ENG_FREE_LIST;
}

bool sees_player(int16_t i, const PlayerState &p)
{
    const SpriteRecord &s = sprites[i];
    return eng_line_of_sight(s.x, s.y, s.z - 4096, s.sector, p.x, p.y, p.z, p.sector);
}

int32_t direction_to(const SpriteRecord &s, int32_t x, int32_t y) { return eng_angle_of(x - s.x, y - s.y); }

void fire_bolt(int16_t i)
{
    sound_play_from_sprite(127, i);
    game_shoot(i, TILE_BOLT);
}

void crash(int16_t i)
{
    for (int k = 0; k < 16; k++)
        actor_spawn_scrap(i);
    sound_play_from_sprite(17, i);
    actor_spawn(i, 2000);
    if (my_player >= 0 && my_player < MAX_PLAYERS)
        players[my_player].enemies_killed++;
    // Freed last, because the scrap, the sound and the spawn above still work from slot i.
    eng_free_sprite(i);
}

// the next locator by the hitag cursor, starting over from the first once;
// false when there is none at all
bool next_locator(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // hitag is the cursor and t[5] the number to restart from. With locators 10 to 12, a cursor of
    // 13 finds nothing, goes back to 10 and is left at 11 for the next call.
    int16_t j = sector_find_locator(s.hitag, -1);
    if (j < 0) {
        s.hitag = int16_t(actors[i].t[5]);
        j = sector_find_locator(s.hitag, -1);
        if (j < 0)
            return false;
    }
    s.hitag++;
    s.parent_sprite = j;
    return true;
}

// returns false when the drone is gone
bool travel(int16_t i, int32_t d)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t o = s.parent_sprite;
    // Without a live locator the drone is its own target: the distance is 0, so a travelling drone
    // goes on to pick the next one.
    if (!live_sprite(o))
        o = i;
    int32_t heading;
    if (game_sprite_dist2d(i, o) < NEAR_TARGET) {
        heading = s.angle;
        // Over the locator but still too high or too low, this halving and the +32 below settle
        // the speed at 64 while the height catches up.
        s.vel_x = int16_t(s.vel_x / 2);
    } else {
        heading = direction_to(s, sprites[o].x, sprites[o].y);
    }
    if (a.t[0] == TRAVEL || a.t[0] == CIRCLE_TRAVEL) {
        if (game_sprite_dist3d(i, o) < NEAR_TARGET)
            a.t[0] = a.t[0] == TRAVEL ? PICK : CIRCLE_PICK;
        else if (s.vel_x < 256)
            s.vel_x = int16_t(s.vel_x + 32);
    }
    if (a.t[0] < DIVE) {
        a.t[2]++;
        if (d < 6144 && a.t[2] > 104) {
            int32_t attack_draw = eng_rand();
            // The masked draw is 0 or 2, so the sum is DIVE (2) or CIRCLE_TRAVEL (4); this relies
            // on the enum values.
            a.t[0] = (attack_draw & 2) + 2;
            a.t[2] = 0;
            a.temp_word = s.angle;
        }
    }
    if (a.t[0] == PICK || a.t[0] == CIRCLE_PICK) {
        a.t[0] = a.t[0] == PICK ? TRAVEL : CIRCLE_TRAVEL;
        if (!next_locator(i)) {
            eng_free_sprite(i);
            return false;
        }
    }
    // The pick above may have changed the target, so it is looked up again for the height; the
    // heading is still the one worked out before the pick.
    o = live_sprite(s.parent_sprite) ? s.parent_sprite : i;
    a.t[3] = game_angle_diff(s.angle, heading);
    s.angle = int16_t((s.angle + (a.t[3] >> 3)) & 2047);
    s.z += s.z < sprites[o].z ? 1024 : -1024;
    return true;
}

} // namespace

void actor_tick_path_drone(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    actor_get_floor_ceiling(i);
    const SectorRecord &sec = sectors[s.sector];
    int32_t light = (sec.ceiling_flags & SURF_SKY) ? sec.ceiling_shade : sec.floor_shade;
    s.shade = int8_t(s.shade + (light - s.shade) / 2);
    if (s.z < sec.ceiling_z + 8192)
        s.z = sec.ceiling_z + 8192;

    if (actor_single_player()) {
        if (monster_cheat_state == 1) {
            s.cstat = CSTAT_INVISIBLE;
            return;
        }
        if (monster_cheat_state == 2)
            s.cstat = 0x101;
    }
    if (actor_take_hit(i) >= 0) {
        // The state test lets this happen once; later hits on a falling drone add just sound and
        // scrap.
        if (s.strength < 0 && a.t[0] != DYING) {
            a.t[0] = DYING;
            s.strength = 0;
        }
        sound_play_from_sprite(128, i);
        actor_spawn_scrap(i);
    }

    // Handled before the floor limit below, which would hold the wreck 12288 above the floor.
    if (a.t[0] == DYING) {
        s.z += 1024;
        if ((++a.t[2] & 3) == 0)
            actor_spawn(i, 1890);
        actor_get_floor_ceiling(i);
        s.angle = int16_t((s.angle + 96) & 2047);
        s.vel_x = 128;
        if (!actor_move_forward(i, 0x10001) || s.z > actors[i].floor_z)
            crash(i);
        return;
    }

    if (s.z > a.floor_z - 12288)
        s.z = a.floor_z - 12288;
    int32_t d = 0;
    int16_t pn = game_find_nearest_player(i, &d);
    if (pn < 0 || pn >= MAX_PLAYERS)
        return;
    const PlayerState &p = players[pn];
    int32_t to_player = direction_to(s, p.x, p.y);

    switch (a.t[0]) {
    case DIVE: case DIVE_FIRE:
        a.t[3] = 0;
        s.vel_x = int16_t(s.vel_x > 16 ? s.vel_x - 16 : 0);
        if (a.t[0] == DIVE) {
            if (std::abs(s.z - p.z) < 12288)
                a.t[0] = DIVE_FIRE;
            else
                s.z += p.z > s.z ? 1024 : -1024;
        } else if (++a.t[2] < FIRE_TICKS && sees_player(i, p)) {
            if ((a.t[2] & 15) == 0)
                fire_bolt(i);
        } else {
            a.t[0] = TRAVEL;
            a.t[2] = 0;
        }
        s.angle = int16_t((s.angle + (game_angle_diff(s.angle, to_player) >> 2)) & 2047);
        break;
    default:
        if (a.t[0] == CIRCLE_TRAVEL || a.t[0] == CIRCLE_PICK) {
            if ((++a.t[2] & 15) == 0) {
                int16_t heading = s.angle;
                // The shot is fired with the aim angle in place of the flight angle, which is put
                // back for travel().
                s.angle = a.temp_word;
                fire_bolt(i);
                s.angle = heading;
            }
            if (a.t[2] < FIRE_TICKS && sees_player(i, p)) {
                a.temp_word = int16_t((a.temp_word + game_angle_diff(a.temp_word, to_player) / 3) & 2047);
            } else {
                a.t[0] = PICK;
                a.t[2] = 0;
            }
        }
        if (!travel(i, d))
            return;
        break;
    }

    if (sound_live_instances(125) == 0)
        sound_play_from_sprite(125, i);
    actor_move_forward(i, 0x10001);
}
