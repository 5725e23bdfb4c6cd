// Fallers: decorations that a blast knocks down, with every member of their
// group; each drops after its delay and bursts into scrap near its floor.
#include <algorithm>

#include "actors/actors.h"
#include "script/script.h"

namespace {

// Knocks down groups of decorations sharing a hitag. While t[0] is 0 a member waits for hits; once
// a blast brings one to strength 0 or less, start_group sets t[0] to 1 for the whole group. Each
// member then counts down its own lotag, falls, and is freed in a burst of scrap.
bool blast_tile(int16_t tile)
{
    switch (tile) {
    case 916: case 1079: case 1247: case 1670: case 2605:
        return true;
    default:
        return false;
    }
}

void start_group(int16_t group)
{
    for (int16_t f = status_links.head[STAT_FALLER]; f >= 0; f = status_links.next[f]) {
        SpriteRecord &s = sprites[f];
        if (s.hitag != group)
            continue;
        actors[f].t[0] = 1;
        s.cstat &= ~CSTAT_ONE_SIDED;
        if (s.tile == 1250 || s.tile == 1255)
            s.cstat |= CSTAT_INVISIBLE;
    }
}

void tick_waiting(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // Kept from before the hit, so damage from anything but a blast can be undone.
    int16_t strength = s.strength;
    int16_t hit = actor_take_hit(i);
    if (hit < 0)
        return;
    if (!blast_tile(hit)) {
        // only blasts wear it down
        s.strength = strength;
        actors[i].hit_damage = 0;
    } else if (s.strength <= 0) {
        start_group(s.hitag);
    }
}

void tick_faller(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t start_sector = s.sector;
    if (start_sector < 0 || start_sector >= num_sectors)
        return;
    if (a.t[0] == 0) {
        tick_waiting(i);
    } else if (a.t[0] == 1 && s.lotag >= 1) {
        // The delay drops by 3 a tick: 10 becomes 7, 4, 1, then -2, and that fourth tick sets the
        // kick. The fall starts one tick later.
        s.lotag = int16_t(s.lotag - 3);
        if (s.lotag < 1) {
            int32_t r_speed = eng_rand();
            s.vel_x = int16_t((r_speed + 32) & 63);
            int32_t r_kick = eng_rand();
            // Negative is upward, so the piece hops at 1024 to 2047 before gravity pulls it down.
            s.vel_z = int16_t(-(1024 + (r_kick & 1023)));
        }
    } else if (a.t[0] == 1) {
        if (s.vel_x > 0) {
            s.vel_x = int16_t(s.vel_x - 8);
            actor_move_forward(i, 0x10001);
        }
        int32_t g = gravity;
        if (sector_floor_in_space(s.sector))
            g = 0;
        else if (sector_ceiling_in_space(s.sector))
            g = gravity / 6;
        // The floor is that of the sector where the tick began, even if the move above crossed
        // into another.
        int32_t floor_z = sectors[start_sector].floor_z;
        if (s.z < floor_z - 256) {
            s.vel_z = int16_t(std::min<int32_t>(s.vel_z + g, 6144));
            s.z += s.vel_z;
        }
        if (floor_z - s.z < 4096) {
            int32_t r_pieces = eng_rand();
            // The low three bits give 1 to 8 pieces.
            for (int32_t n = (r_pieces & 7) + 1; n > 0; n--)
                actor_spawn_scrap(i);
            eng_free_sprite(i);
        }
    }
}

} // namespace

void actor_tick_fallers()
{
    actor_walk_list(STAT_FALLER, tick_faller);
}
