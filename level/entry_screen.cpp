// The screen shown while a level loads.
#include "level/level.h"
#include "frontend/frontend.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"

static void draw_loading_picture()
{
    // Coordinates are 16.16 fixed point: the centre of a 320 by 200 screen, at scale 65536, which
    // is 1.0.
    eng_draw_screen_tile(160 << 16, 100 << 16, 65536, 0, 3281, 0, 0, 74, 0, 0,
                         eng_screen_width - 1, eng_screen_height - 1);
}

// Uses the current level numbers, where level_map_file_name tests the pending ones.
static bool entering_user_map()
{
    return user_map_name[0] != '\0' && current_level == 7 && current_volume == 0;
}

void level_show_entering_screen()
{
    PlayerState &local = players[my_player];
    if (demo_state == 2) {
        eng_fill_window(0);
        local.palette = PLAYER_PALETTE_BASE;
        game_palette_fade(0, 0, 0, 0);
        draw_loading_picture();
        menu_draw_text(160, 105, 0, 0, "LOADING...");
        eng_page_flip();
        return;
    }

    local.palette = PLAYER_PALETTE_BASE;
    // Nine steps of 7, from 0 to 56, darken the old picture before it is replaced.
    for (int32_t level = 0; level <= 56; level += 7)
        game_palette_fade(0, 0, 0, int8_t(level));
    // Saved and restored here as well as in level_load_and_start, so this function leaves the
    // setting unchanged for any caller.
    int32_t screen_size = config.screen_size;
    config.screen_size = 0;
    game_set_screen_window();
    eng_fill_window(0);
    draw_loading_picture();
    if (entering_user_map()) {
        menu_draw_text(160, 90, 0, 0, "ENTERING USER MAP");
        hud_text_big_pal(160, 100, user_map_name, 14, 2);
    } else {
        menu_draw_text(160, 90, 0, 0, "ENTERING");
        int32_t entry = current_volume * SCRIPT_LEVELS_PER_VOLUME + current_level;
        if (entry >= 0 && entry < SCRIPT_LEVELS)
            menu_draw_text(160, 114, 0, 0, level_names[entry]);
    }
    eng_page_flip();
    // Brings the new picture up from 63 and stops at 7; the caller sets the fade to 0 once the
    // level is loaded.
    for (int32_t level = 63; level >= 7; level -= 7)
        game_palette_fade(0, 0, 0, int8_t(level));
    stub_noop();                        // the sound driver's voice check
    config.screen_size = screen_size;
}
