// The Sector Effector runner: one step a tick for every effector of list 3,
// dispatched on its type, the closing pass that tilts the waving floors, and
// the steps the families share (move-and-place, the speed split, the crush).
#include "actors/effector_local.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"
#include "sound/sound.h"

// Steps the effector list twice a tick: the first walk runs the step that fits each lotag, the
// second leans the waving floors once all heights have been moved. The conveyor push totals are
// shared and zeroed before the first walk. The helpers here serve the step families: they move a
// sector with its walls, split a speed into offsets, crush what a low sector covers, and find or
// start blasts. The crush helpers compare where something stands with the sector it is still
// recorded in.
int32_t conveyor_push_x, conveyor_push_y;

void effector_speed_split(int32_t v, int32_t angle, int32_t shift, int32_t *dx, int32_t *dy)
{
    *dx = int32_t((int64_t(v) * eng_cos(angle)) >> shift);
    *dy = int32_t((int64_t(v) * eng_sin(angle)) >> shift);
}

void effector_move_and_place(int16_t e)
{
    // This changes the effector's x and y, so the relinking below has to come after it.
    sector_effector_move_walls(e);
    const SpriteRecord &s = sprites[e];
    eng_place_sprite(e, s.x, s.y, s.z);
}

void effector_crush_low(int16_t e)
{
    const SpriteRecord &s = sprites[e];
    const SectorRecord &sec = sectors[s.sector];
    // A sector at least this tall cannot crush anyone, so the players are not even looked at.
    if (sec.floor_z - sec.ceiling_z >= EFFECTOR_LOW_SECTOR || cheat_pass_walls)
        return;
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES || sprites[p.sprite].strength <= 0)
            continue;
        int16_t found = p.sector;
        eng_find_sector(p.x, p.y, &found);
        // Spares a player found in some other sector, or one already recorded in this one. With
        // the moving sector 9 and a player recorded in 5, being found in 5 is harmless, while 9 or
        // no sector at all is fatal.
        if (found >= 0 && (found != s.sector || p.sector == s.sector))
            continue;
        // The body is put at the effector's own position first, so that it dies in a sector that
        // is known.
        p.x = s.x;
        p.y = s.y;
        p.sector = s.sector;
        eng_place_sprite(p.sprite, s.x, s.y, s.z);
        player_kill(pn);
    }
}

// Unlike effector_crush_low this does not test the sector's height, so callers must do so. It
// looks for enemies still recorded in the track sector whose position now lies inside the moving
// one.
void effector_crush_enemies(int16_t e, int16_t track_sector, int32_t pieces, bool sound_at_enemy)
{
    const int16_t sector = sprites[e].sector;
    actor_walk_list(STAT_ACTIVE, [&](int16_t j) {
        const SpriteRecord &o = sprites[j];
        if (o.sector != track_sector || o.tile == 1 || o.tile == 6 || o.strength < 0 ||
            !actor_is_enemy(j))
            return;
        int16_t at = o.sector;
        if (eng_find_sector(o.x, o.y, &at) != sector)
            return;
        // The gibs and the sound use the enemy's sprite, so both come before it is freed.
        actor_spawn_guts_spray(j, 2286, pieces, my_player);
        sound_play_from_sprite(69, sound_at_enemy ? j : e);
        eng_free_sprite(j);
    });
}

int16_t effector_body_player(int16_t sprite)
{
    const SpriteRecord &s = sprites[sprite];
    // A player body carries its player number in vel_y, which is why the range of that field is
    // checked. The caller must pass a valid sprite index.
    if (s.tile != 1405 || s.parent_sprite < 0 || s.vel_y < 0 || s.vel_y >= MAX_PLAYERS)
        return -1;
    return s.vel_y;
}

int16_t sector_find_blast_sprite(int16_t sector)
{
    // Returns the first match in list order; effector_tick_blast only needs to know that there is
    // one.
    for (int16_t i = status_links.head[STAT_EFFECT]; i >= 0; i = status_links.next[i])
        if (sprites[i].tile == 1890 && sprites[i].sector == sector)
            return i;
    return -1;
}

void sector_start_blast_effectors(int16_t hitag)
{
    for (int16_t i = status_links.head[STAT_EFFECTOR]; i >= 0; i = status_links.next[i]) {
        if (sprites[i].hitag != hitag)
            continue;
        ActorExtraRecord &a = actors[i];
        // Types 13 and 18 start only from zero, so a second blast does not disturb one under way.
        // Types 8 and 21 are simply set to 1 again, which for type 8 restarts its short run of
        // shade steps.
        switch (sprites[i].lotag) {
        case 13:
            if (a.t[2] == 0)
                a.t[2] = 1;
            break;
        case 8:
            a.t[4] = 1;
            break;
        case 18:
            if (a.t[0] == 0)
                a.t[0] = 1;
            break;
        case 21:
            a.t[0] = 1;
            break;
        }
    }
}

namespace {

void effector_step(int16_t e)
{
    // The lotag is matched whole. A type without a case stays in the list and does nothing, so a
    // new type needs an entry here besides its set-up.
    switch (sprites[e].lotag) {
    case 0: effector_tick_rotator(e); break;
    case 1: effector_tick_pivot(e); break;
    case 2: effector_tick_earthquake(e); break;
    case 3: effector_tick_flicker(e); break;
    case 4: effector_tick_palette_flicker(e); break;
    case 5: effector_tick_flyer(e); break;
    case 6: effector_tick_train_leader(e); break;
    case 8: case 9: effector_tick_shade_steps(e); break;
    case 10: effector_tick_auto_closer(e); break;
    case 11: effector_tick_swinging_door(e); break;
    case 12: effector_tick_light_switch(e); break;
    case 13: effector_tick_opening(e); break;
    case 14: effector_tick_train_car(e); break;
    case 15: effector_tick_sliding_door(e); break;
    case 16: effector_tick_reactor_piston(e); break;
    case 17: effector_tick_elevator(e); break;
    case 18: effector_tick_stepper(e); break;
    case 19: effector_tick_blast(e); break;
    case 20: effector_tick_sliding_walls(e); break;
    case 21: effector_tick_delayed_move(e); break;
    case 22: effector_tick_teeth(e); break;
    case 24: case 34: effector_tick_conveyor(e); break;
    case 25: effector_tick_piston(e); break;
    case 26: effector_tick_moving_step(e); break;
    case 27: effector_tick_demo_camera(e); break;
    case 28: effector_tick_lightning(e); break;
    case 29: effector_tick_wave(e); break;
    case 30: effector_tick_shuttle(e); break;
    case 31: effector_tick_floor_between(e); break;
    case 32: effector_tick_ceiling_between(e); break;
    case 33: effector_tick_quake_debris(e); break;
    case 35: effector_tick_falling_ceiling(e); break;
    case 36: effector_tick_repeating_shot(e); break;
    case 128: effector_tick_wall_picture_run(e); break;
    case 130: case 131: effector_tick_flame_burst(e); break;
    default: break;                     // transporters live in list 9; the rest have no step
    }
}

// a four-walled waving floor leans toward the floor beyond its third wall
void tilt_waving_floor(int16_t e)
{
    const SpriteRecord &s = sprites[e];
    if (s.lotag != 29)
        return;
    const SectorRecord &sec = sectors[s.sector];
    if (sec.wall_count != 4)
        return;
    // With exactly four walls the third lies opposite the first, and its point and the floor
    // height beyond it define the tilt.
    const WallRecord &w = walls[sec.first_wall + 2];
    if (w.other_sector < 0 || w.other_sector >= num_sectors)
        return;
    eng_tilt_floor_through(s.sector, w.x, w.y, sectors[w.other_sector].floor_z);
}

} // namespace

void sector_tick_effectors()
{
    conveyor_push_x = 0;
    conveyor_push_y = 0;
    actor_walk_list(STAT_EFFECTOR, effector_step);
    // A separate walk, so a neighbouring floor stepped later in the list is already at this tick's
    // height when the tilt is worked out.
    actor_walk_list(STAT_EFFECTOR, tilt_waving_floor);
}
