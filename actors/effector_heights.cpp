// Sector Effectors that move their sector's floor or ceiling every tick by
// themselves: the opening ceiling or floor, pistons, the transport elevator,
// the step-wise movers worked by activators, the delayed drop, the teeth, the
// waving floor and the falling ceiling with rocks.
#include "actors/effector_local.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// field one step of at most `step` toward the goal
void move_toward(int32_t *field, int32_t goal, int32_t step)
{
    // A gap smaller than the step is closed at once, so the field cannot swing around its goal:
    // from 100 toward 130 with step 33 it lands on 130.
    if (eng_abs(goal - *field) >= step)
        *field += goal > *field ? step : -step;
    else
        *field = goal;
}

// what stands on a floor that moved by q goes with it
void carry(int16_t sector, int32_t q)
{
    // The floor must have moved before this call, because the riders' floor_z is copied from the
    // sector while their own heights change by q.
    for (int16_t j = sector_links.head[sector]; j >= 0; j = sector_links.next[j]) {
        SpriteRecord &o = sprites[j];
        int16_t pn = effector_body_player(j);
        if (pn >= 0 && players[pn].standing_on_floor == 1)
            players[pn].z += q;
        // Sprites with vertical speed are in the air and are not taken along.
        if (o.vel_z == 0 && o.status != STAT_EFFECTOR && o.status != STAT_PROJECTILE) {
            o.z += q;
            actors[j].prev_z = o.z;
            actors[j].floor_z = sectors[sector].floor_z;
        }
    }
}

bool sector_has_reactor_piece(int16_t sector)
{
    for (int16_t j = sector_links.head[sector]; j >= 0; j = sector_links.next[j])
        if (sprites[j].tile == 1088 || sprites[j].tile == 578)
            return true;
    return false;
}

// the type-17 effector of e's group on the floor numbered `floor`, -1 none
int16_t elevator_partner(int16_t e, int32_t floor)
{
    // The floor number is the hitag of the partner's sector, while the hitag of the effector
    // itself names the group. The first match wins.
    for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0; k = status_links.next[k])
        if (k != e && sprites[k].lotag == 17 && sprites[k].hitag == sprites[e].hitag &&
            sectors[sprites[k].sector].hitag == floor)
            return k;
    return -1;
}

// Shifts riders by the offset between the two effectors and keeps their height above the floor.
// This works when both shafts have the same layout around their effectors. Old positions are
// overwritten with the new ones, so the jump does not look like a long movement.
void hand_riders_over(int16_t e, int16_t partner)
{
    const SpriteRecord &s = sprites[e];
    const SpriteRecord &ps = sprites[partner];
    const int16_t from = s.sector, to = ps.sector;
    const int32_t dx = ps.x - s.x, dy = ps.y - s.y;
    const int32_t from_floor = sectors[from].floor_z;
    const SectorRecord &dest = sectors[to];
    for (int16_t j = sector_links.head[from], next; j >= 0; j = next) {
        // Saved first, because the relinking below takes the sprite out of this list.
        next = sector_links.next[j];
        SpriteRecord &o = sprites[j];
        ActorExtraRecord &a = actors[j];
        if (o.status == STAT_EFFECTOR)
            continue;
        int16_t pn = effector_body_player(j);
        if (pn >= 0) {
            PlayerState &p = players[pn];
            p.x += dx;
            p.y += dy;
            // From a floor at 1000 to one at 5000, a player at 900 arrives at 4900, still 100
            // above the floor.
            p.z = dest.floor_z - (from_floor - p.z);
            a.floor_z = dest.floor_z;
            a.ceiling_z = dest.ceiling_z;
            p.prev_x = p.bob_x = p.x;
            p.prev_y = p.bob_y = p.y;
            p.prev_z = p.z;
            p.floor_z = a.floor_z;
            p.ceiling_z = a.ceiling_z;
            p.step_phase = 0;
            eng_relink_sprite_sector(j, to);
            p.sector = to;
            continue;
        }
        int32_t x = o.x + dx, y = o.y + dy;
        int32_t z = dest.floor_z - (from_floor - o.z);
        a.prev_x = x;
        a.prev_y = y;
        a.prev_z = z;
        eng_relink_sprite_sector(j, to);
        eng_place_sprite(j, x, y, z);
        a.floor_z = dest.floor_z;
        a.ceiling_z = dest.ceiling_z;
    }
}

} // namespace

// t[0] and t[1] are the goals for ceiling and floor, and t[2] is both the start flag and the age.
// With angle 512 just one surface moves, the ceiling if parent_sprite is nonzero; with other
// angles both move.
void effector_tick_opening(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[2] == 0)
        return;
    // The low bit keeps the step from being 0 when vel_y is 0; vel_y 4 gives 129.
    const int32_t step = (int32_t(e.vel_y) << 5) | 1;
    if (e.angle == 512) {
        if (e.parent_sprite)
            move_toward(&s.ceiling_z, a.t[0], step);
        else
            move_toward(&s.floor_z, a.t[1], step);
    } else {
        move_toward(&s.floor_z, a.t[1], step);
        move_toward(&s.ceiling_z, a.t[0], step);
    }
    if (a.t[3] == 1) {
        // Set to 2 so that the flag is toggled once; a second toggle would undo the change of sky.
        a.t[3] = 2;
        s.ceiling_flags ^= SURF_SKY;
        if (e.angle == 512) {
            for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++)
                walls[w].shade = e.shade;
            s.floor_shade = e.shade;
            int16_t sky = players[0].first_sky_sector;
            if (sky >= 0 && sky < num_sectors) {
                s.ceiling_tile = sectors[sky].ceiling_tile;
                s.ceiling_shade = sectors[sky].ceiling_shade;
            }
        }
    }
    a.t[2]++;
    // The effector goes away by age, not on arrival. Started at 1, it lasts 256 ticks, so with a
    // step of 129 a surface can travel at most 33024 before it is left where it stands.
    if (a.t[2] > 256) {
        eng_free_sprite(i);
        return;
    }
    if (a.t[2] == 4 && e.angle != 512)
        for (int k = 0; k < 7; k++)
            actor_spawn_scrap(i);
}

// shade is the direction here: 1 lowers the ceiling by 1024 a tick, anything else raises it by
// 512, so it falls twice as fast as it rises. It turns up once the ceiling has passed the floor
// and down once it is above t[3].
void effector_tick_reactor_piston(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    a.t[2] += 32;
    if (s.floor_z < s.ceiling_z) {
        e.shade = 0;
    } else if (s.ceiling_z < a.t[3]) {
        // at the top: with the core gone the piston stops for good
        if (!sector_has_reactor_piece(e.sector)) {
            eng_free_sprite(i);
            return;
        }
        e.shade = 1;
    }
    s.ceiling_z += e.shade == 1 ? 1024 : -512;
    effector_move_and_place(i);
}

// t[0] is the direction, -1 up, 1 down and 0 at rest, since z grows downward. Floor and ceiling
// move together, and riders get fresh floor and ceiling heights even at rest. On the way, the
// riders are handed once to the matching elevator on the next floor.
void effector_tick_elevator(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    const int32_t q = a.t[0] * (int32_t(e.vel_y) << 2);
    s.ceiling_z += q;
    s.floor_z += q;
    for (int16_t j = sector_links.head[e.sector]; j >= 0; j = sector_links.next[j]) {
        SpriteRecord &o = sprites[j];
        int16_t pn = effector_body_player(j);
        if (pn >= 0) {
            PlayerState &p = players[pn];
            int32_t old_z = p.z;
            p.z += q;
            p.floor_z += q;
            p.ceiling_z += q;
            // With a single connection prev_z keeps the height before the step; with more it is
            // set to the new height.
            p.prev_z = connection_count < 2 ? old_z : p.z;
        }
        if (o.status != STAT_EFFECTOR) {
            actors[j].prev_z = o.z;
            o.z += q;
        }
        actors[j].floor_z = s.floor_z;
        actors[j].ceiling_z = s.ceiling_z;
    }
    if (a.t[0] == 0)
        return;
    // A step is 4 * vel_y but the stop window is vel_y on either side, so the distance to t[2] has
    // to come close to a whole number of steps. With vel_y 256 the floor moves by 1024 and must
    // land within 256 of the target.
    if (eng_abs(s.floor_z - a.t[2]) <= e.vel_y) {
        sector_start_transport_elevator(i, 0);
        return;
    }
    // The hand-over waits until the floor has risen to t[3] or the ceiling has sunk to t[4].
    if ((a.t[0] == -1 && s.floor_z > a.t[3]) || (a.t[0] == 1 && s.ceiling_z < a.t[4]))
        return;
    if (a.t[1] == 0)
        return;
    // Cleared before the search, so the riders change shafts at most once for each time t[1] is
    // set. Going up from hitag 2, t[0] is -1 and the floor sought is 3; without a partner the
    // riders stay.
    a.t[1] = 0;
    int16_t partner = elevator_partner(i, s.hitag - a.t[0]);
    if (partner >= 0)
        hand_riders_over(i, partner);
}

// Each activation runs for hitag ticks and moves the surface by aux per tick: hitag 8 and aux 256
// make 2048. A nonzero pal heads for t[1], raising the ceiling or lowering the floor, and pal 0
// heads back to e.z. Reaching the limit frees the effector, so later activations do nothing.
void effector_tick_stepper(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[0] == 0)
        return;
    const int32_t aux = s.aux;
    if (e.pal != 0) {
        if (e.angle == 512) {
            s.ceiling_z -= aux;
            if (s.ceiling_z <= a.t[1]) {
                s.ceiling_z = a.t[1];
                eng_free_sprite(i);
                return;
            }
        } else {
            s.floor_z += aux;
            carry(e.sector, aux);
            if (s.floor_z >= a.t[1]) {
                s.floor_z = a.t[1];
                eng_free_sprite(i);
                return;
            }
        }
    } else {
        if (e.angle == 512) {
            s.ceiling_z += aux;
            if (s.ceiling_z >= e.z) {
                s.ceiling_z = e.z;
                eng_free_sprite(i);
                return;
            }
        } else {
            s.floor_z -= aux;
            carry(e.sector, -aux);
            if (s.floor_z <= e.z) {
                s.floor_z = e.z;
                eng_free_sprite(i);
                return;
            }
        }
    }
    a.t[2]++;
    // The run is over but the effector stays, waiting with a fresh count for t[0] to be set again.
    if (a.t[2] >= e.hitag) {
        a.t[2] = 0;
        a.t[0] = 0;
    }
}

// Moves one surface to e.z after a wait of aux ticks, the ceiling with angle 1536 and the floor
// otherwise. t[0] goes from 1 to 2 once speed and direction are fixed, which happens before the
// wait begins.
void effector_tick_delayed_move(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[0] == 0)
        return;
    int32_t &field = e.angle == 1536 ? s.ceiling_z : s.floor_z;
    if (a.t[0] == 1) {
        e.vel_z = int16_t(eng_sign(e.z - field) * (int32_t(e.vel_y) << 4));
        a.t[0] = 2;
    }
    if (s.aux > 0) {
        s.aux--;
        return;
    }
    field += e.vel_z;
    // The window reaches 1023 to either side, so a step has to stay below 2048 to be sure of
    // hitting it. That allows a vel_y up to 127, which gives 2032.
    if (eng_abs(field - e.z) < 1024) {
        field = e.z;
        eng_free_sprite(i);
    }
}

// Follows another sector: while the ceiling of sector t[0] is being moved, this ceiling moves by 9
// * aux, with the sign of aux giving the direction. When that motion ends, or t[0] is no valid
// sector, t[1] is cleared and the effector rests until it is set again.
void effector_tick_teeth(int16_t i)
{
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[sprites[i].sector];
    if (a.t[1] == 0)
        return;
    if (a.t[0] >= 0 && a.t[0] < num_sectors &&
        sector_find_moving_value(&sectors[a.t[0]].ceiling_z) >= 0)
        s.ceiling_z += 9 * s.aux;
    else
        a.t[1] = 0;
}

// Runs the ceiling between the floor and t[3] for as long as t[4] is set. shade is the direction,
// 1 for down, and is chosen before the step, so a limit reached in this tick turns the piston in
// the next.
void effector_tick_piston(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[4] == 0)
        return;
    if (s.floor_z <= s.ceiling_z)
        e.shade = 0;
    else if (s.ceiling_z <= a.t[3])
        e.shade = 1;
    const int32_t step = 16 * e.vel_y;
    if (e.shade == 1) {
        s.ceiling_z += step;
        // Held at the floor, the ceiling meets the turning test above exactly and is not seen
        // below it.
        if (s.ceiling_z > s.floor_z)
            s.ceiling_z = s.floor_z;
    } else {
        s.ceiling_z -= step;
        if (s.ceiling_z < a.t[3])
            s.ceiling_z = a.t[3];
    }
}

void effector_tick_wave(int16_t i)
{
    SpriteRecord &e = sprites[i];
    e.hitag = int16_t(e.hitag + 64);
    // The product is formed in 64 bits so that it cannot overflow before the shift.
    sectors[e.sector].floor_z = e.z + int32_t((int64_t(e.vel_y) * eng_sin(e.hitag)) >> 12);
}

// Each start makes one trip, and t[2] remembers which way the next one goes. With angle 1536 the
// first trip ends at e.z and the return at t[1]; with other angles it is the reverse.
void effector_tick_floor_between(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[0] != 1)
        return;
    if (a.t[3] > 0) {
        a.t[3]--;
        return;
    }
    const int32_t v = e.vel_y;
    const bool back = a.t[2] == 1;
    const int32_t end = back ? (e.angle == 1536 ? a.t[1] : e.z)
                             : ((e.angle & 2047) == 1536 ? e.z : a.t[1]);
    if (eng_abs(s.floor_z - end) <= v) {
        // coming back lands on the end; going out stops where it is
        if (back)
            s.floor_z = end;
        a.t[0] = 0;
        a.t[2] = back ? 0 : 1;
        // Loaded on arrival but counted down after the next start, so it delays the following trip
        // by hitag ticks.
        a.t[3] = e.hitag;
        sector_trigger_sound(e.sector, i);
        return;
    }
    const int32_t q = end > s.floor_z ? v : -v;
    s.floor_z += q;
    carry(e.sector, q);
}

// Like the floor version, but without a wait and without riders to carry, since nothing stands on
// a ceiling.
void effector_tick_ceiling_between(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[0] != 1)
        return;
    const int32_t v = e.vel_y;
    const bool back = a.t[2] == 1;
    const bool toward_z = back ? e.angle != 1536 : (e.angle & 2047) == 1536;
    const int32_t end = toward_z ? e.z : a.t[1];
    // With vel_y 64 the trip ends within 128 of the goal. The ceiling is then set exactly, except
    // on an outward trip to t[1], which stops where it is.
    if (eng_abs(s.ceiling_z - end) <= 2 * v) {
        if (back || toward_z)
            s.ceiling_z = end;
        a.t[0] = 0;
        a.t[2] = back ? 0 : 1;
        sector_trigger_sound(e.sector, i);
        return;
    }
    s.ceiling_z += end > s.ceiling_z ? v : -v;
}

// Sinks the ceiling at vel_y a tick to more than 8192 below e.z, then lifts it four times as fast
// to t[4] and starts again. With vel_y 64 it sinks by 64 and rises by 256. Rocks fall in either
// phase while the ceiling is below e.z.
void effector_tick_falling_ceiling(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (s.ceiling_z > e.z) {
        for (int k = 0; k < 8; k++) {
            int32_t r_angle = eng_rand();
            // The turn of 0 to 511 is added to the effector's own angle, so the direction keeps
            // wandering from rock to rock and tick to tick.
            e.angle = int16_t((e.angle + (r_angle & 511)) & 2047);
            int16_t rock = actor_spawn(i, 2329);
            int32_t r_speed = eng_rand();
            // Gives a speed from 96 to 223.
            sprites[rock].vel_x = int16_t((r_speed & 127) + 96);
            actor_move_forward(rock, 0x10001);
            eng_place_sprite(rock, sprites[rock].x, sprites[rock].y, sprites[rock].z);
            int32_t r_blast = eng_rand();
            if ((r_blast >> 8) >= 239)
                actor_spawn(i, 1890);
        }
    }
    if (a.t[0] == 0) {
        s.ceiling_z += e.vel_y;
        // A ceiling that reaches the floor pushes it down, so the sector never turns inside out;
        // the floor is not raised again here.
        if (s.ceiling_z > s.floor_z)
            s.floor_z = s.ceiling_z;
        if (s.ceiling_z > e.z + 8192)
            a.t[0] = 1;
    } else {
        s.ceiling_z -= 4 * e.vel_y;
        if (s.ceiling_z < a.t[4]) {
            s.ceiling_z = a.t[4];
            a.t[0] = 0;
        }
    }
}
