// The floor and ceiling probe: what a body at a point stands on and bumps into.
#include "engine/engine.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Scratch lists that clip_gather_sectors fills afresh for a probe: slot i pairs a sector with the
// wall it was reached through. Calls share them, so one probe must finish before another starts.
int16_t probe_sectors[ENG_MAX_SECTORS];
int16_t probe_via[ENG_MAX_SECTORS];

} // namespace

// Starts from the given sector's planes at (x, y), then lets neighbouring sectors and sprites
// narrow the gap. z grows downward, so the nearest ceiling is the largest z and the nearest floor
// the smallest. The hit values name the owner as HIT_SECTOR or HIT_SPRITE plus an index.
void eng_probe_floor_ceiling(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t *ceiling_z,
                             int32_t *ceiling_hit, int32_t *floor_z, int32_t *floor_hit,
                             int32_t radius, int32_t mask)
{
    if (!clip_valid_sector(sector)) {
        *ceiling_z = *floor_z = z;
        *ceiling_hit = *floor_hit = 0;
        return;
    }
    radius = std::max(radius, 0);
    int32_t ceil = eng_ceiling_z_at(sector, x, y), floor = eng_floor_z_at(sector, x, y);
    int32_t ceil_owner = HIT_SECTOR + sector, floor_owner = HIT_SECTOR + sector;
    int32_t wall_mask = mask & 0xFFFF;
    // The high half picks sprites by their cstat bits. Shifting as unsigned keeps a set top bit
    // from spreading: 0x80010000 gives 0x8001.
    int32_t sprite_mask = int32_t(uint32_t(mask) >> 16);

    int32_t count = clip_gather_sectors(sector, int64_t(x) - radius, int64_t(y) - radius,
                                        int64_t(x) + radius, int64_t(y) + radius, wall_mask,
                                        probe_sectors, probe_via);
    // Slot 0 is the start sector, whose via is -1 and must not index walls; its heights are
    // already in ceil and floor.
    for (int32_t i = 1; i < count; i++) {
        // a neighbour's heights at the wall's point nearest the probe
        int16_t o = probe_sectors[i];
        const WallRecord &a = walls[probe_via[i]];
        const WallRecord &b = walls[a.next_point];
        // a plane's height depends on where it is taken only when sloped
        int32_t nx = 0, ny = 0;
        if (clip_sector_sloped(o))
            clip_nearest_on_segment(a.x, a.y, b.x, b.y, x, y, &nx, &ny);
        int32_t c = eng_ceiling_z_at(o, nx, ny), f = eng_floor_z_at(o, nx, ny);
        if (c > ceil) {
            ceil = c;
            ceil_owner = HIT_SECTOR + o;
        }
        if (f < floor) {
            floor = f;
            floor_owner = HIT_SECTOR + o;
        }
    }

    for (int32_t i = 0; i < count && sprite_mask; i++)
        clip_each_sprite(probe_sectors[i], [&](int16_t j) {
            const SpriteRecord &spr = sprites[j];
            if (!(spr.cstat & sprite_mask))
                return;
            ClipSpriteShape shape;
            clip_sprite_shape(spr, &shape);
            bool near;
            switch (shape.kind) {
            case CLIP_FACE: {
                // one right at the probe point is the prober's own body
                if (spr.x == x && spr.y == y)
                    return;
                // With half 128 and radius 128 the reach is 256: an offset of 255 is near, 256 is
                // not.
                int64_t reach = shape.half + radius;
                near = std::abs(shape.x[0] - x) < reach && std::abs(shape.y[0] - y) < reach;
                break;
            }
            case CLIP_WALL_SPRITE:
                near = clip_segment_touches_box(shape.x[0], shape.y[0], shape.x[1], shape.y[1],
                                                int64_t(x) - radius, int64_t(y) - radius,
                                                int64_t(x) + radius, int64_t(y) + radius);
                break;
            default:
                // Here the point itself must be over or under the sprite; radius is not applied.
                near = clip_point_in_footprint(shape, x, y);
                break;
            }
            if (!near)
                return;
            // With z 1000 and floor 4000, a top of 1200 moves the floor to 1200. A sprite that
            // spans z changes neither plane, and a tie leaves the earlier owner.
            if (shape.top >= z) {
                if (shape.top < floor) {
                    floor = shape.top;
                    floor_owner = HIT_SPRITE + j;
                }
            } else if (shape.bottom <= z && shape.bottom > ceil) {
                ceil = shape.bottom;
                ceil_owner = HIT_SPRITE + j;
            }
        });
    *ceiling_z = ceil;
    *ceiling_hit = ceil_owner;
    *floor_z = floor;
    *floor_hit = floor_owner;
}
