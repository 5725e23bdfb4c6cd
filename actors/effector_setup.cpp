// Sector Effector set-up: what each type records of its sector when it is
// spawned, the changes it makes to the sector, its wall offsets, pivot or
// partner, and the list it goes to.  Also the effector walls' registration
// for render interpolation and their re-placing from the stored offsets.
#include <cstdio>

#include "actors/actors.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

// Prepares a newly spawned effector: takes its speed from the sector, hides it, records what its
// tick step will need and files it in the right list. The t words get a different meaning for each
// lotag, and the sector is often changed right after its old value is saved, so the order of those
// lines matters. Moving sectors also store their wall points as offsets in one shared table, with
// t[1] holding the first slot. sector_effector_move_walls later rebuilds the walls from that
// table. A map lacking a needed pivot or track sector ends the game with a message.
[[noreturn]] void setup_fatal(const char *format, int32_t x, int32_t y)
{
    char message[128];
    message[0] = '\n';
    // The newline takes the first byte, so one less is left for the text. The casts to long match
    // the %ld in the formats.
    std::snprintf(message + 1, sizeof(message) - 1, format, long(x), long(y));
    game_leave(message);
}

int32_t packed_palettes(const SectorRecord &s)
{
    // A ceiling palette of 128 or more makes the result negative, so readers mask it with 0xFFFF
    // before splitting it.
    return int16_t(s.ceiling_pal * 256 + s.floor_pal);
}

int32_t brightest_wall_shade(const SectorRecord &s)
{
    // Starting from 0 means the result is never negative: walls at -5 and -2 give 0.
    int32_t best = 0;
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++)
        if (walls[w].shade > best)
            best = walls[w].shade;
    return best;
}

// the in-use slot of tile 1 with the lotag and hitag, in slot order; -1 none
int16_t find_effector_slot(int16_t lotag_a, int16_t lotag_b, int16_t hitag, int16_t except)
{
    for (int16_t k = 0; k < ENG_MAX_SPRITES; k++) {
        const SpriteRecord &o = sprites[k];
        // Free slots are passed over by their status, and when several sprites match, the lowest
        // slot wins.
        if (k != except && o.status < ENG_FREE_LIST && o.tile == 1 &&
            (o.lotag == lotag_a || o.lotag == lotag_b) && o.hitag == hitag)
            return k;
    }
    return -1;
}

void setup_transporter(int16_t i)
{
    SpriteRecord &e = sprites[i];
    if (e.lotag == 23) {
        // Type 23 is its own partner, while type 7 looks for another 7 or 23 with its hitag and
        // keeps its old parent_sprite if there is none.
        e.parent_sprite = i;
    } else {
        int16_t partner = find_effector_slot(7, 23, e.hitag, i);
        if (partner >= 0)
            e.parent_sprite = partner;
    }
    // Notes whether the sprite sits exactly at floor height.
    actors[i].t[4] = e.z == sectors[e.sector].floor_z ? 1 : 0;
    e.cstat = 0;
    eng_relink_sprite_status(i, STAT_TRANSPORTER);
}

void setup_opening(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    // Both heights are saved before the sector is shut below.
    a.t[0] = s.ceiling_z;
    a.t[1] = s.floor_z;
    // Used as a flag here: 1 when the sprite is nearer the ceiling. With the ceiling at -8192, the
    // floor at 0 and the sprite at -6000, the distances are 2192 and 6000, giving 1.
    e.parent_sprite = eng_abs(s.ceiling_z - e.z) < eng_abs(s.floor_z - e.z) ? 1 : 0;
    // At angle 512 only the nearer surface moves to the sprite's height; at other angles floor and
    // ceiling meet there.
    if (e.angle == 512) {
        if (e.parent_sprite)
            s.ceiling_z = e.z;
        else
            s.floor_z = e.z;
    } else {
        s.floor_z = e.z;
        s.ceiling_z = s.floor_z;
    }
    if (s.ceiling_flags & SURF_SKY) {
        // A ceiling that has been lowered must not be drawn as sky, so the flag is removed and
        // t[3] remembers it. When only the floor moves the ceiling is untouched and keeps its sky.
        s.ceiling_flags &= ~SURF_SKY;
        a.t[3] = 1;
        if (e.parent_sprite == 0 && e.angle == 512) {
            s.ceiling_flags |= SURF_SKY;
            a.t[3] = 0;
        }
    }
    s.ceiling_shade = s.floor_shade;
    if (e.angle == 512)
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
            int16_t o = walls[w].other_sector;
            // The first neighbour without a sky supplies the ceiling picture and shade.
            if (o >= 0 && o < num_sectors && !(sectors[o].ceiling_flags & SURF_SKY)) {
                s.ceiling_tile = sectors[o].ceiling_tile;
                s.ceiling_shade = sectors[o].ceiling_shade;
                break;
            }
        }
}

// the wall of the sector whose point is nearest (x, y), other than `except`
int16_t nearest_wall_point(const SectorRecord &s, int32_t x, int32_t y, int16_t except)
{
    int16_t best = -1;
    int32_t best_d = 0;
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
        if (w == except)
            continue;
        int32_t d = game_dist2d(walls[w].x - x, walls[w].y - y);
        // A strict comparison, so of two equally near points the lower wall number is kept. The
        // result is -1 if no other wall exists.
        if (best < 0 || d < best_d) {
            best = int16_t(w);
            best_d = d;
        }
    }
    return best;
}

void tag_untagged_walls(const SectorRecord &s)
{
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++)
        if (walls[w].hitag == 0)
            walls[w].hitag = 9999;
}

void setup_moving_sector(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];

    if (e.lotag == 0) {
        if (s.lotag == 30) {
            e.radius = e.pal != 0 ? 1 : 0;
            a.t[3] = s.floor_z;
            s.hitag = i;
        }
        // The pivot is the type 1 effector with the same hitag, and the sector cannot rotate
        // without it.
        int16_t pivot = find_effector_slot(1, 1, e.hitag, -1);
        if (pivot < 0)
            setup_fatal("Found lonely Sector Effector (lotag 0) at (%ld,%ld)\n", e.x, e.y);
        // This has to come before the offsets are taken, since they are measured from the
        // effector's position and so from the pivot.
        if (e.angle == 512) {
            e.x = sprites[pivot].x;
            e.y = sprites[pivot].y;
        }
        e.parent_sprite = pivot;
    }

    EffectorWallOffsets &o = effector_wall_offsets;
    // Saved before the loop advances the count, so it points at this sector's first slot.
    a.t[1] = o.count;
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
        // at most 2047 slots in a level; a count a saved game spoilt is refused as well
        if (o.count < 0 || o.count + 1 > EFFECTOR_WALL_SLOTS - 1)
            setup_fatal("Too many moving sectors at (%ld,%ld).\n", walls[w].x, walls[w].y);
        // With the effector at 1000 and a wall at 1512 the offset is 512; once the effector is at
        // 1100 and unturned, the wall is placed at 1612.
        o.x[o.count] = walls[w].x - e.x;
        o.y[o.count] = walls[w].y - e.y;
        o.count++;
    }

    switch (e.lotag) {
    case 30: case 6: case 14: case 5: {
        // The sector's hitag is read here because the next line replaces it with the effector's
        // index.
        e.strength = s.hitag == -1 ? 0 : 1;
        s.hitag = i;
        int16_t track = -1;
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count && track < 0; w++) {
            int16_t n = walls[w].other_sector;
            // The track is the first neighbour with hitag 0 and a lotag below 3.
            if (n >= 0 && n < num_sectors && sectors[n].hitag == 0 && sectors[n].lotag < 3)
                track = n;
        }
        if (track < 0)
            setup_fatal("Subway found no zero'd sectors with locators\nat (%ld,%ld).\n", e.x, e.y);
        e.parent_sprite = -1;
        a.t[0] = track;
        if (e.lotag != 30)
            a.t[3] = e.hitag;
        break;
    }
    case 16:
        a.t[3] = s.ceiling_z;
        break;
    case 26:
        a.t[3] = e.x;
        a.t[4] = e.y;
        // The shade only chooses the direction of vel_z and is then cleared.
        e.vel_z = e.shade == s.floor_shade ? -256 : 256;
        e.shade = 0;
        break;
    case 2:
        // The slope is kept for the earthquake to restore, and the floor lies flat until then.
        a.t[5] = s.floor_slope;
        s.floor_slope = 0;
        break;
    }
}

// Returns false when the type ends its set-up in its own list.
bool setup_by_type(int16_t i)
{
    SpriteRecord &e = sprites[i];
    ActorExtraRecord &a = actors[i];
    SectorRecord &s = sectors[e.sector];
    switch (e.lotag) {
    case 1:
        e.parent_sprite = -1;
        a.t[0] = 1;
        break;
    case 3:
        // Saved before the next line overwrites it, as this is the shade the steady light returns
        // to.
        a.t[3] = s.floor_shade;
        s.floor_shade = s.ceiling_shade = e.shade;
        e.parent_sprite = int16_t(packed_palettes(s));
        for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
            // An odd hitag keeps a wall out, so 3 is skipped as well as 1.
            if (walls[w].hitag & 1)
                continue;
            walls[w].shade = e.shade;
            int16_t o = walls[w].other_wall;
            if ((walls[w].flags & WALL_SWAP_LOWER) && o >= 0 && o < num_walls)
                walls[o].shade = e.shade;
        }
        break;
    case 4:
        a.t[2] = s.floor_shade;
        e.parent_sprite = int16_t(packed_palettes(s));
        a.t[3] = brightest_wall_shade(s);
        break;
    case 7: case 23:
        setup_transporter(i);
        // The transporter is already in its own list, and false stops the caller from moving it to
        // the effector list.
        return false;
    case 9:
        // A tagged sector whose ceiling is more than 1024 from the sprite counts as open, which
        // effector_tick_shade_steps reads to choose its direction.
        if (s.lotag != 0 && eng_abs(s.ceiling_z - e.z) > 1024)
            s.lotag |= SECTOR_OPEN;
        [[fallthrough]];
    case 8:
        // These three are the upper limits of the shade steps for floor, ceiling and walls; t[3]
        // is the size of a step.
        a.t[0] = s.floor_shade;
        a.t[1] = s.ceiling_shade;
        a.t[2] = brightest_wall_shade(s);
        a.t[3] = 1;
        break;
    case 11:
        a.t[3] = e.angle > 1024 ? 2 : -2;
        setup_moving_sector(i);
        break;
    case 12:
        a.t[1] = s.floor_shade;
        a.t[2] = s.ceiling_shade;
        break;
    case 13:
        setup_opening(i);
        break;
    case 17: {
        a.t[2] = s.floor_z;
        // with no neighbour that way the elevator's own height stands in
        int16_t above = eng_next_sector_by_z(e.sector, s.floor_z, ENG_BY_CEILINGS, ENG_UP);
        int16_t below = eng_next_sector_by_z(e.sector, s.ceiling_z, ENG_BY_FLOORS, ENG_DOWN);
        a.t[3] = above >= 0 ? sectors[above].ceiling_z : s.ceiling_z;
        a.t[4] = below >= 0 ? sectors[below].floor_z : s.floor_z;
        if (connection_count < 2) {
            interp_add(&s.floor_z);
            interp_add(&s.ceiling_z);
        }
        break;
    }
    case 18:
        if (e.angle == 512) {
            // The map height is saved first; a nonzero palette then makes the surface start at the
            // sprite's height.
            a.t[1] = s.ceiling_z;
            if (e.pal != 0)
                s.ceiling_z = e.z;
        } else {
            a.t[1] = s.floor_z;
            if (e.pal != 0)
                s.floor_z = e.z;
        }
        e.hitag = int16_t(e.hitag * 4);
        break;
    case 19:
        e.parent_sprite = -1;
        break;
    case 20: {
        int16_t first = nearest_wall_point(s, e.x, e.y, -1);
        a.t[1] = first;
        // Leaving out the first result gives the second nearest wall point.
        a.t[2] = nearest_wall_point(s, e.x, e.y, first);
        break;
    }
    case 24:
        e.vel_y = int16_t(e.vel_y * 2);
        break;
    case 25:
        a.t[3] = s.ceiling_z;
        a.t[4] = 1;
        s.ceiling_z = e.z;
        interp_add(&s.ceiling_z);
        break;
    case 27:
        if (demo_state == 1) {
            // Undoes the hiding and zero size that actor_setup_effector has just applied.
            e.size_x = e.size_y = 64;
            e.cstat &= ~CSTAT_INVISIBLE;
        }
        break;
    case 28:
        a.t[5] = 65;
        break;
    case 31:
        a.t[1] = s.floor_z;
        // Angle 1536 leaves the floor at its map height; otherwise it starts at the sprite's.
        // Either way t[1] holds the map height.
        if (e.angle != 1536)
            s.floor_z = e.z;
        tag_untagged_walls(s);
        interp_add(&s.floor_z);
        break;
    case 32:
        a.t[1] = s.ceiling_z;
        a.t[2] = e.hitag;
        if (e.angle != 1536)
            s.ceiling_z = e.z;
        tag_untagged_walls(s);
        interp_add(&s.ceiling_z);
        break;
    case 35:
        s.ceiling_z = e.z;
        // the height the ceiling rises back to after each fall
        a.t[4] = e.z;
        break;
    case 0: case 2: case 5: case 6: case 14: case 15: case 16: case 26: case 30:
        setup_moving_sector(i);
        break;
    default:
        break;
    }
    return true;
}

bool registers_walls(int16_t type)
{
    switch (type) {
    case 6: case 14: case 30:
        // These three types are registered only with fewer than two connected players.
        return connection_count < 2;
    case 0: case 1: case 5: case 11: case 15: case 16: case 26:
        return true;
    default:
        return false;
    }
}

} // namespace

void actor_setup_effector(int16_t i)
{
    SpriteRecord &e = sprites[i];
    // Checked before anything else, because the lines below use the sector as an index.
    if (e.sector < 0 || e.sector >= num_sectors) {
        actor_remove(i);
        return;
    }
    // Comes before the set-up by type, which may change it: type 24 doubles it.
    e.vel_y = sectors[e.sector].aux;
    e.cstat |= CSTAT_INVISIBLE;
    e.size_x = e.size_y = 0;
    if (!setup_by_type(i))
        return;

    if (e.lotag == 6 || e.lotag == 14) {
        int16_t sound = sector_trigger_sound(e.sector, i);
        // Sound 75 stands in when the sector has no sound of its own.
        actors[i].seen_x = sound >= 0 ? sound : 75;
    }
    if (registers_walls(e.lotag))
        interp_add_sector_walls(i);

    switch (e.lotag) {
    case 40: case 41: case 43: case 44: case 45:
        // These types go to a different list, so the runner's walk does not reach them.
        eng_relink_sprite_status(i, STAT_ROOM_OVER_ROOM);
        break;
    default:
        eng_relink_sprite_status(i, STAT_EFFECTOR);
        break;
    }
}

void interp_add_sector_walls(int16_t sprite)
{
    const SectorRecord &s = sectors[sprites[sprite].sector];
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
        interp_add(&walls[w].x);
        interp_add(&walls[w].y);
        int16_t o = walls[w].other_wall;
        if (o < 0 || o >= num_walls)
            continue;
        interp_add(&walls[o].x);
        interp_add(&walls[o].y);
        // The wall across runs the other way, so its next point is the far side's copy of this
        // wall's start. All copies of a corner have to be registered or the two sides would
        // separate while drawn between ticks. Adjacent walls can pass the same coordinate again.
        int16_t n = walls[o].next_point;
        if (n < 0 || n >= num_walls)
            continue;
        interp_add(&walls[n].x);
        interp_add(&walls[n].y);
    }
}

void sector_effector_move_walls(int16_t e)
{
    SpriteRecord &s = sprites[e];
    // Only the effector's coordinates change here; callers relink the sprite afterwards, as
    // effector_move_and_place does.
    s.x += int32_t((int64_t(s.vel_x) * eng_cos(s.angle)) >> 14);
    s.y += int32_t((int64_t(s.vel_x) * eng_sin(s.angle)) >> 14);
    const SectorRecord &sec = sectors[s.sector];
    int32_t j = actors[e].t[1];
    int32_t turn = actors[e].t[2] & 2047;
    // a first slot spoilt by a saved game moves nothing rather than reading past the table
    if (j < 0 || j + sec.wall_count > EFFECTOR_WALL_SLOTS)
        return;
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++, j++) {
        int32_t x, y;
        // The points are turned from the stored offsets and not from where the walls are now, so
        // rounding does not build up over many ticks.
        eng_turn_point(0, 0, effector_wall_offsets.x[j], effector_wall_offsets.y[j], turn, &x, &y);
        eng_move_vertex(int16_t(w), s.x + x, s.y + y);
    }
}
