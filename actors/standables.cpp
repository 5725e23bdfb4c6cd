// The standable mover: its frame and dispatch, the crane, pressure plates and
// master switches. The smaller kinds are in standables_small.cpp, the ones
// that go off in chains in standables_blast.cpp.
#include "actors/actors.h"
#include "actors/standables.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "sound/sound.h"

namespace {

// One walk of the standable list picks at most one handler per sprite by its tile number, and the
// handlers here keep their progress in the sprite's t slots between ticks. The crane is a state
// machine: a step moves the claw, then the pole is placed above it and the held sprite or player
// is carried along, so the carry sees the new position. A pressure plate moves its sector's floor,
// passes its motion to plates of the same lotag and arms switches, while a master switch counts
// down, works its sector once and frees itself. Greater z is lower, so adding to z sinks.
constexpr int16_t CRANE_OPEN = 1222;
// Tile 1223 lies between the two, so the claw opens or closes by one tile a tick.
constexpr int16_t CRANE_CLOSED = 1224;
// Kept in parent_sprite, which for a crane reads three ways: -1 is an empty claw, 0 or more is the
// index of the held sprite, and -2 is a player, whose held_by_sprite names the crane.
constexpr int16_t CRANE_HOLDS_PLAYER = -2;

// The range is tested first because the callers pass stored indices, and a -1 would read outside
// the array. A slot that has since been freed fails as well.
bool live_sprite(int32_t j)
{
    return j >= 0 && j < ENG_MAX_SPRITES && sprites[j].status != ENG_FREE_LIST;
}

bool valid_sector(int32_t sector) { return sector >= 0 && sector < num_sectors; }

// held players whose crane lets go or is hit
void release_players(int16_t crane)
{
    // Matching on the crane's index leaves players held by another crane alone.
    for (PlayerState &p : players)
        if (p.held_by_sprite == crane)
            p.held_by_sprite = -1;
}

// the first sprite of the sector in one of the lists the crane takes from
int16_t crane_find_pickup(int16_t sector, int16_t crane, bool last, bool players_too)
{
    // With last set the walk goes on to the end of the list and keeps the final match. The crane
    // is skipped because it is itself a standable and may be inside the pickup sector.
    int16_t found = -1;
    for (int16_t j = sector_links.head[sector]; j >= 0 && j < ENG_MAX_SPRITES; j = sector_links.next[j]) {
        int16_t st = sprites[j].status;
        bool listed = st == STAT_ACTIVE || st == STAT_STANDABLE ||
                      (players_too && (st == STAT_DORMANT || st == STAT_PLAYER));
        if (!listed || j == crane)
            continue;
        found = j;
        if (!last)
            break;
    }
    return found;
}

// returns false when the tick ends at the state step
bool crane_state_step(int16_t i, int16_t start_sector)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    const EffectorWallOffsets &w = effector_wall_offsets;
    // Slot n holds the point to carry to, n + 1 the pickup point, and n + 2 the height to rise to
    // in x and the pole's sprite index in y.
    int32_t n = a.t[4];
    int16_t pickup = int16_t(a.t[1]);
    // Measured before the step, so the states that sink by 1536 correct for it themselves.
    int32_t above_floor = sectors[s.sector].floor_z - s.z;

    switch (a.t[0]) {
    case 0: {
        if (!valid_sector(pickup))
            return true;
        int16_t j = crane_find_pickup(pickup, i, false, true);
        if (j < 0)
            return true;
        s.angle = int16_t(eng_angle_of(w.x[n + 1] - s.x, w.y[n + 1] - s.y));
        // What was found is dragged under the pickup point, so the claw comes down on it; its
        // height stays as it was.
        eng_place_sprite(j, w.x[n + 1], w.y[n + 1], sprites[j].z);
        a.t[0] = 1;
        return false;
    }
    case 1:
        s.tile = 1223;
        if (s.vel_x < 184)
            s.vel_x = int16_t(s.vel_x + 8);
        actor_move_forward(i, 0x10001);
        // start_sector was read before this move, so the crane goes one more step into the pickup
        // sector before it starts down.
        if (start_sector == pickup)
            a.t[0] = 2;
        return true;
    case 2:
        s.z += 1536;
        above_floor -= 1536;
        if (above_floor < 16384 && s.tile > CRANE_OPEN)
            s.tile--;
        // From 6000 above the floor one step leaves 4464, which is under 5120, and the claw begins
        // to close on the next tick.
        if (above_floor < 5120)
            a.t[0] = 3;
        return true;
    case 3: {
        if (s.tile < CRANE_CLOSED)
            s.tile++;
        // An open claw needs two ticks: the first ends here at 1223, the second reaches 1224 and
        // grabs at once.
        if (s.tile != CRANE_CLOSED)
            return true;
        int16_t pn = valid_sector(pickup) ? game_find_player_in_sector(pickup) : -1;
        // A player standing on the floor goes before a sprite; one in the air is passed over.
        if (pn >= 0 && players[pn].standing_on_floor) {
            PlayerState &p = players[pn];
            s.parent_sprite = CRANE_HOLDS_PLAYER;
            p.held_by_sprite = i;
            sound_play_from_sprite(38, p.sprite);
            // Half of the 2048 steps of a circle, so the player faces against the crane's heading.
            p.angle = int16_t((s.angle + 1024) & 2047);
        } else if (valid_sector(pickup)) {
            int16_t j = crane_find_pickup(pickup, i, true, false);
            if (j >= 0)
                s.parent_sprite = j;
        }
        // The crane moves on even when it caught nothing.
        a.t[0] = 4;
        a.t[2] = 0;
        return false;
    }
    case 4:
        // The count passes 10 on the eleventh tick, and the lift starts on the tick after.
        if (++a.t[2] > 10)
            a.t[0] = 5;
        return true;
    // Both lifts share this code: the increment below leads from 5 to 6 with the load and from 8
    // to 9 without it.
    case 5: case 8:
        // After a drop the claw stays open until it is more than 8192 above the floor.
        if (a.t[0] == 8 && s.tile < CRANE_CLOSED && above_floor > 8192)
            s.tile++;
        if (s.z < w.x[n + 2]) {
            a.t[0]++;
            s.vel_x = 0;
        } else {
            s.z -= 1536;
        }
        return true;
    case 6: {
        if (s.vel_x < 192)
            s.vel_x = int16_t(s.vel_x + 8);
        s.angle = int16_t(eng_angle_of(w.x[n] - s.x, w.y[n] - s.y));
        actor_move_forward(i, 0x10001);
        // The squares are taken in 64 bits because map distances can overflow 32. 16384 is 128
        // squared, so the crane stops within 128 units.
        int64_t dx = w.x[n] - s.x, dy = w.y[n] - s.y;
        if (dx * dx + dy * dy < 16384)
            a.t[0] = 7;
        return true;
    }
    case 7:
        s.z += 1536;
        if (above_floor - 1536 < 16384) {
            if (s.tile > CRANE_OPEN)
                s.tile--;
            // The load is let go on the tick the claw is fully open, two ticks after opening
            // starts from 1224.
            if (s.tile == CRANE_OPEN) {
                if (s.parent_sprite == CRANE_HOLDS_PLAYER) {
                    int32_t d = 0;
                    int16_t pn = game_find_nearest_player(i, &d);
                    if (pn >= 0)
                        sound_play_from_sprite(38, players[pn].sprite);
                    release_players(i);
                }
                a.t[0] = 8;
                s.parent_sprite = -1;
            }
        }
        return true;
    case 9:
        a.t[0] = 0;
        return true;
    }
    return true;
}

// Runs after the state step. A hit is taken up only while the claw holds something; it empties and
// opens the claw but leaves the state alone, so the crane finishes its round empty.
void crane_carry(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.parent_sprite == -1)
        return;
    int32_t d = 0;
    int16_t pn = game_find_nearest_player(i, &d);
    if (actor_take_hit(i) >= 0) {
        if (s.parent_sprite == CRANE_HOLDS_PLAYER)
            release_players(i);
        s.parent_sprite = -1;
        s.tile = CRANE_OPEN;
        return;
    }
    if (s.parent_sprite >= 0) {
        int16_t j = s.parent_sprite;
        // the held sprite may have gone during the carry: its slot is not ours
        if (!live_sprite(j)) {
            s.parent_sprite = -1;
            return;
        }
        eng_place_sprite(j, s.x, s.y, s.z);
        actors[j].prev_x = s.x;
        actors[j].prev_y = s.y;
        actors[j].prev_z = s.z;
        s.vel_z = 0;
    } else if (s.parent_sprite == CRANE_HOLDS_PLAYER && pn >= 0) {
        PlayerState &p = players[pn];
        // The previous position is written with the current one, so the carry leaves no difference
        // between them.
        p.x = p.prev_x = s.x - (eng_cos(p.angle) >> 6);
        p.y = p.prev_y = s.y - (eng_sin(p.angle) >> 6);
        p.z = p.prev_z = s.z + 512;
        if (live_sprite(p.sprite)) {
            eng_place_sprite(p.sprite, p.x, p.y, p.z);
            p.sector = sprites[p.sprite].sector;
        }
    }
}

void prop_tick_crane(int16_t i)
{
    SpriteRecord &s = sprites[i];
    const EffectorWallOffsets &w = effector_wall_offsets;
    int32_t n = actors[i].t[4];
    // The step reads slots n to n + 2, so the last of them must also be inside the table.
    if (n < 0 || n + 2 >= EFFECTOR_WALL_SLOTS)
        return;
    if (s.vel_x != 0)
        actor_get_floor_ceiling(i);
    // s.sector is passed by value before the step can change it. On false the pole and the load
    // wait for the next tick.
    if (!crane_state_step(i, s.sector))
        return;
    // the pole slot is the one spawning found; skip it when it has been reused
    int32_t pole = w.y[n + 2];
    if (live_sprite(pole) && sprites[pole].tile == 1221)
        eng_place_sprite(int16_t(pole), s.x, s.y, s.z - 8704);
    crane_carry(i);
}

// t[1] is set while the floor moves, t[3] is its direction with 1 for down, t[2] is the lower stop
// and the plate's own z the upper one. t[0] remembers that the plate is pressed and t[5] that its
// uses are spent.
void prop_tick_pressure_plate(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &sec = sectors[s.sector];
    int32_t step = sec.aux;

    if (a.t[1] == 1 && s.hitag >= 0) {
        int16_t pn = game_find_player_in_sector(s.sector);
        if (a.t[3] == 1) {
            // The stop is tested before stepping, so the last step may pass it and is pulled back
            // a tick later: with a step of 64 and a stop 100 below, the floor goes 64, 128, 100.
            if (sec.floor_z >= a.t[2]) {
                sec.floor_z = a.t[2];
                a.t[1] = 0;
            } else {
                sec.floor_z += step;
                if (pn >= 0)
                    players[pn].z += step;
            }
        } else {
            if (sec.floor_z <= s.z) {
                sec.floor_z = s.z;
                a.t[1] = 0;
            } else {
                sec.floor_z -= step;
                if (pn >= 0)
                    players[pn].z -= step;
            }
        }
        return;
    }

    if (a.t[5] == 0) {
        int16_t pn = game_find_player_in_sector(s.sector);
        // An angle of 512 lets a player in the air above the plate press it too.
        if (pn >= 0 && (players[pn].standing_on_floor || s.angle == 512)) {
            // The latch gives one press per visit; it clears once no player presses the plate.
            if (a.t[0] == 0 && sector_activator_busy(s.lotag) == 0) {
                a.t[0] = 1;
                a.t[1] = 1;
                a.t[3] = !a.t[3];
                sector_arm_master_switches(s.lotag);
                sector_activate_by_tag(s.lotag, pn);
                // A hitag of 2 allows two presses: the first leaves 1, the second 0 and spends the
                // plate. A hitag of 0 at the start is not counted and sets no limit.
                if (s.hitag > 0 && --s.hitag == 0)
                    a.t[5] = 1;
            }
        } else {
            a.t[0] = 0;
        }
    }

    // Plates sharing the lotag take over both the motion and its direction, so they travel the
    // same way; their own press counts are untouched.
    if (a.t[1] == 1)
        for (int16_t j = status_links.head[STAT_STANDABLE]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j])
            if (j != i && sprites[j].tile == 3 && sprites[j].lotag == s.lotag) {
                actors[j].t[1] = 1;
                actors[j].t[3] = a.t[3];
            }
}

void prop_tick_master_switch(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.vel_y != 1)
        return;
    // Counted down once armed through vel_y: a hitag of 6 fires on the sixth tick, and 0 or 1 on
    // the first.
    s.hitag--;
    if (s.hitag > 0)
        return;
    sector_actuate(s.sector, i);
    for (int16_t j = sector_links.head[s.sector]; j >= 0 && j < ENG_MAX_SPRITES; j = sector_links.next[j]) {
        SpriteRecord &o = sprites[j];
        if (o.status == STAT_EFFECTOR && o.tile == 1) {
            switch (o.lotag) {
            case 2: case 21: case 31: case 32: case 36:
                actors[j].t[0] = 1;
                break;
            case 3:
                actors[j].t[4] = 1;
                break;
            }
        } else if (o.status == STAT_STANDABLE && (o.tile == 1079 || o.tile == 1247)) {
            // This shade is the switched-on mark that prop_tick_flammable looks for, and the
            // flammable then lights its whole group.
            o.shade = -31;
        }
    }
    // Freed last, because the loop above still reads its sector.
    eng_free_sprite(i);
}

// Tiles with no handler of their own here that are run by the script interpreter; a tile missing
// from both does nothing in this walk.
bool runs_script(int16_t tile)
{
    switch (tile) {
    case 662: case 904: case 921: case 1026: case 1062: case 1227: case 1228: case 1229:
    case 1238: case 1240: case 1250: case 1255: case 1390: case 2333:
        return true;
    }
    return false;
}

} // namespace

void actor_tick_props()
{
    actor_walk_list(STAT_STANDABLE, [](int16_t i) {
        SpriteRecord &s = sprites[i];
        if (!actor_begin_tick_in_map(i))
            return;

        // The handlers may free the sprite or change its tile, so the choice is made once from a
        // copy and the else chain lets no second handler run in the same tick.
        int16_t tile = s.tile;
        if (tile >= 1222 && tile <= 1225)
            prop_tick_crane(i);
        else if (tile >= 563 && tile <= 566)
            prop_tick_fixture(i);
        else if (tile == 951 || tile == 908 || tile == 910 || tile == 990 || tile == 978)
            prop_tick_shrinking_debris(i);
        else if (tile == 2566)
            prop_tick_tripwire(i);
        else if (tile >= 546 && tile <= 549)
            prop_tick_detonator(i);
        else if (tile == 916)
            prop_tick_canister(i);
        else if (tile == 1079 || (tile >= 1247 && tile <= 1249))
            prop_tick_flammable(i);
        else if (tile == 8)
            prop_tick_master_switch(i);
        else if (tile == 3)
            prop_tick_pressure_plate(i);
        else if (tile == 499 || tile == 502)
            prop_tick_camera_screen(i);
        else if (tile == 160)
            prop_tick_column(i);
        else if (tile == 1232 || (tile >= 4580 && tile <= 4582))
            prop_tick_holder(i);
        else if (tile == 660)
            prop_tick_drip(i);
        else if (tile == 1272)
            prop_tick_floater(i);
        else if (tile >= 634 && tile <= 637)
            prop_tick_flicker_light(i);
        else if (tile >= 4525 && tile <= 4528)
            prop_tick_flicker_sprite(i);
        else if (runs_script(tile)) {
            int32_t d = 0;
            int16_t pn = game_find_nearest_player(i, &d);
            script_run_actor(i, pn, d);
        }
    });
}
