// The tag search in front of a point: what a use key or an actor could work.
#include "engine/engine.h"

#include <algorithm>

namespace {

// Keeps a sector that the walk enters twice from having its sprites tried again.
ClipSectorMarks sprites_tested;

bool tagged(int32_t mode, int16_t lotag, int16_t hitag)
{
    return ((mode & TAGS_LOTAG) && lotag != 0) || ((mode & TAGS_HITAG) && hitag != 0);
}

} // namespace

// Walks a level ray along angle and reports the first tagged sector, wall and sprite separately,
// so several may be set at once. distance belongs to the nearer of wall and sprite, and to the
// sector only when neither was found.
void eng_search_tags_ahead(int32_t x, int32_t y, int32_t z, int16_t sector, int16_t angle,
                           int16_t *found_sector, int16_t *found_wall, int16_t *found_sprite,
                           int32_t *distance, int32_t range, int32_t mode)
{
    *found_sector = *found_wall = *found_sprite = -1;
    *distance = 0;
    if (!clip_valid_sector(sector) || range <= 0)
        return;
    sprites_tested.next_round();
    // one unit past the range, so that something right at the range is met
    int64_t reach = int64_t(range) + 1;
    ClipSegment seg = {x, y, x + ((eng_cos(angle) * reach) >> 14),
                       y + ((eng_sin(angle) * reach) >> 14)};
    // reach is one more than range, so hits in that last unit are dropped here: for range 1024, t
    // may be at most 1024/1025 of the segment.
    auto within = [&](int64_t t) { return __int128(t) * reach <= __int128(range) << CLIP_T_BITS; };
    auto dist_of = [&](int64_t t) {
        // Adding half a unit before the shift rounds to the nearest whole distance.
        return int32_t((__int128(t) * reach + CLIP_T_ONE / 2) >> CLIP_T_BITS);
    };

    int64_t seg_len = 0;
    int64_t sector_t = 0, wall_t = 0, sprite_t = CLIP_T_ONE + 1;
    int16_t cur = sector;
    // stop_t is where the view ends. It holds a wall's t while that wall is being judged, and goes
    // back to the far end once the ray has passed through.
    int64_t t = 0, stop_t = CLIP_T_ONE;
    for (int32_t steps = 0; steps < 4 * ENG_MAX_SECTORS; steps++) {
        if (!sprites_tested.seen(cur)) {
            sprites_tested.set(cur);
            clip_each_sprite(cur, [&](int16_t j) {
                const SpriteRecord &s = sprites[j];
                if (!tagged(mode, s.lotag, s.hitag))
                    return;
                // The ray has no change in height, so floor-aligned sprites are not met.
                int64_t ts = clip_ray_meets_sprite(s, seg, z, 0, &seg_len);
                if (ts >= 0 && ts < sprite_t && within(ts)) {
                    sprite_t = ts;
                    *found_sprite = j;
                }
            });
        }
        ClipExit ex;
        if (!clip_next_exit(cur, seg, t, &ex) || !within(ex.t))
            break;
        stop_t = ex.t;
        const WallRecord &w = walls[ex.wall];
        // Tested before the neighbour is looked at, so a solid wall can be found too. The first
        // tagged wall is kept while the walk goes on.
        if (*found_wall < 0 && tagged(mode, w.lotag, w.hitag)) {
            *found_wall = int16_t(ex.wall);
            wall_t = ex.t;
        }
        int16_t o = w.other_sector;
        if (!clip_valid_sector(o))
            break;
        // The sector ahead is noted before its opening is tested, so a closed one can still be
        // found. The start sector's own tags are not looked at on the way out.
        if (*found_sector < 0 && tagged(mode, sectors[o].lotag, sectors[o].hitag)) {
            *found_sector = o;
            sector_t = ex.t;
        }
        // a closed sector (floor at its ceiling) or an opening away from z stops the search
        int64_t ex_x, ex_y;
        clip_exit_point(seg, ex, &ex_x, &ex_y);
        int32_t px = int32_t(ex_x), py = int32_t(ex_y);
        if (z <= eng_ceiling_z_at(o, px, py) || z >= eng_floor_z_at(o, px, py))
            break;
        cur = o;
        t = ex.t;
        stop_t = CLIP_T_ONE;
    }
    if (sprite_t > stop_t)
        *found_sprite = -1;                  // behind the wall the search stopped at
    if (*found_wall >= 0 || *found_sprite >= 0) {
        // This default covers just one of the two being found; with both, the smaller t is taken
        // below.
        int64_t near = *found_sprite >= 0 ? sprite_t : wall_t;
        if (*found_wall >= 0 && *found_sprite >= 0)
            near = std::min(wall_t, sprite_t);
        *distance = dist_of(near);
    } else if (*found_sector >= 0) {
        *distance = dist_of(sector_t);
    }
}
