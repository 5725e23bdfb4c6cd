// The load and save screens: the thumbnail grab, the two slot lists with
// their previews, typing a save's name, the load and overwrite
// confirmations, the quick-load prompt and the "select a save spot" notice.
#include "frontend/frontend.h"
#include "frontend/menu_local.h"
#include "frontend/save_local.h"

#include <cstdio>
#include <cstring>

#include "launcher/launcher.h"
#include "screen/screen.h"
#include "shell/shell.h"

// Details of the last header read successfully. slot_list fills them, and confirm_load draws them
// without reading the file again.
int32_t menu_header_volume, menu_header_level, menu_header_skill, menu_header_players;

namespace {

// With its two quotation marks and the terminator, a name of this length takes 22 bytes and fits
// the line in draw_quoted_name.
constexpr int32_t SAVE_NAME_TYPED = 19;
constexpr const char *THUMBNAIL_FILE = "vask3d.tmp";

// the name a typing screen started from, put back when no save comes of it
int16_t typing_slot = -1;
// As large as a slot's name, so one copy moves the name with its terminator in either direction.
char typing_old_name[sizeof save_slot_names[0]];

bool slot_empty(int32_t s) { return save_slot_names[s][0] == '\0'; }

// Unlike a bare key test this also clears both keys, so cursor input later in the frame does not
// meet the same press.
bool no_key()
{
    if (!menu_any_once({KB_N, KB_ESCAPE}))
        return false;
    menu_clear_keys({KB_N, KB_ESCAPE});
    return true;
}

void draw_preview(int16_t tile) { menu_draw_tile(101, 97, tile, -32, 0, 78, 512); }

void draw_info(int32_t player_count, int32_t volume, int32_t level, int32_t skill)
{
    char line[64];
    std::snprintf(line, sizeof line, "PLAYERS: %-2d                      ", int(player_count));
    menu_prompt(158, line);
    // Volume and level count from 0 and are shown from 1, while skill is printed as stored: volume
    // 0, level 6, skill 2 reads episode 1, level 7, skill 2.
    std::snprintf(line, sizeof line, "EPISODE: %-2d / LEVEL: %-2d / SKILL: %-2d", int(volume + 1),
                  int(level + 1), int(skill));
    menu_prompt(170, line);
}

void draw_info_in_play()
{
    draw_info(players_in_game, current_volume, current_level, current_difficulty);
}

void draw_info_of_header()
{
    draw_info(menu_header_players, menu_header_volume, menu_header_level, menu_header_skill);
}

void draw_quoted_name(int32_t y, int32_t slot)
{
    char line[32];
    // A slot out of range prints an empty pair of quotes. quick_load depends on this, as it draws
    // last_save_slot before testing it.
    std::snprintf(line, sizeof line, "\"%s\"", slot >= 0 && slot < SAVE_SLOTS ? save_slot_names[slot] : "");
    menu_prompt(y, line);
}

// one ask for a load: a request in a game of several players, else at once
void load_slot(int32_t s)
{
    if (players_in_game > 1) {
        // A request is coded as -1 - s, so slot 0 becomes -1 and slot 3 becomes -4; a plain minus
        // sign could not mark slot 0. The menu closes without waiting for a result, whereas a lone
        // player stays in it when the read fails.
        save_read_game(int8_t(-1 - s));
        menu_me().game_mode = MODE_IN_GAME;
    } else if (save_read_game(int8_t(s)) == 0) {
        menu_me().game_mode = MODE_IN_GAME;
    }
}

void thumbnail_grab()
{
    // Moves on to the list first, so the grab runs for one frame only.
    menu_set(351);
    // Raised just for this one render and lowered after the file is written, so that ordinary
    // frames are not taken as thumbnail requests.
    save_thumbnail_request = 1;
    scene_render_player(my_player, 65536);
    static uint8_t blank[SAVE_THUMBNAIL_BYTES];
    const uint8_t *pixels = tile_pixels[SAVE_THUMBNAIL_TILE];
    // If the tile is absent or its block is too short, zeros are written instead. The file keeps
    // its full size and nothing is read past the block.
    if (!pixels || eng_cache_length(&tile_pixels[SAVE_THUMBNAIL_TILE]) < SAVE_THUMBNAIL_BYTES)
        pixels = blank;
    save_write_file(THUMBNAIL_FILE, pixels, SAVE_THUMBNAIL_BYTES);
    save_thumbnail_request = 0;
}

void slot_list(bool load)
{
    menu_draw_title(load ? "LOAD GAME" : "SAVE GAME");
    menu_row_saveload = menu_cursor_row;
    int16_t r = menu_cursor_input(228, 54, 12, SAVE_SLOTS);
    // Read again because the input may have moved the cursor; the preview and details must follow
    // the new row.
    int16_t row = menu_cursor_row;
    if (!slot_empty(row)) {
        // the header is read once each time the cursor arrives on a slot
        if (menu_header_slot != row) {
            // Locals take the result, so a failed read leaves the earlier details alone. The slot
            // is noted even then, which keeps a bad file from being read again on each frame.
            int32_t volume = 0, level = 0, skill = 0, count = 0;
            if (shell_trace("save_read_header", row) &&
                save_read_header(int8_t(row), &volume, &level, &skill, &count) == 0) {
                menu_header_volume = volume;
                menu_header_level = level;
                menu_header_skill = skill;
                menu_header_players = count;
            }
            menu_header_slot = row;
        }
        draw_preview(SAVE_PREVIEW_TILE);
    } else {
        menu_draw_text(69, 70, 0, 0, "EMPTY");
    }
    // When saving, the details describe the running game, not the one already in the slot.
    if (!load)
        draw_info_in_play();
    else if (!slot_empty(row))
        draw_info_of_header();

    if (r == -1) {
        if (!load) {
            menu_me().game_mode = MODE_IN_GAME;
            menu_resume_play();
        } else if (menu_in_game()) {
            menu_close();
        } else {
            menu_set(0);
        }
    } else if (r >= 0 && r < SAVE_SLOTS) {
        if (load) {
            // The number carries the slot: slot 3 becomes 1003 to load, 2003 to overwrite or 363
            // to type a name. Choosing an empty slot to load does nothing.
            if (!slot_empty(r))
                menu_number = 1000 + r;
        } else if (!slot_empty(r)) {
            menu_number = 2000 + r;
        } else {
            menu_number = 360 + r;
            // Forces type_name to take a new copy of the old name, even if the same slot was typed
            // in last.
            typing_slot = -1;
            save_slot_names[r][0] = '\0';
            text_entry_length = 0;
        }
    }
    menu_draw_save_list();
}

void type_name(int32_t s)
{
    char *name = save_slot_names[s];
    // This screen runs once a frame while the name is edited in place, so the copy is made on the
    // first frame only. Later on it would pick up the half-typed text.
    if (typing_slot != s) {
        typing_slot = int16_t(s);
        std::memcpy(typing_old_name, name, sizeof typing_old_name);
    }
    menu_draw_title("SAVE GAME");
    draw_info_in_play();
    // -1 is a cancel and 1 a finished name; on other results typing goes on.
    int16_t t = hud_text_entry(160, 184, name, SAVE_NAME_TYPED, 999);
    if (t == -1) {
        // no save: the list keeps the name the slot's file holds
        std::memcpy(name, typing_old_name, sizeof typing_old_name);
        typing_slot = -1;
        menu_me().game_mode = MODE_IN_GAME;
        menu_resume_play();
    } else if (t == 1) {
        if (name[0] == '\0') {
            typing_slot = -1;
            menu_set(351);
        } else {
            if (players_in_game > 1) {
                // The request form uses the same -1 - s code as loading. last_save_slot is set at
                // once here, but a lone player's changes only after a write that succeeded, so
                // quick load never points at a failed save.
                save_write_game(int8_t(-1 - s));
                last_save_slot = int16_t(s);
            } else if (save_write_game(int8_t(s)) == 0) {
                last_save_slot = int16_t(s);
            } else {
                // the old file, if any, is still whole: so is its name
                std::memcpy(name, typing_old_name, sizeof typing_old_name);
                // The message borrows entry 122 of the quote table, overwriting its text.
                std::snprintf(quote_table[122], SCRIPT_QUOTE_LENGTH, "GAME NOT SAVED");
                player_show_quote(122, &menu_me());
            }
            typing_slot = -1;
            menu_me().game_mode = MODE_IN_GAME;
            menu_resume_play();
            kb_clear_key(KB_ESCAPE);
            menu_play_sound(MENU_SOUND_BACK);
        }
    }
    // Shows the picture just grabbed, not the one stored with the slot.
    draw_preview(SAVE_THUMBNAIL_TILE);
    menu_draw_save_list();
    // The cursor moves to its next picture every 8 ticks and has 7 of them: clock 100 gives 12,
    // and 12 % 7 is picture 5.
    int32_t frame = (game_clock.load(std::memory_order_relaxed) >> 3) % 7;
    // Allows 4 units per character: a three-letter name on row 2 puts the cursor at x 239, y 74.
    int32_t x = 227 + 4 * int32_t(std::strlen(name)), y = 50 + 12 * menu_cursor_row;
    scene_engine.draw_screen_tile(x << 16, y << 16, 22528, 0, TILE_MENU_CURSOR + frame, 0, 0, 10,
                                  0, 0, eng_screen_width - 1, eng_screen_height - 1);
}

void confirm_load(int32_t s)
{
    menu_draw_title("LOAD GAME");
    draw_preview(SAVE_PREVIEW_TILE);
    menu_draw_save_list();
    draw_info_of_header();
    menu_prompt(90, "LOAD game:");
    draw_quoted_name(99, s);
    menu_prompt(108, "(Y/N)");
    if (menu_yes_key()) {
        last_save_slot = int16_t(s);
        menu_resume_play();
        // Three ways to load: a request from within a shared game, a direct load announced to the
        // others when no game is running, and a plain load for a lone player.
        if (players_in_game > 1 && menu_in_game()) {
            save_read_game(int8_t(-1 - s));
            menu_me().game_mode = MODE_IN_GAME;
        } else if (players_in_game > 1) {
            // Tells each other player in the chain which slot to load before this machine reads
            // its own; a negative index ends the chain.
            const uint8_t packet[2] = {126, uint8_t(s)};
            for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p])
                if (p != my_player)
                    net_send_packet(p, packet, 2);
            net_poll_packets();
            save_read_game(int8_t(s));
            save_request_state = 0;
        } else if (save_read_game(int8_t(s)) == 0) {
            menu_me().game_mode = MODE_IN_GAME;
        }
    }
    if (no_key()) {
        menu_play_sound(MENU_SOUND_BACK);
        // Over a demo, declining returns to the load list; otherwise the menu closes.
        if (menu_me().game_mode & MODE_DEMO_PLAYBACK)
            menu_set(300);
        else
            menu_close();
    }
    menu_cursor_input(186, 133, 0, 0);
}

void confirm_overwrite(int32_t s)
{
    menu_draw_title("SAVE GAME");
    draw_preview(SAVE_PREVIEW_TILE);
    draw_info_in_play();
    menu_draw_save_list();
    menu_prompt(90, "OVERWRITE previous SAVED game?");
    menu_prompt(99, "(Y/N)");
    if (menu_yes_key()) {
        // Typing carries on at the end of the existing name. Nothing is written until type_name
        // finishes.
        text_entry_length = int16_t(std::strlen(save_slot_names[s]));
        typing_slot = -1;
        menu_set(int16_t(360 + s));
    }
    if (no_key()) {
        // Back to 351 and not 350, so the thumbnail already taken is kept.
        menu_set(351);
        menu_play_sound(MENU_SOUND_BACK);
    }
    menu_cursor_input(186, 124, 0, 0);
}

// false when a declined prompt restarted the level
bool quick_load()
{
    menu_prompt(90, "LOAD last game:");
    draw_quoted_name(99, last_save_slot);
    menu_prompt(108, "(Y/N)");
    if (menu_any_once({KB_N, KB_ESCAPE})) {
        int16_t body = menu_me().sprite;
        // A player with no strength left cannot go back to play, so declining restarts the level.
        // The sprite index is checked before it is used.
        if (body >= 0 && body < ENG_MAX_SPRITES && sprites[body].strength <= 0) {
            if (shell_trace("level_load_and_start", 4))
                level_load_and_start(4);
            return false;
        }
        menu_clear_keys({KB_N, KB_ESCAPE});
        menu_close();
    }
    if (menu_yes_key() && last_save_slot >= 0 && last_save_slot < SAVE_SLOTS)
        load_slot(last_save_slot);
    menu_cursor_input(186, 133, 0, 0);
    return true;
}

void select_notice()
{
    menu_prompt(90, "SELECT A SAVE SPOT BEFORE");
    menu_prompt(99, "YOU QUICK RESTORE.");
    // Both a cancel and a confirmation close the notice; a result below -1 leaves it up.
    if (menu_cursor_input(186, 124, 0, 0) >= -1)
        menu_close();
}

} // namespace

bool menu_saved_games(int32_t n)
{
    // Any screen outside the typing range forgets the slot, so the next typing screen copies the
    // name afresh.
    if (n < 360 || n > 369)
        typing_slot = -1;
    if (n == 300 || n == 351)
        slot_list(n == 300);
    else if (n == 350)
        thumbnail_grab();
    else if (n >= 360 && n <= 369)
        type_name(n - 360);
    else if (n >= 1000 && n <= 1009)
        confirm_load(n - 1000);
    else if (n >= 2000 && n <= 2009)
        confirm_overwrite(n - 2000);
    else if (n == 15000 || n == 15001)
        return quick_load();
    else if (n == 25000)
        select_notice();
    // Numbers that match no branch draw nothing and still end the frame normally.
    return true;
}
