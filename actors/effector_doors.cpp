// Sector Effectors that close doors again, swing and slide them, slide wall
// pairs, run conveyor belts and step escalators.
#include "actors/effector_local.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"

namespace {

// Moves doors, sliding walls, belts and escalator steps by one tick, with each tick method working
// on one effector sprite and its sector. Progress is kept between calls in the effector's own
// fields, mostly its t[] slots. The swinging and sliding doors change an angle or offset and then
// call effector_move_and_place, while the sliding walls shift vertices, sprites and players
// themselves. Belts and steps carry other sprites directly but hand my_player's sideways motion to
// conveyor_push_x and conveyor_push_y, which several effectors can add to.
bool player_body_in(int16_t sector)
{
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        int16_t body = players[pn].sprite;
        if (body >= 0 && body < ENG_MAX_SPRITES && sprites[body].sector == sector)
            return true;
    }
    return false;
}

// small leftovers a belt swallows
bool removed_by_belt(int16_t tile)
{
    switch (tile) {
    case 550: case 672: case 673: case 674: case 952: case 1226:
    case 2296: case 2297: case 2298: case 2299: case 4389:
        return true;
    default:
        return false;
    }
}

// True for tiles that keep their place although their status list is one the belt carries.
bool stays_on_belt(int16_t sprite)
{
    int16_t tile = sprites[sprite].tile;
    return (tile >= 634 && tile <= 637) || (tile >= 4525 && tile <= 4528) ||
           (tile >= 1222 && tile <= 1225) || actor_tile_in_fixed_set(sprite);
}

} // namespace

void effector_tick_auto_closer(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    const SectorRecord &s = sectors[e.sector];
    const int32_t type = s.lotag & 0xff;
    // Type 23 is watched only with a lotag of exactly 23 plus bit 15, which is -32745 as int16_t;
    // the low byte alone could not tell it from a plain 23. Type 27 is watched at any height, the
    // rest while the ceiling is above the floor.
    const bool watched = type == 27 || (s.floor_z > s.ceiling_z && type != 23) ||
                         s.lotag == int16_t(23 + 32768);
    if (!watched) {
        a.t[0] = 0;
        return;
    }
    // A body inside freezes the count rather than clearing it, so the wait resumes where it
    // stopped.
    if (type != 27 && s.lotag != 30 && s.lotag != 31 && s.lotag != 0 && player_body_in(e.sector))
        return;
    // The sector is actuated on call hitag + 2 at the earliest: with hitag 3, four calls raise the
    // count to 4 and the fifth gets past this test.
    if (a.t[0] <= e.hitag) {
        a.t[0]++;
        return;
    }
    const bool moving_door = s.lotag == 20 || s.lotag == 21 || s.lotag == 22 || s.lotag == 26;
    // While the ceiling is still moving the full count is kept, so the attempt is repeated on the
    // next tick.
    if (moving_door && sector_find_moving_value(&sectors[e.sector].ceiling_z) >= 0)
        return;
    sector_actuate_or_activate(e.sector, i);
    a.t[0] = 0;
}

// t[2] is the door's angle and t[4] the travel of the current swing. Both change by the same k and
// must be kept in step. Obstacles are tested against the walls where they stand now, before the
// door takes its step.
void effector_tick_swinging_door(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[5] > 0) {
        a.t[5]--;
        return;
    }
    if (a.t[4] == 0)
        return;
    const int32_t k = (e.vel_y >> 3) * a.t[3];
    const SectorRecord &s = sectors[e.sector];
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
        // A living enemy close to a wall holds the door still, with no step back and no pause; the
        // next tick tests again.
        for (int16_t j = status_links.head[STAT_ACTIVE]; j >= 0; j = status_links.next[j])
            if (sprites[j].strength > 0 && actor_is_enemy(j) &&
                eng_box_touches_wall(sprites[j].x, sprites[j].y, 256, int16_t(w)))
                return;
        for (int16_t j = status_links.head[STAT_PLAYER]; j >= 0; j = status_links.next[j])
            if (sprites[j].parent_sprite >= 0 &&
                eng_box_touches_wall(sprites[j].x, sprites[j].y, 144, int16_t(w))) {
                // a player in the way: one step back, then a pause
                a.t[5] = 8;
                a.t[2] -= k;
                a.t[4] -= k;
                effector_move_and_place(i);
                return;
            }
    }
    a.t[2] += k;
    a.t[4] += k;
    effector_move_and_place(i);
    // The mask rounds down to a multiple of 256 and so removes overshoot. From 0, a swing to 517
    // lands on 512 and one to -511 on -512, but 511 would drop to 256, so the two limits are not
    // interchangeable.
    if (a.t[4] <= -511 || a.t[4] >= 512) {
        a.t[4] = 0;
        a.t[2] &= ~0xff;
        effector_move_and_place(i);
    }
}

// t[3] is the offset, running from 0 to vel_y >> 3, and t[4] the direction: 1 out, 2 back, 0 at
// rest. With vel_y 256 a full slide takes 32 steps, and the call after the last one stops the door
// and triggers the sound.
void effector_tick_sliding_door(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[4] == 0)
        return;
    e.vel_x = 16;
    if (a.t[4] == 1) {
        if (a.t[3] >= (e.vel_y >> 3)) {
            a.t[4] = 0;
            sector_trigger_sound(e.sector, i);
            return;
        }
        a.t[3]++;
    } else if (a.t[4] == 2) {
        if (a.t[3] < 1) {
            a.t[4] = 0;
            sector_trigger_sound(e.sector, i);
            return;
        }
        a.t[3]--;
    }
    effector_move_and_place(i);
}

// t[0] is the direction (1 out, other nonzero values back), t[3] the distance covered, and t[1]
// and t[2] the two wall vertices that move. The end test comes before anything but the effector
// has moved, so one step has to be undone there.
void effector_tick_sliding_walls(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[0] == 0)
        return;
    e.vel_x = a.t[0] == 1 ? 8 : -8;
    int32_t dx, dy;
    effector_speed_split(e.vel_x, e.angle, 14, &dx, &dy);
    a.t[3] += e.vel_x;
    e.x += dx;
    e.y += dy;
    if (a.t[3] <= 0 || (a.t[3] >> 6) >= (e.vel_y >> 6)) {
        // The position is taken back but t[3] is not. With vel_y 512 the walls move at counts 8 to
        // 504 and stop at 512; the way back moves at 504 to 8 and stops at 0, which makes 63 steps
        // in both directions.
        e.x -= dx;
        e.y -= dy;
        a.t[0] = 0;
        sector_trigger_sound(e.sector, i);
        return;
    }
    const int16_t sect = e.sector;
    for (int16_t j = sector_links.head[sect], next; j >= 0; j = next) {
        // Saved first, because placing the sprite can move it to another sector's list.
        next = sector_links.next[j];
        SpriteRecord &o = sprites[j];
        if (o.status == STAT_EFFECTOR || o.vel_z != 0)
            continue;
        eng_place_sprite(j, o.x + dx, o.y + dy, o.z);
        // Dormant sprites run no code of their own, so on a sloped floor their height is settled
        // here.
        if (o.sector >= 0 && o.sector < num_sectors && (sectors[o.sector].floor_flags & SURF_SLOPED) &&
            o.status == STAT_DORMANT)
            actor_fall(j);
    }
    for (int32_t w : {a.t[1], a.t[2]})
        if (w >= 0 && w < num_walls)
            eng_move_vertex(int16_t(w), walls[w].x + dx, walls[w].y + dy);
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sector != sect || !p.standing_on_floor)
            continue;
        p.x += dx;
        p.y += dy;
        // The old position is set to the new one, so the ride leaves no gap between the two.
        p.prev_x = p.x;
        p.prev_y = p.y;
        if (p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES)
            eng_place_sprite(p.sprite, p.x, p.y, p.z + 9728);
    }
    SectorRecord &s = sectors[sect];
    s.floor_pan_x = uint8_t(s.floor_pan_x - (dx >> 3));
    s.floor_pan_y = uint8_t(s.floor_pan_y - (dy >> 3));
    s.ceiling_pan_x = uint8_t(s.ceiling_pan_x - (dx >> 3));
    s.ceiling_pan_y = uint8_t(s.ceiling_pan_y - (dy >> 3));
}

void effector_tick_conveyor(int16_t i)
{
    SpriteRecord &e = sprites[i];
    if (actors[i].t[4] != 0)
        return;
    int32_t dx, dy;
    effector_speed_split(e.vel_y, e.angle, 18, &dx, &dy);
    const int16_t sect = e.sector;
    for (int16_t j = sector_links.head[sect], next; j >= 0; j = next) {
        next = sector_links.next[j];
        SpriteRecord &o = sprites[j];
        if (o.vel_z < 0)
            continue;
        switch (o.status) {
        case STAT_EFFECT:
            if (removed_by_belt(o.tile)) {
                // Shrunk to nothing rather than freed, so the slot stays in its lists during this
                // walk.
                o.size_x = o.size_y = 0;
                continue;
            }
            if (o.tile == 2567)
                continue;
            break;
        case STAT_STANDABLE:
            if (o.tile == 2566)
                continue;
            break;
        case STAT_STATIC:
        case STAT_ACTIVE:
            break;
        default:
            continue;
        }
        // Sprites 4096 or more above their floor are not carried: with floor_z 0, a z of -4096
        // stays behind and -4095 rides.
        if (stays_on_belt(j) || actors[j].floor_z - 4096 >= o.z)
            continue;
        actors[j].prev_x = o.x;
        actors[j].prev_y = o.y;
        eng_place_sprite(j, o.x + (dx >> 2), o.y + (dy >> 2), o.z);
    }
    const PlayerState &p = players[my_player];
    if (p.sector == sect && p.standing_on_floor && eng_abs(p.z - p.floor_z) < 12032) {
        // The player record is not written here. The push is 8 * dx, about 32 times the quarter
        // step a sprite gets.
        conveyor_push_x += 8 * dx;
        conveyor_push_y += 8 * dy;
    }
    SectorRecord &s = sectors[sect];
    s.floor_pan_x = uint8_t(s.floor_pan_x + (e.vel_y >> 7));
}

void effector_tick_moving_step(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    e.vel_x = 32;
    int32_t dx, dy;
    effector_speed_split(e.vel_x, e.angle, 14, &dx, &dy);
    // shade is the position in an eight-tick cycle. Seven ticks add vel_z to the floor, and the
    // eighth takes 7 * vel_z off again and puts the effector back at its start, so the floor does
    // not drift. A changed shade would break that balance.
    e.shade = int8_t(e.shade + 1);
    if (e.shade > 7) {
        e.x = a.t[3];
        e.y = a.t[4];
        s.floor_z -= 7 * e.vel_z;
        e.shade = 0;
    } else {
        s.floor_z += e.vel_z;
    }
    const int16_t sect = e.sector;
    for (int16_t j = sector_links.head[sect], next; j >= 0; j = next) {
        next = sector_links.next[j];
        SpriteRecord &o = sprites[j];
        if (o.status == STAT_EFFECTOR || o.status == STAT_PLAYER)
            continue;
        actors[j].prev_x = o.x;
        actors[j].prev_y = o.y;
        // Riders get vel_z on the wrap tick too, when the floor itself jumps back, so their climb
        // or descent is not interrupted.
        eng_place_sprite(j, o.x + dx, o.y + dy, o.z + e.vel_z);
    }
    const PlayerState &me = players[my_player];
    if (me.sprite >= 0 && me.sprite < ENG_MAX_SPRITES && sprites[me.sprite].sector == sect &&
        me.standing_on_floor) {
        conveyor_push_x += dx << 5;
        conveyor_push_y += dy << 5;
    }
    // Height is written directly for every player on the step, unlike the sideways push above,
    // which is for my_player alone.
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES && sprites[p.sprite].sector == sect &&
            p.standing_on_floor)
            p.z += e.vel_z;
    }
    effector_move_and_place(i);
}
