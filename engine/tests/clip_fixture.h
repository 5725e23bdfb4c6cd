#pragma once
// Small worlds for the collision tests: sectors from the engine fixture's
// builder, plus sprites, tiles and lookups of walls by their first point.
#include "engine/engine.h"
#include "engine/tests/fixture.h"

constexpr int16_t CLIP_TILE = 7;   // 32 x 16 pixels

inline void clip_reset_tiles()
{
    for (int t = 0; t < ENG_MAX_TILES; t++)
        tile_size_x[t] = tile_size_y[t] = 0;
    tile_size_x[CLIP_TILE] = 32;
    tile_size_y[CLIP_TILE] = 16;
}

// a sprite of CLIP_TILE: size_x 32 makes it 256 wide, size_y 32 makes it 2048 tall
inline int16_t clip_add_sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t cstat,
                               uint8_t radius = 32, int16_t angle = 0, uint8_t size_x = 32,
                               uint8_t size_y = 32)
{
    int16_t s = eng_alloc_sprite(sector, 0);
    SpriteRecord &spr = sprites[s];
    spr.x = x;
    spr.y = y;
    spr.z = z;
    spr.cstat = cstat;
    spr.tile = CLIP_TILE;
    spr.radius = radius;
    spr.angle = angle;
    spr.size_x = size_x;
    spr.size_y = size_y;
    spr.parent_sprite = s;
    return s;
}

// the wall of the sector whose first point is (x, y)
inline int16_t clip_wall_at(int16_t sector, int32_t x, int32_t y)
{
    const SectorRecord &sec = sectors[sector];
    for (int16_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].x == x && walls[w].y == y)
            return w;
    return -1;
}

// applies flags to a portal wall and its other side
inline void clip_set_portal_flags(int16_t wall, int16_t flags)
{
    walls[wall].flags = flags;
    if (walls[wall].other_wall >= 0)
        walls[walls[wall].other_wall].flags = flags;
}
