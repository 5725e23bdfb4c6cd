// One player's 3-D view each frame: the viewpoint, its interpolation between
// ticks, the height corrections, then the passes into the window or a tile.
#include "screen/screen.h"

#include "actors/actors.h"
#include "script/script.h"
#include "shell/shell.h"

// the level's camera screens (camera screen mechanics)
void sector_refresh_camera_screen();

// Draws one player's 3-D view for a moment between two ticks. scene_render_player applies the
// interpolation, draws either from a viewing effector or from the player's own eye, and then
// restores. The player's route may send its drawing into a tile first; it then finds the eye,
// corrects it and renders through scene_engine, a replaceable table of engine calls. Whatever
// begin_off_screen redirects, finish_off_screen must undo with the same settings still in force.
int8_t border_redraw_pending;
int8_t map_mode;
int16_t effector_camera_sprite = -1;
int8_t save_thumbnail_request;
// No computed zoom is negative, so the first player view sets the engine's zoom.
int32_t scene_zoom = -1;
// Share of the chase vector in use, 0 to 65536 for none to full length.
int32_t chase_distance;
int32_t chase_clock;
int16_t drawing_mirror_or_camera;
int8_t earthquake_ticks;
int32_t visibility_restore_clock;

// Filled by position: the order must match the members of SceneEngine.
const SceneEngine scene_engine_real = {
    eng_render_world,   eng_render_masked,  eng_set_zoom_aspect,     eng_mirror_begin,
    eng_mirror_finish,  eng_draw_into_tile, eng_restore_target,      eng_draw_screen_tile,
    eng_set_window,     eng_clear_permanent_tiles, eng_draw_line_screen, eng_print_text,
};
SceneEngine scene_engine = scene_engine_real;

// Fraction 65536 gives new_value; 100 to 200 at 32768 gives 150. The product is 64-bit because a
// coordinate difference times the fraction can exceed 32 bits.
int32_t scene_interpolate(int32_t old_value, int32_t new_value, int32_t fraction)
{
    return old_value + int32_t(((int64_t(new_value) - old_value) * fraction) >> 16);
}

int32_t scene_interpolate_angle(int32_t old_angle, int32_t new_angle, int32_t fraction)
{
    // Folds the difference into -1024..1023, the shorter way round: from 2040 to 8 is +16, not
    // -2032. The result may pass 2047, so callers mask it.
    int32_t d = ((new_angle + 1024 - old_angle) & 2047) - 1024;
    return old_angle + int32_t((int64_t(d) * fraction) >> 16);
}

namespace {

// the view tile route: a tilted view, or low detail drawn at half size
bool uses_view_tile(const PlayerState &p)
{
    return (config.tilt && p.screen_tilt) || config.detail == 0;
}

// the zoom of a view tile turned by t: cos * 8 + sin * 5 of the folded angle
int32_t tilt_zoom(int32_t t)
{
    // k rises to 256 and falls again, so turns of 300 and 212 give the same zoom. With no turn the
    // result is 16384 * 8 = 131072.
    int32_t k = t & 511;
    if (k > 256)
        k = 512 - k;
    return eng_cos(k) * 8 + eng_sin(k) * 5;
}

void use_tile_target(int16_t tile, uint8_t lock, int32_t bytes, int32_t rows, int32_t columns)
{
    tile_lock[tile] = lock;
    if (!tile_pixels[tile])
        eng_cache_alloc(&tile_pixels[tile], bytes, &tile_lock[tile]);
    scene_engine.draw_into_tile(tile, rows, columns);
}

// step 7: the thumbnail, or the view tile with its turn and side blanking
void begin_off_screen(const PlayerState &p)
{
    if (save_thumbnail_request) {
        use_tile_target(ENG_THUMB_TILE, 254, THUMB_TILE_BYTES, 100, 160);
        return;
    }
    if (!uses_view_tile(p))
        return;
    int32_t t = config.tilt ? p.screen_tilt : 0;
    int32_t d = 1 - (config.detail ? 1 : 0);
    // Upright or upside down, the view fits a 200 by 320 tile; any other turn needs a 320 square.
    // Low detail halves both sides.
    if ((t & 1023) == 0)
        use_tile_target(ENG_VIEW_TILE, 255, VIEW_TILE_BYTES, 200 >> d, 320 >> d);
    else
        use_tile_target(ENG_VIEW_TILE, 255, VIEW_TILE_BYTES, 320 >> d, 320 >> d);
    if ((t & 1023) == 512) {
        // a quarter turn shows the square's middle only: blank the side strips
        int32_t n = 60 >> d;
        // A top limit past the bottom limit closes a column. At full detail columns 0 to 59 and
        // 260 to 319 are closed, leaving 200.
        for (int32_t i = 0; i < n; i++) {
            eng_clip_top[i] = 1;
            eng_clip_bottom[i] = 0;
            eng_clip_top[(260 >> d) + i] = 1;
            eng_clip_bottom[(260 >> d) + i] = 0;
        }
    }
    scene_engine.set_zoom_aspect(tilt_zoom(t) >> 1, eng_view_aspect);
}

// end of step 13: put the target back and show the view tile on screen
void finish_off_screen(const PlayerState &p)
{
    if (save_thumbnail_request) {
        scene_engine.restore_target();
        tile_lock[ENG_THUMB_TILE] = 1;
        save_thumbnail_request = 0;
        return;
    }
    if (!uses_view_tile(p))
        return;
    scene_engine.restore_target();
    int32_t t = config.tilt ? p.screen_tilt : 0;
    // With no tilt this is 131072: halved to 65536 at full detail, kept in low detail to double
    // the half-size tile.
    int32_t z = tilt_zoom(t);
    if (config.detail)
        z >>= 1;
    scene_engine.draw_screen_tile(160 << 16, 100 << 16, z, (t + 512) & 2047, ENG_VIEW_TILE, 0, 0,
                                  TILE_320X200 | TILE_YFLIP | TILE_OPAQUE, eng_window_x1,
                                  eng_window_y1, eng_window_x2, eng_window_y2);
    tile_lock[ENG_VIEW_TILE] = 199;
}

void render_eye(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t sector,
                int32_t fraction)
{
    scene_engine.render_world(x, y, z, angle & 2047, horizon, sector);
    // Between the two passes, so that sprites are adjusted before render_masked draws them.
    scene_adjust_visible_sprites(x, y, angle & 2047, fraction);
    scene_engine.render_masked();
}

// step 5: the scene through a viewing effector
void render_effector_view(int16_t s, int32_t fraction)
{
    SpriteRecord &e = sprites[s];
    // vel_y serves as the horizon here and is written back: -5 becomes -100 and 250 becomes 300,
    // while 0 to 199 stay as they are.
    if (e.vel_y < 0)
        e.vel_y = -100;
    else if (e.vel_y > 199)
        e.vel_y = 300;
    int32_t angle = scene_interpolate_angle(actors[s].temp_word, e.angle, fraction) & 2047;
    scene_room_over_room(e.x, e.y, e.z, angle, e.vel_y, fraction);
    render_eye(e.x, e.y, e.z - 1024, angle, e.vel_y, e.sector, fraction);
}

struct Eye {
    int32_t x, y, z, angle, horizon;
    int16_t sector;
};

// step 8: where the eye is between the last two ticks
Eye interpolated_eye(int16_t player, const PlayerState &p, int32_t f)
{
    Eye e;
    if (player == my_player && connection_count > 1) {
        e.x = scene_interpolate(predict_prev_x, predict_x, f);
        e.y = scene_interpolate(predict_prev_y, predict_y, f);
        e.z = scene_interpolate(predict_prev_z, predict_z, f);
        e.angle = scene_interpolate_angle(predict_prev_angle, predict_angle, f);
        e.horizon = scene_interpolate(predict_prev_horizon + predict_prev_horizon_offset,
                                      predict_horizon + predict_horizon_offset, f);
        e.sector = predict_sector;
    } else {
        e.x = scene_interpolate(p.prev_x, p.x, f);
        e.y = scene_interpolate(p.prev_y, p.y, f);
        e.z = scene_interpolate(p.prev_z, p.z, f);
        e.angle = scene_interpolate_angle(p.prev_angle, p.angle, f);
        e.horizon = scene_interpolate(p.prev_horizon + p.prev_horizon_offset,
                                      p.horizon + p.horizon_offset, f);
        e.sector = p.sector;
    }
    e.angle += p.head_turn;
    return e;
}

// step 10: quake, shrink, and keep the eye inside its sector's heights
void correct_heights(const PlayerState &p, int16_t camera, Eye &e)
{
    bool valid_sprite = p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES;
    // A count of 5 raises the eye by 256 and turns it by 8; a count of 6 lowers it and leaves the
    // angle alone.
    if (earthquake_ticks > 0 && p.standing_on_floor == 1) {
        e.z += (earthquake_ticks & 1) ? -256 : 256;
        if (!(earthquake_ticks & 2))
            e.angle += 8;
    }
    if (valid_sprite && sprites[p.sprite].pal == 1)
        e.z -= 4608;
    if (camera != -1) {
        e.horizon = sprites[camera].shade + 100;
    } else if (p.on_sprite_floor == 0 && valid_sprite) {
        // compared with the player's heights, placed by the body's
        const ActorExtraRecord &a = actors[p.sprite];
        if (e.z < p.ceiling_z + 1024)
            e.z = a.ceiling_z + 1024;
        else if (e.z > p.floor_z - 1024)
            e.z = a.floor_z - 1024;
    }
    // Checked again against the exact heights at the eye, as slopes vary across a sector. The
    // floor comes last and wins in a tight gap: with heights 0 and 1500, an eye at 0 goes to 1024,
    // then 476.
    if (e.sector >= 0 && e.sector < num_sectors) {
        int32_t cz, fz;
        eng_ceiling_floor_z_at(e.sector, e.x, e.y, &cz, &fz);
        if (e.z < cz + 1024)
            e.z = cz + 1024;
        if (e.z > fz - 1024)
            e.z = fz - 1024;
    }
    if (e.horizon < -99)
        e.horizon = -99;
    if (e.horizon > 299)
        e.horizon = 299;
}

// steps 6-13 for the player's own viewpoint
void render_player_view(int16_t player, PlayerState &p, int32_t fraction)
{
    if (p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES) {
        // A size_y of 36 gives 4194304 / 64 = 65536; smaller bodies get a larger value.
        int32_t r = (1 << 22) / (sprites[p.sprite].size_y + 28);
        if (r != scene_zoom) {
            scene_zoom = r;
            scene_engine.set_zoom_aspect(r, eng_view_aspect);
        }
    }
    // After the zoom above, so a view tile's own zoom is the one in force.
    begin_off_screen(p);

    Eye e = interpolated_eye(player, p, fraction);
    int16_t camera = p.camera_sprite;
    if (camera < 0 || camera >= ENG_MAX_SPRITES)
        camera = -1;
    if (camera != -1) {
        e.angle = p.angle + p.head_turn;
        e.horizon = p.horizon + p.horizon_offset;
        e.x = p.x;
        e.y = p.y;
        e.z = p.z;
        e.sector = sprites[camera].sector;
        // The eye now holds this tick's values, so the later passes must not interpolate either.
        fraction = VIEW_FULL;
    } else if (p.third_person == 0) {
        e.z += scene_interpolate(p.prev_bob_z, p.bob_z, fraction);
    } else {
        scene_chase_camera(player, &e.x, &e.y, &e.z, &e.sector, int16_t(e.angle & 2047),
                           int16_t(e.horizon));
    }
    correct_heights(p, camera, e);
    e.angle &= 2047;

    // the chase camera may leave every sector: nothing to draw from there
    if (e.sector >= 0 && e.sector < num_sectors) {
        scene_room_over_room(e.x, e.y, e.z, e.angle, e.horizon, fraction);
        scene_draw_mirror(e.x, e.y, e.z, e.angle, e.horizon, fraction);
        render_eye(e.x, e.y, e.z, e.angle, e.horizon, e.sector, fraction);
    }
    // Runs even if nothing was drawn, or the engine would go on drawing into the tile.
    finish_off_screen(p);
}

// step 15: a flash of light or dark eases back to the level's visibility
void recover_visibility(PlayerState &p)
{
    if (game_clock.load(std::memory_order_relaxed) < visibility_restore_clock) {
        int32_t d = level_visibility - p.visibility;
        // A quarter of the gap per call: 40 moves by 10. Gaps of 8 or less wait until the clock
        // reaches visibility_restore_clock.
        if (d > 8 || d < -8)
            p.visibility += d >> 2;
    } else {
        p.visibility = level_visibility;
    }
}

}  // namespace

void scene_render_player(int16_t player, int32_t fraction)
{
    // Done ahead of every return below, so a pending border is dealt with even when no view is
    // drawn.
    if (border_redraw_pending > 0) {
        if (config.screen_size > 8)
            scene_draw_border();
        border_redraw_pending = 0;
    }
    if (player < 0 || player >= MAX_PLAYERS)
        return;
    PlayerState &p = players[player];
    if (map_mode == 2 || help_page || p.sector == -1)
        return;
    fraction = fraction < 0 ? 0 : fraction > VIEW_FULL ? VIEW_FULL : fraction;
    eng_visibility = p.visibility;
    if (paused || p.held_by_sprite != -1)
        fraction = VIEW_FULL;
    if (p.sector < 0 || p.sector >= num_sectors)
        return;

    // Nothing may return between here and interp_restore, or the interpolated values would stay in
    // place.
    interp_apply(fraction);
    sector_refresh_camera_screen();
    int16_t s = effector_camera_sprite;
    if (s >= 0 && s < ENG_MAX_SPRITES)
        render_effector_view(s, fraction);
    else
        render_player_view(player, p, fraction);
    interp_restore();
    // After drawing, so the eased value is first used by the next frame.
    recover_visibility(p);
}
