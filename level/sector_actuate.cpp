// Working a sector once by its type: doors, lifts and elevators compute goals
// for the moving-value list; effector-driven types set their effectors' words.
#include "level/level.h"
#include "actors/actors.h"

namespace {

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }
bool valid_wall(int32_t w) { return w >= 0 && w < num_walls; }
bool valid_sprite(int32_t i) { return i >= 0 && i < ENG_MAX_SPRITES; }

// The open state shares lotag with the sector type, so toggling the one bit leaves the type as it
// was.
void flip_open(SectorRecord &sec) { sec.lotag = int16_t(sec.lotag ^ SECTOR_OPEN); }
bool is_open(const SectorRecord &sec) { return (sec.lotag & SECTOR_OPEN) != 0; }

// height of the neighbour found by the search, or false when there is none
bool neighbour_z(int16_t sector, int32_t z, int32_t which, int32_t direction, int32_t *out)
{
    const int16_t n = eng_next_sector_by_z(sector, z, which, direction);
    // On failure *out is left unwritten, so callers either try another direction or give up
    // without reading it.
    if (!valid_sector(n))
        return false;
    *out = which == ENG_BY_FLOORS ? sectors[n].floor_z : sectors[n].ceiling_z;
    return true;
}

// the first effector linked to the sector for which pick is true
template <typename Pick> int16_t effector_in_sector(int16_t sector, Pick pick)
{
    // The list holds every sprite linked to the sector, so the status test is needed to keep out
    // other sprites that happen to carry the same tag.
    for (int16_t j = sector_links.head[sector]; j >= 0; j = sector_links.next[j])
        if (sprites[j].status == 3 && pick(sprites[j]))
            return j;
    return -1;
}

// Finds the centre as the average of the wall points, then picks two walls that start on a centre
// line and slides each together with its two neighbours. A wall at the centre moves outward and
// one away from it moves back in, so the geometry itself tells which way to go and the open bit is
// not consulted.
void sliding_star_door(int16_t sector, int16_t source)
{
    const SectorRecord &sec = sectors[sector];
    const int32_t start = sec.first_wall, end = start + sec.wall_count - 1;
    if (sec.wall_count <= 0 || !valid_wall(start) || !valid_wall(end))
        return;
    // Summed in 64 bits, since many large coordinates could overflow 32.
    int64_t sum_x = 0, sum_y = 0;
    for (int32_t w = start; w <= end; w++) {
        sum_x += walls[w].x;
        sum_y += walls[w].y;
    }
    // The division drops fractions and the tests below are exact, so a point one unit off the
    // centre line is not recognised.
    const int32_t cx = int32_t(sum_x / sec.wall_count), cy = int32_t(sum_y / sec.wall_count);
    int32_t w0 = -1, w1 = -1;
    for (int32_t w = start; w <= end; w++) {
        if (walls[w].x != cx && walls[w].y != cy)
            continue;
        // The first match stays in w0 while w1 is overwritten by each later one, so the pair is
        // the first and last wall on the centre lines.
        if (w0 < 0)
            w0 = w;
        else
            w1 = w;
    }
    if (w1 < 0)
        return;                         // not a star door: fewer than two walls on the centre lines
    // Speed is a sixteenth of aux, so the default 256 gives 16.
    const int32_t speed = sec.aux >> 4;
    for (int32_t w : {w0, w1}) {
        // The wall before the first one is the last one, which takes the sector's walls as a
        // single closed loop.
        const int32_t prev = w - 1 < start ? end : w - 1;
        const int32_t nxt = walls[w].next_point;
        if (!valid_wall(nxt) || !valid_wall(walls[nxt].next_point))
            continue;
        WallRecord &pw = walls[prev], &ww = walls[w], &nw = walls[nxt];
        const int32_t dx = ((pw.x + nw.x) >> 1) - ww.x;
        const int32_t dy = ((pw.y + nw.y) >> 1) - ww.y;
        if (ww.x == cx && ww.y == cy) {
            const WallRecord &beyond = walls[nw.next_point];
            if (dx != 0) {
                // The distance from the next point to the one beyond it is how far all three
                // points travel, which keeps their shape.
                const int32_t d = beyond.x - nw.x;
                sector_start_moving_value(sector, &ww.x, ww.x + d, speed);
                sector_start_moving_value(sector, &pw.x, pw.x + d, speed);
                sector_start_moving_value(sector, &nw.x, nw.x + d, speed);
            } else if (dy != 0) {
                const int32_t d = beyond.y - nw.y;
                sector_start_moving_value(sector, &ww.y, ww.y + d, speed);
                sector_start_moving_value(sector, &pw.y, pw.y + d, speed);
                sector_start_moving_value(sector, &nw.y, nw.y + d, speed);
            }
        } else if (dx != 0) {
            // The tip goes to the centre and its neighbours keep their offset. With cx 0, the tip
            // at -512 and both neighbours at -480, dx is 32 and the goals are 0 and 32.
            sector_start_moving_value(sector, &ww.x, cx, speed);
            sector_start_moving_value(sector, &pw.x, cx + dx, speed);
            sector_start_moving_value(sector, &nw.x, cx + dx, speed);
        } else if (dy != 0) {
            sector_start_moving_value(sector, &ww.y, cy, speed);
            sector_start_moving_value(sector, &pw.y, cy + dy, speed);
            sector_start_moving_value(sector, &nw.y, cy + dy, speed);
        }
        sector_trigger_sound(sector, source);
    }
}

void call_transport_elevator(int16_t sector, int16_t source)
{
    // Only a sprite with tile 1405 can call the elevator; any other source is ignored.
    if (!valid_sprite(source) || sprites[source].tile != 1405)
        return;
    int16_t e = sector_links.head[sector];
    while (e >= 0 && !(sprites[e].tile == 1 && sprites[e].lotag == 17))
        e = sector_links.next[e];
    if (e < 0)
        return;
    if (sprites[source].sector == sector) {
        // the last try that finds a floor decides the direction
        if (sector_start_transport_elevator(e, -1) != 0)
            sector_start_transport_elevator(e, 1);
        else if (sector_start_transport_elevator(e, 1) != 0)
            sector_start_transport_elevator(e, -1);
    } else {
        // Called from outside, the direction follows from the heights: -1 when this sector's floor
        // lies lower, at a larger z, than the effector.
        sector_start_transport_elevator(e, sectors[sector].floor_z > sprites[e].z ? -1 : 1);
    }
}

// lifts try down first, elevators up first; elevators bring their ceiling along
void lift(int16_t sector, int16_t source, bool elevator)
{
    SectorRecord &sec = sectors[sector];
    // The address of floor_z identifies the motion, so a lift already under way ignores further
    // use.
    if (sector_find_moving_value(&sec.floor_z) >= 0)
        return;
    const int32_t first = elevator ? ENG_UP : ENG_DOWN, second = elevator ? ENG_DOWN : ENG_UP;
    int32_t goal;
    // The second direction is searched only if the first finds no neighbour; with neither, nothing
    // moves and no sound is asked for.
    if (!neighbour_z(sector, sec.floor_z, ENG_BY_FLOORS, first, &goal) &&
        !neighbour_z(sector, sec.floor_z, ENG_BY_FLOORS, second, &goal))
        return;
    if (elevator) {
        // Usually negative, because the ceiling has the smaller z. Floor 8192 and ceiling -8192
        // give -16384, so a floor goal of 4096 sends the ceiling to -12288.
        const int32_t room = sec.ceiling_z - sec.floor_z;
        sector_start_moving_value(sector, &sec.floor_z, goal, sec.aux);
        sector_start_moving_value(sector, &sec.ceiling_z, goal + room, sec.aux);
    } else {
        sector_start_moving_value(sector, &sec.floor_z, goal, sec.aux);
    }
    sector_trigger_sound(sector, source);
}

void ceiling_door(int16_t sector, int16_t source)
{
    SectorRecord &sec = sectors[sector];
    int32_t goal = 0;
    if (!is_open(sec) && !neighbour_z(sector, sec.ceiling_z, ENG_BY_CEILINGS, ENG_UP, &goal))
        sec.lotag = int16_t(sec.lotag | SECTOR_OPEN);   // nowhere to open to: close instead
    // Must be a fresh test rather than an else, since the line above may just have set the bit.
    if (is_open(sec)) {
        // A type-9 effector in the sector sets the height at which the door stops closing; without
        // one it closes down to the floor.
        const int16_t stop = effector_in_sector(sector, [](const SpriteRecord &s) { return s.lotag == 9; });
        goal = stop >= 0 ? sprites[stop].z : sec.floor_z;
    }
    flip_open(sec);
    sector_start_moving_value(sector, &sec.ceiling_z, goal, sec.aux);
    sector_trigger_sound(sector, source);
}

void floor_door(int16_t sector, int16_t source)
{
    SectorRecord &sec = sectors[sector];
    int32_t below;
    const int32_t k = sector_find_moving_value(&sec.floor_z);
    if (k >= 0) {
        // reversed in mid-motion: only the goal changes, so it jumps there next step
        int32_t &goal = moving_values.moving_goal[k];
        // A door not heading for its ceiling is sent there, and one that is gets the next lower
        // neighbouring floor. If no such floor exists, the goal stays.
        if (goal != sec.ceiling_z)
            goal = sec.ceiling_z;
        else if (neighbour_z(sector, sec.ceiling_z, ENG_BY_FLOORS, ENG_DOWN, &below))
            goal = below;
        return;
    }
    int32_t goal = sec.ceiling_z;
    // The heights, not the open bit, decide the direction: a floor touching the ceiling is closed
    // and goes down, and any other goes up to the ceiling.
    if (sec.ceiling_z == sec.floor_z) {
        // Leaves before the open bit is flipped, so a door with nowhere to go keeps its state.
        if (!neighbour_z(sector, sec.ceiling_z, ENG_BY_FLOORS, ENG_DOWN, &below))
            return;
        goal = below;
    }
    flip_open(sec);
    // The sound is asked for only if the motion was accepted, which a result other than -1 shows.
    if (sector_start_moving_value(sector, &sec.floor_z, goal, sec.aux) != -1)
        sector_trigger_sound(sector, source);
}

void split_door(int16_t sector, int16_t source)
{
    SectorRecord &sec = sectors[sector];
    int32_t floor_goal, ceiling_goal;
    if (is_open(sec)) {
        // Both halves meet in the middle: ceiling -8192 and floor 0 close at -4096. Opening
        // instead needs a lower neighbouring floor and a higher neighbouring ceiling, or nothing
        // happens.
        floor_goal = ceiling_goal = (sec.ceiling_z + sec.floor_z) >> 1;
    } else if (!neighbour_z(sector, sec.floor_z, ENG_BY_FLOORS, ENG_DOWN, &floor_goal) ||
               !neighbour_z(sector, sec.ceiling_z, ENG_BY_CEILINGS, ENG_UP, &ceiling_goal)) {
        return;
    }
    sector_start_moving_value(sector, &sec.floor_z, floor_goal, sec.aux);
    sector_start_moving_value(sector, &sec.ceiling_z, ceiling_goal, sec.aux);
    flip_open(sec);
    sector_trigger_sound(sector, source);
}

// Turns all leaves that share a hitag, starting from an idle type-11 effector in the used sector.
// If none there is idle, the use is ignored.
void swinging_door(int16_t sector)
{
    int16_t first = -1;
    for (int16_t j = status_links.head[3]; j >= 0 && first < 0; j = status_links.next[j])
        if (sprites[j].lotag == 11 && sprites[j].sector == sector && actors[j].t[4] == 0)
            first = j;
    if (first < 0)
        return;
    // Read before any leaf is flipped, so that leaves already in the other state are left alone
    // and the group ends up agreeing.
    const bool b = is_open(sectors[sector]);
    const int16_t group = sprites[first].hitag;
    bool sounded = false;
    for (int16_t j = status_links.head[3]; j >= 0; j = status_links.next[j]) {
        const SpriteRecord &e = sprites[j];
        if (e.lotag != 11 || e.hitag != group || actors[j].t[4] != 0 || !valid_sector(e.sector))
            continue;
        SectorRecord &own = sectors[e.sector];
        if (is_open(own) != b)
            continue;
        flip_open(own);
        actors[j].t[4] = 1;
        // The sign changes with each use, so the next one turns the leaf back.
        actors[j].t[3] = -actors[j].t[3];
        // A door of several leaves asks for its sound once, from the first leaf set in motion.
        if (!sounded) {
            sector_trigger_sound(sector, j);
            sounded = true;
        }
    }
}

void sliding_door(int16_t sector)
{
    const int16_t j = effector_in_sector(sector, [](const SpriteRecord &s) { return s.lotag == 15; });
    if (j < 0)
        return;
    const int16_t group = sprites[j].hitag;
    for (int16_t i = status_links.head[3]; i >= 0; i = status_links.next[i]) {
        SpriteRecord &e = sprites[i];
        if (e.lotag != 15 || e.hitag != group || !valid_sector(e.sector))
            continue;
        SectorRecord &own = sectors[e.sector];
        flip_open(own);
        e.angle = int16_t(e.angle + 1024);
        // Looks at t[4] before it is rewritten below; a leaf whose word is still nonzero gets a
        // second sound call.
        if (actors[i].t[4] != 0)
            sector_trigger_sound(e.sector, i);
        sector_trigger_sound(e.sector, i);
        // Depends on the flip above having been made: 1 for a leaf now opening, 2 for one now
        // closing.
        actors[i].t[4] = is_open(own) ? 1 : 2;
    }
}

// Combines two door types by lending the sector each type in turn and calling sector_actuate again
// for it. The type must be put back at the end, or the next use would work only the star part.
void split_star_door(int16_t sector, int16_t source)
{
    SectorRecord &sec = sectors[sector];
    if (sector_find_moving_value(&sec.ceiling_z) >= 0)
        return;
    // Only the low byte is exchanged, so the open bit that the split step flips survives. An open
    // 0x801A becomes 0x8016, then 0x0016, 0x0009 and finally 0x001A.
    auto with_type = [&](int16_t type) { sec.lotag = int16_t((sec.lotag & 0xff00) | type); };
    sector_sound_suppressed = 1;
    with_type(22);
    sector_actuate(sector, source);
    sector_sound_suppressed = 0;        // one-shot: a split step that found no room leaves it unused
    with_type(9);
    sector_actuate(sector, source);
    with_type(26);
}

void rising_door_with_teeth(int16_t sector, int16_t source)
{
    SectorRecord &sec = sectors[sector];
    int32_t goal;
    // Both searches start from the ceiling: an open door comes down to the nearest lower
    // neighbouring floor, a closed one rises to a higher neighbouring ceiling. Failure returns
    // before any effector is touched.
    if (is_open(sec) ? !neighbour_z(sector, sec.ceiling_z, ENG_BY_FLOORS, ENG_DOWN, &goal)
                     : !neighbour_z(sector, sec.ceiling_z, ENG_BY_CEILINGS, ENG_UP, &goal))
        return;
    for (int16_t i = status_links.head[3]; i >= 0; i = status_links.next[i]) {
        const SpriteRecord &e = sprites[i];
        if (e.lotag != 22 || e.hitag != sec.hitag)
            continue;
        // Negated on each use, so 256 becomes -256 and then 256 again, reversing the motion each
        // time.
        if (valid_sector(e.sector))
            sectors[e.sector].aux = int16_t(-sectors[e.sector].aux);
        actors[i].t[0] = sector;
        actors[i].t[1] = 1;
    }
    flip_open(sec);
    sector_start_moving_value(sector, &sec.ceiling_z, goal, sec.aux);
    sector_trigger_sound(sector, source);
}

}  // namespace

// The entry point for working a sector once, and also called back by split_star_door with a
// borrowed type. Moving doors and lifts hand goals to the moving-value list, while effector types
// only set words for the effectors to act on. A sector number out of range or an unlisted type
// does nothing.
void sector_actuate(int16_t sector, int16_t source)
{
    if (!valid_sector(sector))
        return;
    SectorRecord &sec = sectors[sector];
    // The mask strips the two top bits, so a door is recognised whether its open bit is set or
    // not.
    switch (sec.lotag & 0x3fff) {
    case 9:
        sliding_star_door(sector, source);
        break;
    case 15:
        call_transport_elevator(sector, source);
        break;
    case 16:
    case 17:
        lift(sector, source, false);
        break;
    case 18:
    case 19:
        lift(sector, source, true);
        break;
    case 20:
        ceiling_door(sector, source);
        break;
    case 21:
        floor_door(sector, source);
        break;
    case 22:
        split_door(sector, source);
        break;
    case 23:
        swinging_door(sector);
        break;
    case 25:
        sliding_door(sector);
        break;
    case 26:
        split_star_door(sector, source);
        break;
    case 27: {
        const int16_t e = effector_in_sector(sector, [](const SpriteRecord &s) { return (s.lotag & 0xff) == 20; });
        if (e < 0)
            break;
        flip_open(sec);
        // Read after the flip, so 1 means opening and 2 closing.
        actors[e].t[0] = is_open(sec) ? 1 : 2;
        sector_trigger_sound(sector, source);
        break;
    }
    case 28: {
        const int16_t first = effector_in_sector(sector, [](const SpriteRecord &s) { return (s.lotag & 0xff) == 21; });
        if (first < 0)
            break;
        const int16_t group = sprites[first].hitag;
        // Starts each effector of the group that is at rest; those with a nonzero t[0] carry on
        // undisturbed.
        for (int16_t i = status_links.head[3]; i >= 0; i = status_links.next[i])
            if ((sprites[i].lotag & 0xff) == 21 && actors[i].t[0] == 0 && sprites[i].hitag == group)
                actors[i].t[0] = 1;
        sector_trigger_sound(sector, source);
        break;
    }
    case 29:
        rising_door_with_teeth(sector, source);
        break;
    case 30: {
        // In this type and the next, the sector's hitag is a sprite index rather than a group tag,
        // hence the range check.
        const int16_t e = sec.hitag;
        if (!valid_sprite(e))
            break;
        if (actors[e].temp_word == 0 || actors[e].temp_word == 256)
            sector_trigger_sound(sector, source);
        // Alternates between 1 and 3, and any other value becomes 1 first.
        sprites[e].strength = sprites[e].strength == 1 ? 3 : 1;
        break;
    }
    case 31: {
        const int16_t e = sec.hitag;
        if (!valid_sprite(e))
            break;
        // A nonzero word is not overwritten, though the sound is asked for either way.
        if (actors[e].t[4] == 0)
            actors[e].t[4] = 1;
        sector_trigger_sound(sector, source);
        break;
    }
    default:
        break;
    }
}
