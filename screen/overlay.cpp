// Everything of a frame drawn after the 3-D view, in a fixed order.
#include "screen/screen.h"

#include "engine/eng_render.h"
#include "engine/eng_screen.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

// Composes the 2-D layer over the rendered view, with hud_draw_overlay calling each part in turn
// so that later parts cover earlier ones. Palette tints come first, and an open help page then
// ends the frame early. Otherwise the weapon or camera overlay, map, status bar, messages, menu
// and readouts follow. Drawing also changes state here: it marks sectors as seen, scrolls the free
// map and handles Escape. palette_restore_pending remembers between frames that a flash has to be
// undone.
int8_t palette_restore_pending;
int8_t help_page;
int8_t map_scroll_mode;
// Centre and angle of the map while map_scroll_mode is set, in place of the player's. overlay_map
// advances them each time it draws, not per game tick.
int32_t map_scroll_x, map_scroll_y, map_scroll_angle;
int32_t map_scroll_speed;
int32_t map_scroll_turn;


static void draw_full_screen(int32_t x, int32_t y, int32_t tile, int32_t flags)
{
    scene_engine.draw_screen_tile(x, y, 65536, 0, tile, 0, 0, flags, 0, 0, eng_screen_width - 1,
                                  eng_screen_height - 1);
}

static void overlay_palette(const PlayerState &p)
{
    // The order matters: if spit_ticks starts during a flash, this frame restores the palette and
    // the green tint begins on the next one.
    if (p.flash_level >= 1 && p.spit_ticks == 0) {
        game_palette_fade(p.flash_r, p.flash_g, p.flash_b, p.flash_level | 128);
        palette_restore_pending = 1;
    } else if (palette_restore_pending) {
        eng_apply_brightness(config.screen_gamma >> 2, player_palette_colours(p.palette));
        palette_restore_pending = 0;
    } else if (p.spit_ticks > 0) {
        game_palette_fade(0, 64, 0, (p.spit_ticks >> 1) + 128);
    }
}

// a help page takes the whole frame; Escape closes it and nothing else
static void overlay_help_page()
{
    if (help_page == 1)
        draw_full_screen(0, 0, TILE_HELP_PAGE_1, 90);
    else if (help_page == 2)
        draw_full_screen(0, 0, TILE_HELP_PAGE_2, 90);
    // The key is cleared because help_page becomes 0, which would leave overlay_escape free to act
    // on the same press in the next frame.
    if (kb_test_key_once(KB_ESCAPE)) {
        kb_clear_key(KB_ESCAPE);
        help_page = 0;
        input_hold_for_menu(0);
        game_set_screen_window();
    }
}

// the map shows the player's sector and the open sectors next to it
static void overlay_mark_seen(int16_t sector)
{
    if (sector < 0 || sector >= num_sectors)
        return;
    // Sector 19 sets bit 3 of byte 2.
    seen_sectors[sector >> 3] |= uint8_t(1 << (sector & 7));
    const SectorRecord &s = sectors[sector];
    for (int32_t w = s.first_wall; w < s.first_wall + s.wall_count; w++) {
        const WallRecord &wall = walls[w];
        int16_t across = wall.other_sector;
        if (across < 0 || wall.other_wall < 0)
            continue;
        // Flags on either side of the opening are enough to keep the neighbour hidden.
        if ((wall.flags & 0x71) || (walls[wall.other_wall].flags & 0x71))
            continue;
        // z grows downwards, so a ceiling at or below the floor means a closed sector, such as a
        // shut door.
        if (sectors[across].lotag == 32767 || sectors[across].ceiling_z >= sectors[across].floor_z)
            continue;
        seen_sectors[across >> 3] |= uint8_t(1 << (across & 7));
    }
}

static void overlay_map(const PlayerState &p, int32_t smoothing)
{
    // The fraction runs from 0, the start of the tick, to 65536, the current state. Clamping keeps
    // the blend between those two.
    smoothing = smoothing < 0 ? 0 : smoothing > 65536 ? 65536 : smoothing;
    // Overwrites live world values with blended ones, so interp_restore must run before this
    // function ends or the game would carry on from the blended positions.
    interp_apply(smoothing);
    int32_t x, y, angle;
    if (map_scroll_mode) {
        map_scroll_angle += map_scroll_turn >> 3;
        angle = map_scroll_angle;
        // The two sines equal the cosine and sine of the angle, so the centre moves along the
        // direction that points up on the map.
        map_scroll_x += int32_t((int64_t(eng_sin((2560 - angle) & 2047)) * map_scroll_speed) >> 14);
        map_scroll_y += int32_t((int64_t(eng_sin((1024 - angle) & 2047)) * map_scroll_speed) >> 14);
        x = map_scroll_x;
        y = map_scroll_y;
    } else if (p.camera_sprite != -1) {
        x = p.prev_x;
        y = p.prev_y;
        angle = p.prev_angle;
    } else if (display_player == my_player && connection_count > 1) {
        // In a network game the local player's own view follows the predicted position rather than
        // the one in the player state.
        x = scene_interpolate(predict_prev_x, predict_x, smoothing);
        y = scene_interpolate(predict_prev_y, predict_y, smoothing);
        angle = scene_interpolate_angle(predict_prev_angle, predict_angle, smoothing);
    } else {
        x = scene_interpolate(p.prev_x, p.x, smoothing);
        y = scene_interpolate(p.prev_y, p.y, smoothing);
        angle = scene_interpolate_angle(p.prev_angle, p.angle, smoothing);
    }
    if (map_mode == 2) {
        eng_fill_window(0);
        eng_draw_overhead_map(x, y, p.map_zoom, angle);
    }
    hud_draw_line_map(x, y, p.map_zoom, int16_t(angle));
    interp_restore();
    if (map_mode == 2) {
        int32_t row = config.screen_size > 0 ? 147 : 182;
        hud_text_small(1, row + 6, volume_names[current_volume], 0, 26);
        // Eleven names are set aside per volume: volume 2, level 3 reads entry 25.
        hud_text_small(1, row + 12, level_names[current_volume * 11 + current_level], 0, 26);
    }
}

// Escape opens the menu from the game, or closes the menus below 51; the
// others take the key themselves, so it is tested only when it can act here
static void overlay_escape()
{
    PlayerState &me = players[my_player];
    if (map_mode != 0 || help_page != 0 || me.camera_sprite != -1)
        return;
    bool closing = (me.game_mode & MODE_MENU) && menu_number < 51;
    bool opening = !(me.game_mode & (MODE_MENU | MODE_TYPING_CHAT));
    if (!(closing || opening) || !kb_test_key_once(KB_ESCAPE))
        return;
    kb_clear_key(KB_ESCAPE);
    if (closing) {
        me.game_mode &= uint8_t(~MODE_MENU);
        if (players_in_game < 2 && demo_state != 2) {
            input_hold_for_menu(0);
            chase_clock = game_clock.load(std::memory_order_relaxed);
            chase_distance = 65536;
        }
        // One below the 200 from which diag_show_cache_locks counts a block as locked.
        tile_lock[ENG_THUMB_TILE] = 199;
        game_set_screen_window();
        return;
    }
    stub_one();                         // the sound driver's stop-all
    sound_release_locks();
    sound_play_next_sample();
    me.game_mode |= MODE_MENU;
    input_hold_for_menu(1);
    menu_set((me.game_mode & MODE_IN_GAME) ? 50 : 0);
    // The menu belongs to the local player, so the view returns from whoever was being watched.
    display_player = my_player;
}

void hud_draw_overlay(int32_t smoothing)
{
    // Bound before overlay_escape may change display_player, so p stays the player viewed when the
    // frame began, while the position readout uses the new one.
    PlayerState &p = players[display_player];
    const PlayerState &me = players[my_player];
    overlay_palette(p);
    if (help_page != 0) {
        overlay_help_page();
        return;
    }
    overlay_mark_seen(p.sector);
    if (effector_camera_sprite == -1) {
        // Mode 2 fills the window with the map, so the weapon, mask and camera overlay are
        // skipped; other modes above 0 draw the lines over the view.
        if (map_mode != 2) {
            if (p.camera_sprite != -1) {
                scene_draw_camera_overlay(p.camera_sprite);
            } else {
                hud_draw_weapon(display_player);
                if (p.third_person == 0)
                    hud_draw_scuba_mask(display_player);
            }
            scene_pan_cloud_sky();
        }
        if (map_mode > 0)
            overlay_map(p, smoothing);
    }
    hud_draw_status_bar(display_player);
    hud_draw_messages();
    overlay_escape();
    // Shifted against the head turn by half its value: a head_turn of 40 puts the crosshair at x
    // 140.
    if (me.camera_sprite == -1 && map_mode == 0 && config.crosshairs &&
        effector_camera_sprite == -1)
        scene_engine.draw_screen_tile((160 - (me.head_turn >> 1)) << 16, 100 << 16, 65536, 0,
                                      TILE_CROSSHAIR, 0, 0, 3, eng_window_x1, eng_window_y1,
                                      eng_window_x2, eng_window_y2);
    if (me.game_mode & MODE_TYPING_CHAT)
        hud_chat_compose();
    else
        menu_run();
    if (paused == 1 && !(me.game_mode & MODE_MENU))
        menu_draw_text(160, 100, 0, 0, "GAME PAUSED");
    if (position_readout_on)
        diag_show_position(display_player);
    if (fps_readout_on)
        diag_show_fps();
}
