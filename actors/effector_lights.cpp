// Sector Effectors that change how a sector looks or what happens in it:
// earthquakes and their debris, flickering lights, shade steps that follow a
// moving ceiling, light switches, the blast that sets a group going, the demo
// camera, lightning, the repeating shooter, wall picture runs and flame bursts.
#include "actors/effector_local.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Advances one effector by one tick for each call from the runner, changing the light, walls,
// sprites or players around it. Progress lives in the t words of the actor record, and the set-up
// code has already filled some of them with the sector's starting shades, slope or delay. Two
// types also read the sector's old palettes packed into parent_sprite. The blast step starts other
// effectors of its hitag by writing their t[0]. Steps that finish free their own sprite, after
// which the slot must not be used again in that call.
int32_t clamp_shade(int32_t v, int32_t low, int32_t high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return v;
}

// shade to every wall of the sector but those tagged 1, and across the walls that lend it
void shade_walls(const SectorRecord &s, int32_t shade)
{
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
        if (walls[w].hitag == 1)
            continue;
        walls[w].shade = int8_t(shade);
        int16_t o = walls[w].other_wall;
        // Only a wall with the swap-lower flag passes its shade across, and a partner index
        // outside the wall table is ignored.
        if ((walls[w].flags & WALL_SWAP_LOWER) && o >= 0 && o < num_walls)
            walls[o].shade = int8_t(shade);
    }
}

// wall-aligned sprites of the sector take its light
void shade_wall_sprites(int16_t sector)
{
    const SectorRecord &s = sectors[sector];
    // Sky sectors light their sprites from the ceiling, others from the floor, so callers have to
    // set the sector's shades before calling this.
    const int8_t shade = (s.ceiling_flags & SURF_SKY) ? s.ceiling_shade : s.floor_shade;
    for (int16_t j = sector_links.head[sector]; j >= 0; j = sector_links.next[j])
        if (sprites[j].cstat & CSTAT_WALL_ALIGNED)
            sprites[j].shade = shade;
}

// the flicker test of the lights: a map hitag of -1 would divide by zero
bool flickers(int32_t r, int16_t hitag)
{
    int32_t divisor = hitag + 1;
    if (divisor == 0)
        divisor = 1;
    // The low five bits of the quotient must be 0 to 3. With hitag 3 a value of 13 gives 13 / 4 =
    // 3 and flickers, while 40 gives 10 and stays steady.
    return ((r / divisor) & 31) < 4;
}

void drop_force_field(int16_t wall)
{
    walls[wall].over_tile = 0;
    // The mask 174 keeps bits 1, 2, 3, 5 and 7 and clears all the others, the whole high byte
    // included.
    walls[wall].flags &= 174;
}

} // namespace

void effector_tick_earthquake(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    // t[4] is both the arming flag and a delay: at zero nothing happens, and once positive it
    // counts up to hitag before t[0] starts the quake.
    if (a.t[4] > 0 && a.t[0] == 0) {
        if (a.t[4] >= e.hitag)
            a.t[0] = 1;
        else
            a.t[4]++;
    }
    if (a.t[0] <= 0)
        return;
    a.t[0]++;
    e.vel_x = 3;
    if (a.t[0] > 96) {
        a.t[0] = -1;
        a.t[4] = -1;
        eng_free_sprite(i);
        return;
    }
    // True at counts 8, 40 and 72, so a full quake renews earthquake_ticks three times. The debris
    // effectors run off that same counter.
    if ((a.t[0] & 31) == 8) {
        earthquake_ticks = 48;
        sound_play_from_sprite(81, players[display_player].sprite);
    }
    // Set-up flattened the floor and kept its slope in t[5]; the quake brings it back 16 at a
    // time. A gap of 9 to 24 is at most 8 after one step, so the next tick snaps to the target and
    // the floor cannot swing around it.
    if (eng_abs(s.floor_slope - a.t[5]) <= 8)
        s.floor_slope = int16_t(a.t[5]);
    else
        s.floor_slope = int16_t(s.floor_slope + (a.t[5] > s.floor_slope ? 16 : -16));
    int32_t dx, dy;
    // The shift of 14 matches the one sector_effector_move_walls uses, so players and sprites are
    // carried by exactly the distance the walls move.
    effector_speed_split(e.vel_x, e.angle, 14, &dx, &dy);
    for (int16_t pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        PlayerState &p = players[pn];
        if (p.sector != e.sector || !p.standing_on_floor)
            continue;
        p.x += dx;
        p.y += dy;
        p.bob_x += dx;
        p.bob_y += dy;
    }
    for (int16_t j = sector_links.head[e.sector], next; j >= 0; j = next) {
        // The link is read first because placing a sprite may move it to another sector's list.
        next = sector_links.next[j];
        // Effectors stay put here; this one gets its own move at the end and would otherwise
        // travel twice as far.
        if (sprites[j].status != STAT_EFFECTOR)
            eng_place_sprite(j, sprites[j].x + dx, sprites[j].y + dy, sprites[j].z);
    }
    effector_move_and_place(i);
}

void effector_tick_flicker(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    // The light stays as set-up left it until something makes t[4] nonzero.
    if (a.t[4] == 0)
        return;
    // The shared tick value is read instead of drawing a new number, so effectors with equal
    // hitags that see the same value agree on when to flicker.
    const int32_t r = tick_random;
    // Masking undoes the sign of the 16-bit field. Ceiling palette 200 and floor palette 5 pack to
    // 51205, stored as -14331; the mask gives 51205 again, and the shift gives 200.
    const int32_t palettes = e.parent_sprite & 0xFFFF;
    // A nonzero t[2] holds the light in its steady state. Flicker ticks show the recorded palettes
    // at the effector's shade plus 0 to 15, the others the effector's palette at the recorded
    // floor shade.
    if (flickers(r, e.hitag) && a.t[2] == 0) {
        s.ceiling_pal = uint8_t(palettes >> 8);
        s.floor_pal = uint8_t(palettes & 255);
        a.t[0] = e.shade + (r & 15);
    } else {
        s.ceiling_pal = s.floor_pal = e.pal;
        a.t[0] = a.t[3];
    }
    s.ceiling_shade = s.floor_shade = int8_t(a.t[0]);
    shade_walls(s, a.t[0]);
}

void effector_tick_palette_flicker(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    const int32_t r = tick_random;
    const int32_t palettes = e.parent_sprite & 0xFFFF;
    uint8_t wall_pal;
    if (flickers(r, e.hitag)) {
        // t[0] is the wall shade and t[1] the floor and ceiling shade. They agree during a flicker
        // but return to separate recorded values, t[3] and t[2].
        a.t[1] = a.t[0] = e.shade + (r & 15);
        s.ceiling_pal = uint8_t(palettes >> 8);
        s.floor_pal = uint8_t(palettes & 255);
        wall_pal = uint8_t(palettes & 255);
    } else {
        a.t[1] = a.t[2];
        a.t[0] = a.t[3];
        s.ceiling_pal = s.floor_pal = e.pal;
        wall_pal = e.pal;
    }
    // The palette goes to all walls of the sector, even those tagged 1 that shade_walls leaves
    // out.
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++)
        walls[w].pal = wall_pal;
    s.floor_shade = s.ceiling_shade = int8_t(a.t[1]);
    shade_walls(s, a.t[0]);
    shade_wall_sprites(e.sector);
    // t[4] is the stop signal here. It is tested last, so the light set in this tick is what
    // remains.
    if (a.t[4] != 0)
        eng_free_sprite(i);
}

void effector_tick_shade_steps(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    const SectorRecord &s = sectors[e.sector];
    // Two things drive the steps. Started by sector_start_blast_effectors, t[4] goes from 1 to 2
    // on the first tick and steps through 8, seven steps in all, then the sprite is freed at 9.
    // Otherwise a step is taken only while this sector's ceiling is listed as moving.
    if (a.t[4] != 0) {
        a.t[4]++;
        if (a.t[4] > 8) {
            eng_free_sprite(i);
            return;
        }
    } else if (sector_find_moving_value(&sectors[e.sector].ceiling_z) < 0) {
        return;
    }
    // An open sector or a running blast steps the shade down, and type 9 turns the direction
    // round.
    int32_t x = ((s.lotag & SECTOR_OPEN) || a.t[4] != 0) ? -a.t[3] : a.t[3];
    if (e.lotag == 9)
        x = -x;
    // All effectors with the same type and hitag have their sectors stepped, this one included.
    // Each one with a moving ceiling makes this walk itself, so two moving ceilings in a group
    // step it twice a tick.
    for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0; k = status_links.next[k]) {
        const SpriteRecord &o = sprites[k];
        if (o.lotag != e.lotag || o.hitag != e.hitag)
            continue;
        const ActorExtraRecord &ka = actors[k];
        SectorRecord &ks = sectors[o.sector];
        for (int32_t w = ks.first_wall; w < ks.first_wall + ks.wall_count; w++) {
            if (walls[w].hitag == 1)
                continue;
            // Each sector is held between its own effector's shade and the values recorded at
            // set-up. A wall at 12 stepped by 1 with an upper limit of 12 gives 13 and is put back
            // to 12.
            int32_t shade = clamp_shade(walls[w].shade + x, o.shade, ka.t[2]);
            walls[w].shade = int8_t(shade);
            int16_t across = walls[w].other_wall;
            // The wall across receives the same result, not a step of its own, and needs no
            // swap-lower flag here.
            if (across >= 0 && across < num_walls && walls[across].hitag != 1)
                walls[across].shade = int8_t(shade);
        }
        ks.floor_shade = int8_t(clamp_shade(ks.floor_shade + x, o.shade, ka.t[0]));
        ks.ceiling_shade = int8_t(clamp_shade(ks.ceiling_shade + x, o.shade, ka.t[1]));
    }
}

void effector_tick_light_switch(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    // t[0] is 0 when idle, 1 while changing toward the effector's shade, 2 when there and 3 when
    // asked to go back. A t[3] of 1 also goes back, then removes the effector.
    if (a.t[0] == 3 || a.t[3] == 1) {
        s.ceiling_pal = s.floor_pal = 0;
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++)
            if (walls[w].hitag != 1) {
                // Walls go back to the recorded floor shade, as their own earlier shades were not
                // kept.
                walls[w].shade = int8_t(a.t[1]);
                walls[w].pal = 0;
            }
        s.floor_shade = int8_t(a.t[1]);
        s.ceiling_shade = int8_t(a.t[2]);
        a.t[0] = 0;
        shade_wall_sprites(e.sector);
        if (a.t[3] == 1)
            eng_free_sprite(i);
        return;
    }
    if (a.t[0] != 1)
        return;
    // The floor shade decides for the whole sector. From 20 with a target of 15 it goes 18, 16, 14
    // and stops, so it can end one below the target.
    if (s.floor_shade > e.shade) {
        s.ceiling_pal = s.floor_pal = e.pal;
        s.floor_shade = int8_t(s.floor_shade - 2);
        s.ceiling_shade = int8_t(s.ceiling_shade - 2);
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++)
            if (walls[w].hitag != 1) {
                walls[w].pal = e.pal;
                walls[w].shade = int8_t(walls[w].shade - 2);
            }
    }
    // Tested after the step, so the last change and the move to state 2 fall in the same tick.
    if (s.floor_shade <= e.shade)
        a.t[0] = 2;
    shade_wall_sprites(e.sector);
}

void effector_tick_blast(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    if (a.t[0] == 0) {
        // The wait ends when a sprite of the blast tile turns up in this sector.
        if (sector_find_blast_sprite(e.sector) < 0)
            return;
        player_show_quote(8, &players[my_player]);
        for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0; k = status_links.next[k]) {
            SpriteRecord &o = sprites[k];
            if (o.hitag != e.hitag)
                continue;
            switch (o.lotag & 0x7fff) {
            // For a rotating sector parent_sprite is the pivot found at set-up, and the sector
            // takes that sprite's shade and palette.
            case 0: {
                int16_t pv = o.parent_sprite;
                if (pv < 0 || pv >= ENG_MAX_SPRITES)
                    break;
                SectorRecord &ks = sectors[o.sector];
                ks.ceiling_shade = ks.floor_shade = sprites[pv].shade;
                ks.ceiling_pal = ks.floor_pal = sprites[pv].pal;
                break;
            }
            // This effector has the hitag too, so the walk reaches it and sets its own t[0] to 1.
            // That is how it enters the next state.
            case 1: case 12: case 19:
                if (actors[k].t[0] == 0) {
                    actors[k].t[0] = 1;
                    o.parent_sprite = i;
                }
                break;
            }
        }
        return;
    }
    if (a.t[0] == 1) {
        // Set at once, so the force fields are dropped in a single tick while the ceiling goes on
        // falling over many.
        a.t[0] = 2;
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
            if (walls[w].over_tile != 230)
                continue;
            drop_force_field(int16_t(w));
            int16_t o = walls[w].other_wall;
            if (o >= 0 && o < num_walls)
                drop_force_field(o);
        }
    }
    // Heights grow downward, so vel_y has to be positive for the ceiling to reach the floor. From
    // -8192 to a floor at 0 at 1024 a tick takes eight ticks, and the ninth finishes the job.
    if (s.ceiling_z < s.floor_z) {
        s.ceiling_z += e.vel_y;
        return;
    }
    // Removes any overshoot from the last step.
    s.ceiling_z = s.floor_z;
    for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0; k = status_links.next[k]) {
        const SpriteRecord &o = sprites[k];
        if (o.lotag != 0 || o.hitag != e.hitag)
            continue;
        int16_t pv = o.parent_sprite;
        if (pv < 0 || pv >= ENG_MAX_SPRITES || sprites[pv].sector < 0 || sprites[pv].sector >= num_sectors)
            continue;
        const SectorRecord &ps = sectors[sprites[pv].sector];
        SectorRecord &ks = sectors[o.sector];
        // Now the rotating sectors of the group take the floor light of the sector their pivot
        // stands in, and the pivot's t[0] becomes 2.
        ks.ceiling_pal = ks.floor_pal = ps.floor_pal;
        ks.ceiling_shade = ks.floor_shade = ps.floor_shade;
        actors[pv].t[0] = 2;
    }
    eng_free_sprite(i);
}

void effector_tick_demo_camera(int16_t i)
{
    if (demo_state == 0)
        return;
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    // Keeps the angle from before this tick's turn.
    a.temp_word = e.angle;
    int32_t d;
    const int16_t pn = game_find_nearest_player(i, &d);
    const PlayerState &p = players[pn];
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES || sprites[p.sprite].strength <= 0 ||
        my_player != display_player)
        return;
    // A negative t[0] is a hold: the view stays with this camera while it counts up to zero.
    if (a.t[0] < 0) {
        effector_camera_sprite = i;
        a.t[0]++;
    }
    if (demo_state != 2 || p.camera_sprite != -1)
        return;
    const int32_t toward = eng_angle_of(p.x - e.x, p.y - e.y);
    // If this camera still has the view its state just returns to 0. If another took it since,
    // this one takes it back and holds it for the given number of ticks.
    auto release = [&](int32_t wait) {
        a.t[0] = effector_camera_sprite == i ? 0 : wait;
        effector_camera_sprite = i;
    };
    if (eng_line_of_sight(e.x, e.y, e.z, e.sector, p.x, p.y, p.z, p.sector)) {
        // a negative distance word reads as a very long view
        if (uint32_t(d) < uint32_t(int32_t(e.hitag))) {
            effector_camera_sprite = i;
            a.t[0] = 999;
            // Turns an eighth of the way each tick, so a difference of 80 turns by 10, and the
            // mask keeps the angle within the 2048-unit circle.
            e.angle = int16_t((e.angle + (game_angle_diff(e.angle, toward) >> 3)) & 2047);
            e.vel_y = int16_t((e.z - p.z) / 257 + 100);
        } else if (a.t[0] == 999) {
            release(-10);
        }
    } else {
        // Out of sight it faces the player at once, so the slow turn starts from the right
        // direction when sight returns.
        e.angle = int16_t(toward);
        if (a.t[0] == 999)
            release(-20);
    }
}

void effector_tick_lightning(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    // Set-up puts 65 here, which delays the first storm check by that many ticks.
    if (a.t[5] > 0) {
        a.t[5]--;
        return;
    }
    if (a.t[0] == 0) {
        int32_t d;
        game_find_nearest_player(i, &d);
        if (d < 15500) {
            a.t[0] = 1;
            int32_t r_length = eng_rand();
            // A strike lasts 64 to 575 ticks, and its phases are fractions of that length. With
            // 160, sound 351 plays at 20, flashes run from 21 to 39, bolts are hidden at 40, sound
            // 352 plays at 80 and the strike ends at 161.
            a.t[1] = (r_length & 511) + 64;
            a.t[2] = 0;
        }
        return;
    }
    if (a.t[0] != 1)
        return;
    a.t[2]++;
    PlayerState &viewer = players[display_player];
    if (a.t[2] > a.t[1]) {
        a.t[0] = 0;
        viewer.visibility = level_visibility;
        return;
    }
    if (a.t[2] == a.t[1] >> 1) {
        sound_play_from_sprite(352, i);
        return;
    }
    if (a.t[2] == a.t[1] >> 3) {
        sound_play_from_sprite(351, i);
        return;
    }
    auto is_bolt = [&](int16_t j) { return sprites[j].tile == 4890 && sprites[j].hitag == e.hitag; };
    if (a.t[2] == a.t[1] >> 2) {
        for (int16_t j = status_links.head[STAT_STATIC]; j >= 0; j = status_links.next[j])
            if (is_bolt(j))
                sprites[j].cstat |= CSTAT_INVISIBLE;
        return;
    }
    if (a.t[2] <= a.t[1] >> 3 || a.t[2] >= a.t[1] >> 2)
        return;
    // the flashes
    if (eng_line_of_sight(e.x, e.y, e.z, e.sector, viewer.x, viewer.y, viewer.z, viewer.sector)) {
        int32_t r_flash = eng_rand();
        // The light can only jump on odd ticks, so two flash ticks never follow each other.
        viewer.visibility = ((r_flash >> 8) >= 63 && (a.t[2] & 1)) ? 0 : level_visibility;
    }
    for (int16_t j = status_links.head[STAT_STATIC], next; j >= 0; j = next) {
        // Read before the body, as spawning can change the lists.
        next = status_links.next[j];
        if (!is_bolt(j))
            continue;
        int32_t r_bolt = eng_rand();
        if (!((r_bolt >> 8) >= 223 && (a.t[2] & 1))) {
            sprites[j].cstat |= CSTAT_INVISIBLE;
            continue;
        }
        sprites[j].cstat &= ~CSTAT_INVISIBLE;
        actor_spawn(j, 2329);
        int32_t d;
        const int16_t pn = game_find_nearest_player(j, &d);
        PlayerState &p = players[pn];
        if (d >= 768 || p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES)
            continue;
        if (sound_live_instances(211) == 0)
            sound_play_from_sprite(211, p.sprite);
        sound_play_from_sprite(21, p.sprite);
        int32_t r_damage = eng_rand();
        // Takes 8 to 15 points from the player.
        sprites[p.sprite].strength = int16_t(sprites[p.sprite].strength - ((r_damage & 7) + 8));
        p.flash_level = 32;
        p.flash_r = 16;
        p.flash_g = 0;
        p.flash_b = 0;
        // One bolt hurting a player ends the walk, so this effector deals its damage at most once
        // a tick; later bolts keep the look they had.
        break;
    }
}

void effector_tick_quake_debris(int16_t i)
{
    // Tested before the draw, so no random number is used up while the ground is still.
    if (earthquake_ticks < 1)
        return;
    int32_t r = eng_rand();
    if ((r & 7) == 0)
        actor_spawn_scrap(i);
}

void effector_tick_repeating_shot(int16_t i)
{
    ActorExtraRecord &a = actors[i];
    if (a.t[0] == 0)
        return;
    // Fires at 1, counts to 130 and drops to 0, which the increment below turns into 1 again, so
    // shots come 130 ticks apart. Zero means off and is never left from here.
    if (a.t[0] == 1)
        game_shoot(i, sectors[sprites[i].sector].aux);
    else if (a.t[0] == 130)
        a.t[0] = 0;
    a.t[0]++;
}

void effector_tick_wall_picture_run(int16_t i)
{
    ActorExtraRecord &a = actors[i];
    const int32_t w = a.t[2];
    // t[2] names the wall, and an index outside the table ends the effect before anything is
    // touched.
    if (w < 0 || w >= num_walls) {
        eng_free_sprite(i);
        return;
    }
    const int16_t across = walls[w].other_wall;
    const bool has_across = across >= 0 && across < num_walls;
    // Both sides are advanced together, with -1 standing for a wall that has no partner.
    for (int32_t k : {w, has_across ? int32_t(across) : -1}) {
        if (k < 0)
            continue;
        walls[k].flags = int16_t((walls[k].flags & ~WALL_ONE_WAY) | WALL_MASKED);
        walls[k].over_tile++;
    }
    // The picture has already advanced when this is tested, so a limit of 2 gives three advances.
    // The last picture stays on the wall.
    if (a.t[0] < a.t[1]) {
        a.t[0]++;
        return;
    }
    walls[w].flags &= 174;
    if (has_across)
        walls[across].flags &= 174;
    eng_free_sprite(i);
}

void effector_tick_flame_burst(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    const bool big = e.lotag == 130;
    if (a.t[0] > (big ? 80 : 40)) {
        eng_free_sprite(i);
        return;
    }
    a.t[0]++;
    int32_t r_burst = eng_rand();
    // The lesser type has the higher threshold, so it throws flames less often as well as for half
    // as long.
    if ((r_burst >> 8) < (big ? 191 : 223))
        return;
    const SectorRecord &s = sectors[e.sector];
    int16_t f = actor_spawn(i, 1890);
    // one draw gives both sizes
    int32_t r_size = eng_rand();
    // Sizes run from 2 to 9 for the big burst and 2 to 5 for the other.
    uint8_t size = uint8_t((r_size & (big ? 7 : 3)) + 2);
    sprites[f].size_x = sprites[f].size_y = size;
    int32_t r_height = eng_rand();
    const int32_t height = s.floor_z - s.ceiling_z;
    // a sector closed to nothing has no height to pick from: the flame starts at the floor
    sprites[f].z = height > 0 ? s.floor_z - r_height % height : s.floor_z;
    int32_t r_angle = eng_rand();
    // Turns the flame by -254 to 256 units from the angle it was spawned with.
    sprites[f].angle = int16_t((sprites[f].angle + 256 - r_angle % 511) & 2047);
    int32_t r_speed = eng_rand();
    sprites[f].vel_x = int16_t(r_speed & 127);
    actor_move_forward(f, 0x10001);
}
