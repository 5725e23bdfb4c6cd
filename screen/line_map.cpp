// The overhead line map: the edge of the explored area, its one-sided walls,
// the blocking sprites that lie flat or stand against a wall, and the players'
// arrows, turned so that the map's angle points up.
#include "screen/screen.h"

#include <cstdlib>

#include "engine/eng_screen.h"
#include "shell/shell.h"

namespace {

// Projects world points around a centre and hands them to the engine as lines. hud_draw_line_map
// builds one MapTransform and passes it to each step; the steps visit the seen sectors in separate
// passes, so later ones draw over earlier ones. Coordinates stay 64-bit through the arithmetic and
// are clamped to 32 bits when handed over. The player arrows differ: they are screen tiles and
// take 16 fraction bits instead of 12.
constexpr int32_t COLOUR_OUTLINE = 24;
constexpr int32_t COLOUR_SPRITE = 71;
constexpr int32_t COLOUR_BLOCKING_SPRITE = 234;
constexpr int16_t TILE_ARROW = 1400;
constexpr int16_t TILE_TRIPWIRE = 2567;

// One bit per sector, eight to a byte, in the layout that overlay_mark_seen writes.
bool seen(int32_t sector) { return seen_sectors[sector >> 3] & (1 << (sector & 7)); }
bool tile_ok(int32_t t) { return t >= 0 && t < ENG_MAX_TILES; }

// map units from the centre to screen pixels with 12 fraction bits, about
// the centre (the screen's centre is added by the caller)
struct MapTransform {
    // Sine terms of the rotation, already multiplied by the zoom. The second pair also carries the
    // view aspect and serves the vertical axis only.
    int64_t xv, yv, xv2, yv2;
    int32_t cx, cy;

    MapTransform(int32_t x, int32_t y, int32_t zoom, int32_t angle) : cx(x), cy(y)
    {
        // A full turn is 2048. At angle 1536 the first sine is at its peak and the second is 0, so
        // the map is scaled but not turned.
        xv = int64_t(eng_sin(-angle)) * zoom;
        yv = int64_t(eng_sin(1536 - angle)) * zoom;
        xv2 = (xv * eng_view_aspect) >> 16;
        yv2 = (yv * eng_view_aspect) >> 16;
    }
    void relative(int32_t px, int32_t py, int64_t *sx, int64_t *sy) const
    {
        // Widened before subtracting, since the distance between two far points may not fit in 32
        // bits.
        int64_t dx = int64_t(px) - cx, dy = int64_t(py) - cy;
        *sx = (dx * xv + -dy * yv) >> 16;
        *sy = (dy * xv2 + dx * yv2) >> 16;
    }
};

// Pins far points to the 32-bit limits; a plain cast could wrap them round to the opposite side of
// the screen.
int32_t clamp32(int64_t v)
{
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

void line(const MapTransform &m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    int64_t ax, ay, bx, by;
    m.relative(x1, y1, &ax, &ay);
    m.relative(x2, y2, &bx, &by);
    // Half the screen with 12 fraction bits: a width of 320 gives 320 << 11, which is 160 << 12.
    int64_t ox = int64_t(eng_screen_width) << 11, oy = int64_t(eng_screen_height) << 11;
    scene_engine.draw_line_screen(clamp32(ax + ox), clamp32(ay + oy), clamp32(bx + ox),
                                  clamp32(by + oy), colour);
}

void wall_line(const MapTransform &m, int32_t w, int32_t colour)
{
    // A wall stores only its start; its end is the start of the next wall in the loop. A bad link
    // drops the line.
    int32_t n = walls[w].next_point;
    if (n < 0 || n >= num_walls)
        return;
    line(m, walls[w].x, walls[w].y, walls[n].x, walls[n].y, colour);
}

template <typename Visit>
void for_each_wall(int32_t s, Visit visit)
{
    const SectorRecord &sec = sectors[s];
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (w >= 0 && w < num_walls)
            visit(w);
}

// step 1: where the explored area meets what has not been seen
void unexplored_edges(const MapTransform &m, int32_t s)
{
    for_each_wall(s, [&](int32_t w) {
        const WallRecord &wall = walls[w];
        int32_t across = wall.other_sector;
        if (wall.other_wall < 0 || wall.other_wall >= num_walls || across < 0 ||
            across >= num_sectors)
            return;
        const SectorRecord &a = sectors[s], &b = sectors[across];
        // An opening with equal floors and ceilings on both sides, and neither 0x30 flag on either
        // side, gets no line, even when the sector beyond is unseen.
        if (a.ceiling_z == b.ceiling_z && a.floor_z == b.floor_z &&
            !((wall.flags | walls[wall.other_wall].flags) & 0x30))
            return;
        if (seen(across))
            return;
        wall_line(m, w, COLOUR_OUTLINE);
    });
}

int32_t x_offset(const SpriteRecord &s)
{
    // The flip negates the sum of the picture's and the sprite's own offset, not just one of them.
    int32_t o = eng_tile_offset_x(s.tile) + s.offset_x;
    return (s.cstat & CSTAT_XFLIP) ? -o : o;
}

void wall_sprite(const MapTransform &m, const SpriteRecord &s, int32_t colour)
{
    // Of the wall-aligned sprites only this tile is drawn; the others pass through without a line.
    if (s.tile != TILE_TRIPWIRE)
        return;
    int64_t o = x_offset(s), w = tile_size_x[s.tile];
    int64_t ax = int64_t(eng_sin(s.angle)) * s.size_x;
    int64_t ay = int64_t(eng_sin(s.angle + 1536)) * s.size_x;
    // Distance from the sprite's position back to its left end. With a width of 32 and no offset
    // the line starts 16 back and then runs the full 32 forward.
    int64_t from = (w >> 1) + o;
    int32_t x1 = clamp32(s.x - ((ax * from) >> 16)), y1 = clamp32(s.y - ((ay * from) >> 16));
    line(m, x1, y1, clamp32(x1 + ((ax * w) >> 16)), clamp32(y1 + ((ay * w) >> 16)), colour);
}

void floor_sprite(const MapTransform &m, const SpriteRecord &s, int32_t colour)
{
    int64_t xs = tile_size_x[s.tile], ys = tile_size_y[s.tile];
    int64_t o = x_offset(s);
    int64_t p = eng_tile_offset_y(s.tile) + s.offset_y;
    if (s.cstat & CSTAT_YFLIP)
        p = -p;
    int64_t sa = eng_sin(s.angle), ca = eng_sin(s.angle + 512);
    // Offset from the sprite's position to the first corner, along its width and its depth, in
    // scaled units before the rotation.
    int64_t gx = s.size_x * (o + (xs >> 1)), gy = s.size_y * (p + (ys >> 1));
    int64_t x[4], y[4];
    x[0] = s.x + ((sa * gx + ca * gy) >> 16);
    y[0] = s.y + ((sa * gy - ca * gx) >> 16);
    x[1] = x[0] + ((-(sa * xs * s.size_x)) >> 16);
    y[1] = y[0] + ((ca * xs * s.size_x) >> 16);
    // The depth edge is worked out once and taken from corners 0 and 1 to give 3 and 2, which
    // keeps the outline a parallelogram.
    int64_t step_x = (ca * ys * s.size_y) >> 16, step_y = (sa * ys * s.size_y) >> 16;
    x[2] = x[1] - step_x;
    y[2] = y[1] - step_y;
    x[3] = x[0] - step_x;
    y[3] = y[0] - step_y;
    for (int32_t i = 0; i < 4; i++) {
        // The mask joins corner 3 back to corner 0 and closes the outline.
        int32_t j = (i + 1) & 3;
        line(m, clamp32(x[i]), clamp32(y[i]), clamp32(x[j]), clamp32(y[j]), colour);
    }
}

// step 2: sprites that block, flat on the floor or against a wall
void sector_sprites(const MapTransform &m, int32_t s, int16_t own)
{
    for (int32_t i = sector_links.head[s]; i >= 0 && i < ENG_MAX_SPRITES;
         i = sector_links.next[i]) {
        const SpriteRecord &spr = sprites[i];
        // The viewed player's own sprite is left out here because player_arrow draws it. The tile
        // check must pass before the tile size arrays are read.
        if (i == own || (spr.cstat & CSTAT_INVISIBLE) || spr.cstat == 257 || spr.size_x == 0 ||
            !(spr.cstat & (CSTAT_BLOCK | CSTAT_HITSCAN)) || !tile_ok(spr.tile))
            continue;
        int32_t colour = (spr.cstat & CSTAT_BLOCK) ? COLOUR_BLOCKING_SPRITE : COLOUR_SPRITE;
        // Sprites with neither alignment bit, or with both, match no case and are not drawn.
        switch (spr.cstat & (CSTAT_WALL_ALIGNED | CSTAT_FLOOR_ALIGNED)) {
        case CSTAT_WALL_ALIGNED: wall_sprite(m, spr, colour); break;
        case CSTAT_FLOOR_ALIGNED: floor_sprite(m, spr, colour); break;
        default: break;
        }
    }
}

// step 3: solid walls with a picture
void one_sided_walls(const MapTransform &m, int32_t s)
{
    for_each_wall(s, [&](int32_t w) {
        int32_t t = walls[w].tile;
        // A tile without a size has no picture, so such a wall stays off the map.
        if (walls[w].other_wall < 0 && tile_ok(t) && tile_size_x[t] != 0 && tile_size_y[t] != 0)
            wall_line(m, w, COLOUR_OUTLINE);
    });
}

// step 4: an arrow per player, the followed player at the centre pointing up
void player_arrow(const MapTransform &m, int16_t n, int32_t zoom, int32_t angle)
{
    const PlayerState &p = players[n];
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES)
        return;
    const SpriteRecord &s = sprites[p.sprite];
    int64_t sx = 0, sy = 0;
    int32_t turn = 0;
    // The followed player keeps zero offset and zero turn. In scroll mode the map is no longer
    // centred on that player, so the arrow is placed like the others.
    if (n != display_player || map_scroll_mode) {
        m.relative(p.x, p.y, &sx, &sy);
        // The mask keeps the turn within 0 to 2047: a player at 100 on a map at 1900 gives -1800,
        // which becomes 248.
        turn = (p.angle - angle) & 2047;
    }
    int16_t tile = TILE_ARROW;
    // While the player moves on the ground the arrow steps through four tiles, one every 16 clock
    // ticks.
    if (s.vel_x > 16 && p.standing_on_floor)
        tile = int16_t(TILE_ARROW + ((game_clock.load(std::memory_order_relaxed) >> 4) & 3));
    // The arrow grows with the player's height above the floor; the limits below keep it readable
    // at any zoom.
    int64_t height = s.size_y + (std::abs(int64_t(p.floor_z) - p.z) >> 8);
    int64_t size = (height * zoom * eng_view_aspect) >> 16;
    size = size < 22000 ? 22000 : size > 131072 ? 131072 : size;
    // Four more bits turn the 12 fraction bits of relative into the 16 that draw_screen_tile
    // takes.
    int64_t x = (sx << 4) + (int64_t(eng_screen_width) << 15);
    int64_t y = (sy << 4) + (int64_t(eng_screen_height) << 15);
    scene_engine.draw_screen_tile(clamp32(x), clamp32(y), int32_t(size), turn, tile, s.shade,
                                  s.pal, (s.cstat & CSTAT_TRANSLUCENT) ? TILE_TRANSLUCENT : 0,
                                  eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2);
}

}  // namespace

void hud_draw_line_map(int32_t x, int32_t y, int32_t zoom, int16_t angle)
{
    MapTransform m(x, y, zoom, angle);
    int16_t own = players[display_player].sprite;
    for (int32_t s = 0; s < num_sectors; s++)
        if (seen(s))
            unexplored_edges(m, s);
    for (int32_t s = 0; s < num_sectors; s++)
        if (seen(s))
            sector_sprites(m, s, own);
    for (int32_t s = 0; s < num_sectors; s++)
        if (seen(s))
            one_sided_walls(m, s);
    int16_t n = player_chain_head;
    // The round count ends the walk even if the chain loops. Players other than the viewed one
    // appear only in game type 1.
    for (int32_t k = 0; k < MAX_PLAYERS && n >= 0 && n < MAX_PLAYERS; k++, n = player_chain_next[n])
        if (n == display_player || game_type == 1)
            player_arrow(m, n, zoom, angle);
}
