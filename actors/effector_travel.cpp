// Sector Effectors that carry a whole sector through the level: sectors that
// turn about a pivot (and the rotating door), the pivot, the flying sector,
// trains of locator-following cars with their leader, and the shuttle.
#include <cstdio>

#include "actors/effector_local.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// The point is both input and output, so a caller that also needs the old position must copy it
// first, as the rotator does when it works out the bob shift.
void turn_about(int32_t pivot_x, int32_t pivot_y, int32_t *x, int32_t *y, int32_t angle)
{
    eng_turn_point(pivot_x, pivot_y, *x, *y, angle, x, y);
}

// Masking with 2047 keeps an angle within 0 to 2047, a full turn being 2048 units. It also wraps
// negative sums: 10 plus -20 gives 2038.
int16_t add_angle(int32_t angle, int32_t turn) { return int16_t((angle + turn) & 2047); }

// A player whose sprite index is out of range counts as not dead, so callers may index sprites
// with p.sprite once this returns true.
bool body_dead(const PlayerState &p)
{
    return p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES && sprites[p.sprite].strength <= 0;
}

// shoots the tile with the effector's angle turned, for the moment, along
// the line from the player to the effector
void shoot_from_player_line(int16_t e, int16_t player, int16_t tile)
{
    SpriteRecord &s = sprites[e];
    // The angle must come back after the shot, because the flyer and the train cars steer by it
    // later in the same tick.
    int16_t saved = s.angle;
    s.angle = int16_t(eng_angle_of(s.x - players[player].x, s.y - players[player].y));
    game_shoot(e, tile);
    s.angle = saved;
}

bool is_parallaxed(const SectorRecord &s)
{
    return (s.floor_flags & SURF_SKY) || (s.ceiling_flags & SURF_SKY);
}

} // namespace

// Works out this tick's turn in one of two ways, as a door driven by its own strength word or as a
// sector driven by the pivot's t[0]. The turn is added to both e.angle and a.t[2], then given to
// the riders, and the walls come last.
void effector_tick_rotator(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    int16_t pv = e.parent_sprite;
    if (pv < 0 || pv >= ENG_MAX_SPRITES || sprites[pv].status >= ENG_FREE_LIST)
        return;
    const SpriteRecord &pivot = sprites[pv];
    int32_t q = s.aux >> 3;
    int32_t dir = 0, dz = 0;
    if (pivot.lotag == -1) {
        eng_free_sprite(i);
        return;
    }
    if (s.lotag == 30) {
        // the rotating door swings between two angles, its floor with it
        q >>= 2;
        // Starting from the present floor height means that a strength other than 1 or 3 leaves
        // the floor and the door where they are.
        int32_t floor_goal = s.floor_z;
        if (e.strength == 1) {
            // The swing counter runs from 0 to 256 in steps of 4, so a swing lasts 64 ticks. With
            // an aux of 256, q is 32 and then 8, and 64 turns of 8 make 512 units, a quarter turn.
            // The sound plays on the last step, after which dir stays 0.
            if (a.temp_word < 256) {
                a.temp_word = int16_t(a.temp_word + 4);
                if (a.temp_word >= 256)
                    sector_trigger_sound(e.sector, i);
                dir = e.radius ? 1 : -1;
            } else {
                a.temp_word = 256;
            }
            floor_goal = e.z;
        } else if (e.strength == 3) {
            if (a.temp_word > 0) {
                a.temp_word = int16_t(a.temp_word - 4);
                if (a.temp_word <= 0)
                    sector_trigger_sound(e.sector, i);
                // The sign is the reverse of the opening swing, so 64 steps back undo 64 steps
                // out.
                dir = e.radius ? -1 : 1;
            } else {
                a.temp_word = 0;
            }
            floor_goal = a.t[3];
        }
        if (s.floor_z != floor_goal) {
            int32_t gap = floor_goal - s.floor_z;
            // The floor moves at most 512 a tick and takes the exact remainder last: a gap of 1300
            // closes as 512, 512 and 276. Riders get the same dz, which keeps them level with the
            // floor.
            dz = eng_abs(gap) < 512 ? gap : (gap < 0 ? -512 : 512);
            s.floor_z += dz;
        }
        e.angle = add_angle(e.angle, dir * q);
        a.t[2] += dir * q;
    } else {
        // The pivot's t[0] steers every sector tied to it: 0 holds them still, 2 removes their
        // effectors, and other values let them turn.
        const int32_t state = actors[pv].t[0];
        if (state == 0)
            return;
        if (state == 2) {
            eng_free_sprite(i);
            return;
        }
        dir = pivot.angle > 1024 ? -1 : 1;
        // The distance has to be measured once and kept, since the effector is put on top of the
        // pivot just below and a later measurement would give 0.
        if (a.t[3] == 0)
            a.t[3] = game_sprite_dist2d(i, pv);
        e.vel_x = int16_t(a.t[3]);
        e.x = pivot.x;
        e.y = pivot.y;
        e.angle = add_angle(e.angle, dir * q);
        a.t[2] += dir * q;
    }

    // Riders are carried only when the floor has flag 0x40 and the sector is really turning this
    // tick.
    if (dir != 0 && (s.floor_flags & 0x40)) {
        const int32_t turn = dir * q;
        for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
            PlayerState &p = players[pn];
            if (p.sector != e.sector || p.standing_on_floor != 1)
                continue;
            p.angle = add_angle(p.angle, turn);
            p.z += dz;
            // Turning a copy leaves the old position in p, so the difference can be added to the
            // bob values before p is overwritten.
            int32_t x = p.x, y = p.y;
            turn_about(pivot.x, pivot.y, &x, &y, turn);
            p.bob_x += x - p.x;
            p.bob_y += y - p.y;
            p.x = x;
            p.y = y;
            if (body_dead(p)) {
                sprites[p.sprite].x = x;
                sprites[p.sprite].y = y;
            }
        }
        for (int16_t j = sector_links.head[e.sector]; j >= 0; j = sector_links.next[j]) {
            SpriteRecord &o = sprites[j];
            // Other effectors and projectiles keep their own place and angle, as do tile 2567 and
            // any tile 1405 that has a parent.
            if (o.status == STAT_EFFECTOR || o.status == STAT_PROJECTILE || o.tile == 2567 ||
                (o.tile == 1405 && o.parent_sprite >= 0))
                continue;
            o.angle = add_angle(o.angle, turn);
            o.z += dz;
            turn_about(pivot.x, pivot.y, &o.x, &o.y, turn);
        }
    }
    sector_effector_move_walls(i);
}

// A parent of -1 marks a pivot that has not run yet. Pointing it at itself makes the search below
// happen once. Clearing t[0] when a lotag 19 effector shares the hitag stops the rotators, which
// return while that word is 0.
void effector_tick_pivot(int16_t i)
{
    SpriteRecord &e = sprites[i];
    if (e.parent_sprite != -1)
        return;
    e.parent_sprite = i;
    // a group with a blast waits for it
    for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0; k = status_links.next[k])
        if (sprites[k].lotag == 19 && sprites[k].hitag == e.hitag) {
            actors[i].t[0] = 0;
            break;
        }
}

// Each tick the flyer picks a locator if it has none, steers towards it, counts hits and then
// moves. Its heading e.angle and the turn of the sector in a.t[2] are kept apart, so it can fly
// one way while facing another.
void effector_tick_flyer(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    int32_t d;
    int16_t p = game_find_nearest_player(i, &d);
    const PlayerState &pl = players[p];
    if (d < 8192)
        shoot_from_player_line(i, p, 1625);

    if (e.parent_sprite == -1) {
        int16_t best = -1;
        int32_t best_d = 0;
        // Locators are tried by number from 0 until one is missing, so a gap in the numbering
        // hides those after it. The winner is the one nearest to the player; the flyer's own
        // distance counts only if the player has no sprite.
        for (a.t[4] = 0;; a.t[4]++) {
            int16_t l = sector_find_locator(int16_t(a.t[4]), -1);
            if (l < 0)
                break;
            int32_t dl = game_sprite_dist2d(pl.sprite >= 0 ? pl.sprite : i, l);
            if (best < 0 || dl < best_d) {
                best = l;
                best_d = dl;
            }
        }
        e.parent_sprite = best;
        // without a locator 0 the flyer has nowhere to go
        if (best < 0)
            return;
        e.vel_z = int16_t(16 * eng_sign(sprites[best].z - e.z));
    }
    const int16_t loc = e.parent_sprite;
    if (loc < 0 || loc >= ENG_MAX_SPRITES)
        return;
    // Close enough counts as arrived. Dropping the locator makes the next tick choose again from
    // where the player is by then.
    if (game_sprite_dist2d(i, loc) < 1024) {
        e.parent_sprite = -1;
        return;
    }
    e.vel_x = 256;
    // An eighth of the remaining angle is taken each tick, so turns start fast and ease out: 256
    // units off gives a turn of 32.
    int32_t q = game_angle_diff(e.angle, eng_angle_of(sprites[loc].x - e.x, sprites[loc].y - e.y)) >> 3;
    e.angle = add_angle(e.angle, q);
    int32_t r = eng_rand() >> 8;
    if (r >= 223) {
        a.t[2] += q;
        s.ceiling_shade = 127;
    } else {
        // The sector swings a quarter of the way towards facing the player, while the branch above
        // lets it follow the flight heading instead.
        a.t[2] += game_angle_diff(a.t[2] + 512, eng_angle_of(pl.x - e.x, pl.y - e.y)) >> 2;
        s.ceiling_shade = 0;
    }
    // a hit only counts here: the flyer keeps its locator and its own strength
    // word, which a damaging hit would otherwise spend before the fifth one
    const int16_t keep_strength = e.strength, keep_locator = e.parent_sprite;
    const bool hit = actor_take_hit(i) >= 0;
    e.strength = keep_strength;
    e.parent_sprite = keep_locator;
    if (hit) {
        a.t[3]++;
        // The equality lets the fifth hit act once, as later hits count past it. Larger z is
        // lower, so the added 1024 sends the flyer down.
        if (a.t[3] == 5) {
            e.vel_z = int16_t(e.vel_z + 1024);
            player_show_quote(7, &players[my_player]);
        }
    }
    // The effector, its own ceiling and the ceiling of the sector in t[0] shift by the same
    // amount, which keeps their heights in step.
    e.z += e.vel_z;
    s.ceiling_z += e.vel_z;
    if (a.t[0] >= 0 && a.t[0] < num_sectors)
        sectors[a.t[0]].ceiling_z += e.vel_z;
    effector_move_and_place(i);
}

// Sets the speed for the whole train, hands it to the cars, and then moves itself through the same
// routine as a car. The sector's aux is both the cruising speed and the length of the station
// timer.
void effector_tick_train_leader(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    const int32_t k = sectors[e.sector].aux;
    if (a.t[4] > 0) {
        // a station stop: brake, stand, pull away
        a.t[4]--;
        // With k at 256 the timer brakes by 8 from 255 to 224, which is 32 ticks and 256 units of
        // speed. It stands from 223 to 128 and gains 8 a tick from 127. At 95 it clears the timer
        // and sets full speed.
        if (a.t[4] >= k - (k >> 3))
            e.vel_x = int16_t(e.vel_x - (k >> 5));
        if (a.t[4] > (k >> 1) - 1 && a.t[4] < k - (k >> 3))
            e.vel_x = 0;
        if (a.t[4] < (k >> 1))
            e.vel_x = int16_t(e.vel_x + (k >> 5));
        if (a.t[4] < (k >> 1) - (k >> 3)) {
            a.t[4] = 0;
            e.vel_x = int16_t(k);
        }
    } else {
        e.vel_x = int16_t(k);
    }
    for (int16_t c = status_links.head[STAT_EFFECTOR]; c >= 0; c = status_links.next[c]) {
        SpriteRecord &car = sprites[c];
        ActorExtraRecord &ca = actors[c];
        if (car.lotag != 14 || car.hitag != e.hitag || ca.t[0] != a.t[0])
            continue;
        car.vel_x = e.vel_x;
        int32_t dist = game_sprite_dist3d(c, i);
        // The gap seen on the first pass becomes the gap to hold. Later differences nudge the
        // leader's speed by one unit per car, with the sign reversed for a car whose strength is
        // not 0.
        if (ca.t[5] == 0)
            ca.t[5] = dist;
        int32_t lag = eng_sign(dist - ca.t[5]);
        if (car.strength != 0)
            lag = -lag;
        e.vel_x = int16_t(e.vel_x + lag);
        ca.t[4] = a.t[4];
    }
    effector_tick_train_car(i);
}

// Follows numbered locators: t[3] is the number sought and t[0] the sector passed over in the
// search. Both the leader and the lotag 14 cars come through here, and riders are moved before the
// sector itself.
void effector_tick_train_car(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (e.parent_sprite == -1) {
        e.parent_sprite = sector_find_locator(int16_t(a.t[3]), int16_t(a.t[0]));
        if (e.parent_sprite == -1) {
            char message[96];
            std::snprintf(message, sizeof(message),
                          "\nCould not find any locators for SE# 6 and 14 with a hitag of %ld.\n",
                          long(a.t[3]));
            game_leave(message);
        }
    }
    if (game_sprite_dist2d(i, e.parent_sprite) < 1024) {
        // Only the leader, lotag 6, starts a stop, and only at a locator with an odd hitag. Its
        // timer is then copied to the cars.
        if (e.lotag == 6 && (sprites[e.parent_sprite].hitag & 1))
            a.t[4] = s.aux;
        a.t[3]++;
        e.parent_sprite = sector_find_locator(int16_t(a.t[3]), int16_t(a.t[0]));
        // Running out of numbers closes the loop: with locators 0, 1 and 2, the search for 3 fails
        // and the train heads for 0 again.
        if (e.parent_sprite == -1) {
            a.t[3] = 0;
            e.parent_sprite = sector_find_locator(0, int16_t(a.t[0]));
            if (e.parent_sprite == -1)
                return;
        }
    }
    if (e.vel_x == 0)
        return;
    const SpriteRecord &loc = sprites[e.parent_sprite];
    int32_t q = game_angle_diff(e.angle, eng_angle_of(loc.x - e.x, loc.y - e.y)) >> 3;
    a.t[2] += q;
    e.angle = add_angle(e.angle, q);

    const bool open_air = is_parallaxed(s);
    if (e.vel_x == s.aux) {
        if (!open_air) {
            if (sound_live_instances(int16_t(a.seen_x)) == 0)
                sound_play_from_sprite(int16_t(a.seen_x), i);
        } else if (!monsters_off && s.floor_pal == 0 && (s.floor_flags & SURF_SKY)) {
            int32_t r = eng_rand();
            int32_t d;
            int16_t p;
            // The comma puts the search before the distance test because the search fills d. It
            // runs only when the random test has passed.
            if ((r >> 8) >= 247 && (p = game_find_nearest_player(i, &d), d < 20480))
                shoot_from_player_line(i, p, 2605);
        }
    }
    if (e.vel_x <= 64 && !open_air)
        sound_stop_newest(int16_t(a.seen_x));
    if (e.vel_x >= 192)
        effector_crush_low(i);

    int32_t dx, dy;
    effector_speed_split(e.vel_x, e.angle, 14, &dx, &dy);
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sector >= 0 && p.sector < num_sectors && sectors[p.sector].lotag == 2)
            continue;
        // This comes before the rider test, so a start spot in the moving sector travels along
        // even when its player is elsewhere.
        if (pn < MAX_START_SPOTS && start_spots.spot[pn].sector == e.sector) {
            start_spots.spot[pn].x += dx;
            start_spots.spot[pn].y += dy;
        }
        if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES || sprites[p.sprite].sector != e.sector)
            continue;
        // The turn must come before the shift: e still holds the old centre here, and the sector
        // moves only after all riders have.
        turn_about(e.x, e.y, &p.x, &p.y, q);
        p.x += dx;
        p.y += dy;
        p.bob_x += dx;
        p.bob_y += dy;
        p.angle = add_angle(p.angle, q);
        if (connection_count > 1) {
            p.prev_x = p.x;
            p.prev_y = p.y;
        }
        if (body_dead(p)) {
            sprites[p.sprite].x = p.x;
            sprites[p.sprite].y = p.y;
        }
    }
    for (int16_t j = sector_links.head[e.sector]; j >= 0; j = sector_links.next[j]) {
        SpriteRecord &o = sprites[j];
        if (o.status == STAT_PLAYER || o.tile == 1 || o.tile == 6 || sectors[o.sector].lotag == 2)
            continue;
        turn_about(e.x, e.y, &o.x, &o.y, q);
        o.x += dx;
        o.y += dy;
        o.angle = add_angle(o.angle, q);
        if (connection_count > 1) {
            actors[j].prev_x = o.x;
            actors[j].prev_y = o.y;
        }
    }
    const int16_t track = sprites[e.parent_sprite].sector;
    effector_move_and_place(i);
    // In a low sector the crush is repeated after the move, so that things at the new position are
    // caught as well as those at the old.
    if (s.floor_z - s.ceiling_z < EFFECTOR_LOW_SECTOR) {
        if (e.vel_x >= 192)
            effector_crush_low(i);
        effector_crush_enemies(i, track, 72, false);
    }
}

// Runs between locators 0 and 1. In t[4], 1 means under way and 2 means braking; 0 is the rest
// state it returns to on arrival.
void effector_tick_shuttle(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (e.parent_sprite == -1) {
        a.t[3] = 1 - a.t[3];
        e.parent_sprite = sector_find_locator(int16_t(a.t[3]), int16_t(a.t[0]));
    } else {
        const SpriteRecord &loc = sprites[e.parent_sprite];
        if (a.t[4] == 1) {
            // Braking starts at 1920, the sum of 240, 224 and so on down to 16, the speeds passed
            // through when slowing from 256 by 16 a tick.
            if (game_sprite_dist2d(i, e.parent_sprite) < 1920) {
                a.t[4] = 2;
            } else {
                // Departure triggers the tag of the end being left and arrival that of the end
                // reached. With a hitag of 40 and locator 1 ahead, 40 fires on leaving and 41 on
                // stopping.
                if (e.vel_x == 0)
                    sector_activate_by_tag(int16_t(e.hitag + (a.t[3] == 0 ? 1 : 0)), -1);
                if (e.vel_x < 256)
                    e.vel_x = int16_t(e.vel_x + 16);
            }
        } else if (a.t[4] == 2) {
            if (game_dist2d(loc.x - e.x, loc.y - e.y) <= 128)
                e.vel_x = 0;
            if (e.vel_x > 0) {
                e.vel_x = int16_t(e.vel_x - 16);
            } else {
                e.vel_x = 0;
                sector_activate_by_tag(int16_t(e.hitag + a.t[3]), -1);
                e.parent_sprite = -1;
                // A half turn faces the shuttle back the way it came, while dropping the locator
                // makes the next tick flip t[3] to the other end.
                e.angle = add_angle(e.angle, 1024);
                a.t[4] = 0;
                sector_toggle_force_fields(i, e.hitag);
                // A stopped shuttle returns before the loops below, so the previous positions of
                // its cargo are brought up to date here.
                for (int16_t j = sector_links.head[e.sector]; j >= 0; j = sector_links.next[j])
                    if (sprites[j].tile != 1 && sprites[j].tile != 6) {
                        actors[j].prev_x = sprites[j].x;
                        actors[j].prev_y = sprites[j].y;
                    }
            }
        }
    }
    if (e.vel_x == 0)
        return;

    int32_t dx, dy;
    effector_speed_split(e.vel_x, e.angle, 14, &dx, &dy);
    const bool low = s.floor_z - s.ceiling_z < EFFECTOR_LOW_SECTOR;
    if (low)
        effector_crush_low(i);
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES || sprites[p.sprite].sector != e.sector)
            continue;
        p.x += dx;
        p.y += dy;
        if (connection_count > 1) {
            p.prev_x = p.x;
            p.prev_y = p.y;
        }
        p.bob_x += dx;
        p.bob_y += dy;
        if (pn < MAX_START_SPOTS && start_spots.spot[pn].sector == e.sector) {
            start_spots.spot[pn].x += dx;
            start_spots.spot[pn].y += dy;
        }
    }
    for (int16_t j = sector_links.head[e.sector]; j >= 0; j = sector_links.next[j]) {
        SpriteRecord &o = sprites[j];
        if (o.tile == 1 || o.tile == 6)
            continue;
        // Alone, the previous position is the one before the shift, so the step shows between the
        // two. With more players it is set after the shift, leaving no difference.
        if (connection_count < 2) {
            actors[j].prev_x = o.x;
            actors[j].prev_y = o.y;
        }
        o.x += dx;
        o.y += dy;
        if (connection_count > 1) {
            actors[j].prev_x = o.x;
            actors[j].prev_y = o.y;
        }
    }
    effector_move_and_place(i);
    if (low) {
        effector_crush_low(i);
        if (e.parent_sprite >= 0)
            effector_crush_enemies(i, sprites[e.parent_sprite].sector, 24, true);
    }
}
