// The extra passes of a view: the nearest mirror, the room-over-room views
// through floor and ceiling markers, and a camera's view into a picture.
#include "screen/screen.h"

#include "actors/actors.h"
#include "level/level.h"
#include "shell/shell.h"

// Draws additional views of the world, each from a viewpoint other than the player's own. The
// mirror and room-over-room passes start only when their marker tile's bit in drawn_tiles shows
// that it was drawn, and testing the bit clears it. The three passes share one order: render the
// world, adjust the visible sprites for that viewpoint, then draw the masked surfaces. The
// room-over-room pass moves real floors or ceilings while it draws, so it keeps the old values in
// these two arrays, indexed by sector, and puts them back before it returns.
int32_t ror_saved_z[1024];
int32_t ror_saved_tile[1024];

namespace {

constexpr int16_t TILE_EFFECTOR = 1;

// One bit per tile: tile 13 is bit 5 of byte 1. Reading also clears the bit, so a second call
// answers false until something sets it again.
bool take_drawn_bit(int32_t tile)
{
    uint8_t &byte = drawn_tiles[tile >> 3];
    uint8_t bit = uint8_t(1 << (tile & 7));
    bool was = byte & bit;
    byte &= uint8_t(~bit);
    return was;
}

bool is_effector(int16_t i, int16_t lotag, int16_t hitag)
{
    // A freed slot may still hold old tags, so the list number is tested as well.
    const SpriteRecord &s = sprites[i];
    return s.status != ENG_FREE_LIST && s.tile == TILE_EFFECTOR && s.lotag == lotag &&
           s.hitag == hitag;
}

int16_t find_effector(int16_t lotag, int16_t hitag)
{
    for (int16_t i = 0; i < ENG_MAX_SPRITES; i++)
        if (is_effector(i, lotag, hitag))
            return i;
    return -1;
}

void effector_starts_pass(int16_t i, int32_t x, int32_t y, int32_t z, int32_t angle,
                          int32_t horizon, int32_t fraction)
{
    // Only a marker in the viewed player's own sector can start a pass.
    int16_t lotag = sprites[i].lotag;
    if (lotag >= 42 && lotag <= 45 && sprites[i].sector == players[display_player].sector)
        scene_room_over_room_pass(i, x, y, z, angle, horizon, fraction);
}

}  // namespace

void scene_room_over_room(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                          int32_t fraction)
{
    // the viewing kinds 43-45 are kept in their own list, so both are walked
    for (int16_t list : {int16_t(STAT_EFFECTOR), int16_t(STAT_ROOM_OVER_ROOM)})
        actor_walk_list(list, [&](int16_t i) {
            effector_starts_pass(i, x, y, z, angle, horizon, fraction);
        });
}

void scene_room_over_room_pass(int16_t effector, int32_t x, int32_t y, int32_t z, int32_t angle,
                               int32_t horizon, int32_t fraction)
{
    const SpriteRecord &e = sprites[effector];
    // The angle is tested first, so a marker with another angle leaves the bit for the next one in
    // the walk.
    if (e.angle != 512 || !take_drawn_bit(TILE_ROR_MARKER))
        return;
    // Kinds 42 and 44 view from a 40 into its 41 partner; 43 and 45 go the other way, from a 41
    // into its 40.
    int16_t wanted = (e.lotag == 42 || e.lotag == 44) ? 40 : 41;
    int16_t first = find_effector(wanted, e.hitag);
    // Without a matching reference sprite the marker itself serves as the origin of the shift
    // below.
    if (first < 0)
        first = effector;
    int16_t hitag = sprites[first].hitag;
    int16_t other_type = wanted == 40 ? 41 : 40;
    int16_t other = find_effector(other_type, hitag);
    if (other < 0 || sprites[other].sector < 0 || sprites[other].sector >= num_sectors)
        return;   // no partner: nothing to look into

    // open the marked floors (or ceilings) once per sector, even when two
    // markers stand in one, so that the restore gives back the map exactly
    static int16_t changed[ENG_MAX_SECTORS];
    // Must be false throughout when the pass ends, which the restore loop sees to; a flag left set
    // would keep its sector closed in later passes.
    static bool is_changed[ENG_MAX_SECTORS];
    int32_t count = 0;
    for (int16_t k = 0; k < ENG_MAX_SPRITES; k++) {
        if (!is_effector(k, int16_t(other_type + 2), hitag))
            continue;
        int16_t s = sprites[k].sector;
        if (s < 0 || s >= num_sectors || is_changed[s])
            continue;
        is_changed[s] = true;
        changed[count++] = s;
        SectorRecord &sec = sectors[s];
        if (other_type == 40) {
            ror_saved_z[s] = sec.floor_z;
            ror_saved_tile[s] = sec.floor_tile;
            // Moves the floor in whole steps of 32768 until it lies below the viewer, z growing
            // downwards. With floor 20000 and z 100000 the step count is 80000 / 32768 + 1 = 3,
            // giving 118304.
            sec.floor_z += ((z - sec.floor_z) / 32768 + 1) * 32768;
            sec.floor_tile = TILE_ROR_MARKER;
        } else {
            ror_saved_z[s] = sec.ceiling_z;
            ror_saved_tile[s] = sec.ceiling_tile;
            // The same towards the other side: the ceiling ends above the viewer. With ceiling
            // 100000 and z 50000 the count is -1 - 1 = -2, giving 34464.
            sec.ceiling_z += ((z - sec.ceiling_z) / 32768 - 1) * 32768;
            sec.ceiling_tile = TILE_ROR_MARKER;
        }
    }

    const SpriteRecord &f = sprites[first], &o = sprites[other];
    // The viewer keeps its offset from the first sprite when moved to the partner: x 1100 with the
    // pair at 1000 and 5000 becomes 5100. The height is not shifted.
    scene_engine.render_world(o.x + (x - f.x), o.y + (y - f.y), z, angle, horizon, o.sector);
    scene_adjust_visible_sprites(x, y, angle, fraction);
    scene_engine.render_masked();

    // Undone after the masked pass, so that both drawing steps see the opened heights.
    for (int32_t i = count - 1; i >= 0; i--) {
        int16_t s = changed[i];
        SectorRecord &sec = sectors[s];
        if (other_type == 40) {
            sec.floor_z = ror_saved_z[s];
            sec.floor_tile = int16_t(ror_saved_tile[s]);
        } else {
            sec.ceiling_z = ror_saved_z[s];
            sec.ceiling_tile = int16_t(ror_saved_tile[s]);
        }
        is_changed[s] = false;
    }
}

void scene_draw_mirror(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon,
                       int32_t fraction)
{
    if (!take_drawn_bit(TILE_MIRROR))
        return;
    // the bit says some mirror surface showed; the list may still be empty
    int32_t best = -1, best_dist = 0;
    for (int32_t i = 0; i < mirrors.count && i < MAX_MIRRORS; i++) {
        int16_t w = mirrors.wall[i];
        if (w < 0 || w >= num_walls)
            continue;
        // Distance is the sum of both axis differences to the wall's first point, which needs no
        // square root; on a tie the earlier mirror stays.
        int32_t d = eng_abs(walls[w].x - x) + eng_abs(walls[w].y - y);
        if (best < 0 || d < best_dist) {
            best = i;
            best_dist = d;
        }
    }
    if (best < 0)
        return;
    int16_t wall = mirrors.wall[best], sector = mirrors.sector[best];
    // Checked for the nearest mirror alone; if it fails, no other mirror is tried.
    if (walls[wall].over_tile != TILE_MIRROR || sector < 0 || sector >= num_sectors)
        return;
    int32_t mx, my;
    int16_t mangle;
    scene_engine.mirror_begin(x, y, z, angle, horizon, wall, sector, &mx, &my, &mangle);
    int32_t v = eng_visibility;
    // Three quarters of the visibility for the reflection, 512 becoming 256 + 128 = 384; the old
    // value is put back at the end.
    eng_visibility = (v >> 1) + (v >> 2);
    scene_engine.render_world(mx, my, z, mangle & 2047, horizon, sector + ENG_MIRROR_SECTOR_FLAG);
    drawing_mirror_or_camera = 1;
    scene_adjust_visible_sprites(mx, my, mangle & 2047, fraction);
    drawing_mirror_or_camera = 0;
    scene_engine.render_masked();
    scene_engine.mirror_finish();
    eng_visibility = v;
}

void game_render_camera_to_tile(int16_t camera, int16_t tile)
{
    if (camera < 0 || camera >= ENG_MAX_SPRITES || tile < 0 || tile >= ENG_MAX_TILES)
        return;
    // The tile's pixels must be in memory before they can serve as a drawing target.
    if (!tile_pixels[tile])
        eng_fetch_tile(tile);
    const SpriteRecord &c = sprites[camera];
    // The height is passed before the width; the picture is turned into place by the last call,
    // once the normal target is back.
    scene_engine.draw_into_tile(tile, tile_size_y[tile], tile_size_x[tile]);
    // The sprite's shade field holds the camera's tilt: shade 0 gives horizon 100, the value a
    // reset player gets.
    scene_engine.render_world(c.x, c.y, c.z, c.angle & 2047, c.shade + 100, c.sector);
    drawing_mirror_or_camera = 1;
    scene_adjust_visible_sprites(c.x, c.y, c.angle & 2047, VIEW_FULL);
    drawing_mirror_or_camera = 0;
    scene_engine.render_masked();
    scene_engine.restore_target();
    eng_rotate_tile_square(tile);
}
