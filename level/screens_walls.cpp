// Camera screens and animated walls: the active console screen shows what
// its camera sees, refreshed on every twelfth drawn frame; video screens drop
// into static now and then, static screens flicker, force fields shimmer.
#include "level/level.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "player/player.h"
#include "screen/screen.h"
#include "shell/shell.h"

// Does two jobs that share no state. One redraws the console screen named by camera_screen_sprite
// into that sprite's own tile, spacing the redraws with a counter in its actor record. The other
// steps through the animated-wall table, where the wall's current tile decides whether an entry's
// word is a picture to restore or a shimmer count.
int16_t camera_screen_sprite = -1;

void sector_refresh_camera_screen()
{
    const int16_t s = camera_screen_sprite;
    if (s <= 0 || s >= ENG_MAX_SPRITES)
        return;
    ActorExtraRecord &a = actors[s];
    // Eleven calls raise the counter from 0 to 11 and the twelfth resets it and goes on.
    if (a.t[0] < 11) {
        a.t[0]++;
        return;
    }
    a.t[0] = 0;
    const PlayerState &p = players[display_player];
    // While the player looks through a camera, the screen only takes over that camera and is not
    // redrawn.
    if (p.camera_sprite >= 0) {
        sprites[s].parent_sprite = p.camera_sprite;
        return;
    }
    const int16_t camera = sprites[s].parent_sprite;
    if (camera < 0 || p.sprite < 0 || game_sprite_dist3d(p.sprite, s) >= 2048)
        return;
    const int16_t tile = sprites[s].tile;
    if (tile < 0 || tile >= ENG_MAX_TILES)
        return;
    // the screen's picture is drawn into: no texture loaded meanwhile may evict it
    tile_lock[tile] = 255;
    game_render_camera_to_tile(camera, tile);
}

namespace {

bool shows_picture(int16_t tile)
{
    return (tile >= 263 && tile <= 267) || (tile >= 271 && tile <= 275) || tile == 4120 ||
           tile == 4123 || tile == 4125 || tile == 4127 || tile == 4128 || tile == 4129;
}

void shimmer(WallRecord &w, int32_t &a)
{
    if (!(w.flags & WALL_MASKED) || w.over_tile < 663 || w.over_tile > 665 || (w.flags & 0xFE) == 0)
        return;
    // The pan speeds up with the count: nothing below 1024, 1 per tick from there, 3 at 3072.
    w.pan_x = uint8_t(int8_t(w.pan_x) - (a >> 10));
    w.pan_y = uint8_t(int8_t(w.pan_y) - (a >> 10));
    if (w.aux == 1) {
        w.aux = 0;
        a = 0;
    } else {
        a += 128;
    }
    if (a < 2048) {
        // The count grows by 128, so the two pictures alternate: 128 shows 663 and 256 shows 664.
        w.over_tile = (a & 128) ? 663 : 664;
        return;
    }
    int32_t r_phase = eng_rand();
    // From 2048 on, each tick has a 1 in 8 chance of restarting the count at 128, 256, 512 or
    // 1024.
    if ((r_phase & 255) < 32) {
        int32_t r_shift = eng_rand();
        a = 128 << (r_shift & 3);
    } else {
        w.over_tile = 664;
    }
}

} // namespace

void sector_tick_wall_effects()
{
    for (int32_t i = 0; i < animated_walls.count && i < MAX_ANIMATED_WALLS; i++) {
        AnimatedWall &entry = animated_walls.entry[i];
        if (entry.wall < 0 || entry.wall >= num_walls)
            continue;
        WallRecord &w = walls[entry.wall];
        int32_t &a = entry.word;
        if (shows_picture(w.tile)) {
            int32_t r = eng_rand();
            // A 1 in 16 chance per tick; the picture is saved before static replaces it and
            // normally returns on the next tick.
            if ((r & 255) < 16) {
                a = w.tile;
                w.tile = 268;
            }
        } else if (w.tile >= 268 && w.tile <= 270) {
            if (a < 0 || w.aux == 1289 || w.aux == 1298) {
                w.tile++;
                if (w.tile == 271)
                    w.tile = 268;
            } else {
                w.tile = int16_t(a);
            }
        } else {
            shimmer(w, a);
        }
    }
}
