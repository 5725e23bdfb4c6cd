// The short animations that replace or join the weapon: the level-end button,
// the idle and tip gestures, the key card, the stomp, spit and the scuba mask.
#include "screen/weapon_overlay_local.h"

#include "engine/eng_render.h"
#include "engine/eng_screen.h"
#include "shell/shell.h"

// Draws gestures that run from countdowns and phases in the player's state, without changing them.
// The hand and leg routines return 1 when they drew something and 0 when idle, and hud_draw_weapon
// uses the answer of the full-hand ones to leave the weapon out. They rebuild the frame through
// weapon_frame_of and so need a placed player; the scuba mask checks this for itself. The two
// height tables are indexed by the counters, negative entries lifting the picture.
static const int32_t gesture_heights[21] = {0,    -8,   -16,  -32,  -64,  -84,  -108,
                                            -108, -108, -108, -108, -108, -108, -108,
                                            -108, -108, -96,  -72,  -64,  -32,  -16};
static const int32_t stomp_heights[12] = {0,    -8,   -16,  -32, -64, -84,
                                          -108, -108, -108, -72, -32, -8};

static void draw_whole_screen(int32_t x, int32_t y, int32_t zoom, int32_t angle, int32_t tile,
                              int32_t shade, int32_t pal, int32_t flags)
{
    scene_engine.draw_screen_tile(x << 16, y << 16, zoom, angle, tile, shade, pal, flags, 0, 0,
                                  eng_screen_width - 1, eng_screen_height - 1);
}

int32_t hud_draw_level_end_hand(int32_t shade, int16_t player)
{
    WeaponFrame f = weapon_frame_of(player);
    int32_t t = f.p->level_end_ticks < 32 ? f.p->level_end_ticks : 32;
    if (t <= 0)
        return 0;
    // The picture swells and shrinks with the count: at 16 the sine is at its lowest and the zoom
    // meets its upper limit, and at 32 it is back at the small end.
    int32_t zoom = 65536 - 4 * eng_sin(64 * t + 512);
    if (zoom > 90612)
        zoom = 90612;
    if (zoom < 40920)
        zoom = 40290;
    int32_t pal = f.frozen ? 1 : sectors[f.p->sector].floor_pal;
    draw_whole_screen(222 - t + (f.turn >> 4), f.lift + 194 + (eng_sin((t + 6) * 128) >> 9), zoom,
                      0, TILE_HAND, shade, pal, 2);
    return 1;
}

int32_t hud_draw_hand_item(int32_t shade, int16_t player)
{
    static const int8_t frames[11] = {0, 1, 2, 2, 3, 3, 3, 2, 2, 1, 0};
    WeaponFrame f = weapon_frame_of(player);
    int32_t c = f.p->idle_phase;
    if (c == 0 || f.body->strength <= 0)
        return 0;
    // Two phases per entry: phase 8 reads entry 4, picture 3. Past 21 the table helper falls back
    // to picture 0.
    hud_draw_weapon_pal(160 + (f.turn >> 4) - f.turn_x, f.view_lift + 180,
                        TILE_IDLE_GESTURE + weapon_table(frames, c >> 1), shade, 4, f.pal);
    return 1;
}

int32_t hud_draw_busy_hand(int32_t shade, int16_t player)
{
    WeaponFrame f = weapon_frame_of(player);
    int32_t c = f.p->tip_ticks;
    if (c == 0)
        return 0;
    // The tip starts at 26, outside the 21 heights, so the hand stays at rest height until the
    // count reaches 20. The second picture takes over at 10, where 26 - c reaches 16.
    hud_draw_weapon_pal(170 + (f.turn >> 4) - f.turn_x,
                        (weapon_table(gesture_heights, c) >> 1) + f.view_lift + 240,
                        TILE_TIP_GESTURE + ((26 - c) >> 4), shade, 0, f.pal);
    return 1;
}

int32_t hud_draw_switch_hand(int32_t shade, int16_t player)
{
    WeaponFrame f = weapon_frame_of(player);
    int32_t c = f.p->card_anim;
    if (c == 0 || f.body->strength <= 0)
        return 0;
    int32_t d = weapon_table(gesture_heights, c);
    int32_t x = 170 + (f.turn >> 4) - f.turn_x + (d >> 2);
    int32_t y = d + f.view_lift + 266;
    int16_t card = f.p->card_sprite;
    // The hand is drawn in the palette of the card's sprite, so it shows that card's colour;
    // without a valid sprite it uses 0.
    int32_t pal = card >= 0 && card < ENG_MAX_SPRITES ? sprites[card].pal : 0;
    if (c >= 11)
        hud_draw_weapon_pal(x, y, TILE_CARD_HAND + (c >> 3), shade, 0, pal);
    else
        hud_draw_weapon_pal(x, y, TILE_CARD_PUSH, shade, 4, pal);
    return 1;
}

int32_t hud_draw_stomp_leg(int32_t shade, int16_t player)
{
    WeaponFrame f = weapon_frame_of(player);
    int32_t c = f.p->stomp_ticks;
    // This range test also keeps the direct read of the 12 heights inside the table.
    if (c < 1 || c > 11 || f.body->strength <= 0)
        return 0;
    int32_t e = stomp_heights[c];
    hud_draw_weapon_pal(105 + (f.turn >> 4) - f.turn_x + (e >> 2), e + f.view_lift + 280,
                        TILE_KICK_LEG, shade, 4, f.leg_pal);
    return 1;
}

void hud_draw_spit(int16_t player)
{
    WeaponFrame f = weapon_frame_of(player);
    int32_t t = f.p->spit_ticks;
    if (t == 0)
        return;
    int32_t count = f.p->spit_count < 64 ? f.p->spit_count : 64;
    for (int32_t i = 0; i < count; i++) {
        int32_t x = f.p->spit_x[i] - f.turn + (eng_sin(64 * (t + i)) >> 10);
        int32_t y = f.p->spit_y[i] + 200 - 4 * t;
        int32_t angle = 256 - (std::abs(eng_sin(32 * (t + i))) >> 5);
        // The zoom comes to 4096 + 512t + 256i, so later drops are larger: t = 10 and i = 4 give
        // 10240.
        draw_whole_screen(x, y, 512 * (t + i) + 4096 - 256 * i, angle, TILE_SPIT, 0, 0, 2);
    }
}

void hud_draw_scuba_mask(int16_t player)
{
    if (!weapon_player_placed(players[player]))
        return;
    WeaponFrame f = weapon_frame_of(player);
    if (!f.p->scuba_on)
        return;
    int32_t y = (config.screen_size > 4 ? 192 : 200) - tile_size_y[TILE_SCUBA_MASK];
    scene_engine.draw_screen_tile(43 << 16, y << 16, 65536, 0, TILE_SCUBA_MASK, 0, f.pal, 18,
                                  eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2);
    // The right half is the left one mirrored: flag 4 and a half turn, with 43 and 277 equally far
    // from the middle column 160.
    scene_engine.draw_screen_tile(277 << 16, y << 16, 65536, 1024, TILE_SCUBA_MASK, 0, f.pal, 22,
                                  eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2);
}
