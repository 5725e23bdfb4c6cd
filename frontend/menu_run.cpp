// The menu state machine: one frame of the screen named by menu_number, with
// the main, in-game, new-game, help, credits and quit screens.
//
//     0 main            200 options           600 multiplayer set-up
//    50 in-game         300-369 load, save    601 waiting for the master
//   100 episode         400, 401 help         602, 603 user-map list
//   110 skill           500 quit, 501 title   700 sound
//   990-992 credits     1000-1009, 2000-2009 load and overwrite confirmations
//  1500 abandon game    10000, 10001 parental lock
// 15000, 15001 quick load, 25000 "select a save spot" notice
#include "frontend/frontend.h"
#include "frontend/menu_local.h"

#include "engine/engine.h"
#include "engine/eng_render.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"

// -1 until a skill is chosen; skill_menu then keeps the number of the voice it started.
int16_t skill_voice_sound = -1;
int32_t quit_requested;
// A game_clock value, set 120 ticks ahead when a quit is requested and put back to 0 when the
// prompt is declined.
int32_t quit_deadline;

PlayerState &menu_me() { return players[my_player]; }

bool menu_in_game() { return (menu_me().game_mode & MODE_IN_GAME) != 0; }

// True for a player who is not at the head of the chain while packet_interval is 4. The main and
// in-game menus use it both to grey rows and to ignore them, so the two uses must stay in step.
bool menu_non_master() { return packet_interval == 4 && my_player != player_chain_head; }

bool menu_any_once(std::initializer_list<int32_t> keys)
{
    // Stops at the first key that answers, leaving the later ones untested. Callers that want the
    // whole group dropped follow with menu_clear_keys on the same list.
    for (int32_t k : keys)
        if (kb_test_key_once(k))
            return true;
    return false;
}

void menu_clear_keys(std::initializer_list<int32_t> keys)
{
    for (int32_t k : keys)
        kb_clear_key(k);
}

bool menu_yes_key() { return menu_any_once({KB_SPACE, KB_RETURN, KB_KP_ENTER, KB_Y}); }

void menu_draw_tile(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t palette,
                    int32_t flags, int32_t angle)
{
    // Positions are passed in 16.16 fixed point, and 65536 is a scale of 1. The clip rectangle is
    // the whole screen, whatever the play window is.
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, angle, tile, shade, palette, flags, 0,
                                  0, eng_screen_width - 1, eng_screen_height - 1);
}

void menu_draw_title(const char *text)
{
    menu_draw_tile(160, 100, TILE_MENU_BACKDROP, 16, 0, 74);
    menu_draw_tile(160, 19, TILE_MENU_TITLE_BAR, 16, 0, 10);
    menu_draw_text(160, 24, 0, 0, text);
}

void menu_prompt(int32_t y, const char *text) { hud_text_big(160, y, text, 0, 26); }

void menu_resume_play()
{
    // With several players the game did not stop for the menu, so there is nothing to resume; the
    // same goes for demo_state 2.
    if (players_in_game < 2 && demo_state != 2)
        input_hold_for_menu(0);         // sampling on, and no burst of missed ticks
}

void menu_close()
{
    // Clears just the menu bit. A game or a demo under the menu keeps its own mode bits.
    menu_me().game_mode &= uint8_t(~MODE_MENU);
    menu_resume_play();
}

static int32_t pulse() { return eng_sin(game_clock.load(std::memory_order_relaxed) << 4) >> 11; }

static void draw_logo(int32_t y)
{
    menu_draw_tile(160, y, TILE_MENU_LOGO, 0, 0, 10);
    menu_draw_tile(260, 36, TILE_MENU_LOGO_PULSE, pulse(), 0, 10);
}

static void main_menu()
{
    draw_logo(28);
    int16_t r = menu_cursor_input(160, 67, 16, 6);
    if (r >= 0) {
        // With several players a new game goes through the set-up screen instead of the episode
        // list, and a player who is not the master gets no response.
        if (players_in_game > 1 && r == 0 && demo_state != 2) {
            if (!menu_non_master()) {
                menu_row_main = 0;
                menu_set(600);
            }
        } else {
            menu_row_main = r;
            switch (r) {
            case 0: menu_set(100); break;
            case 1: menu_set(200); break;
            case 2:
                if (!menu_non_master())
                    menu_set(300);
                break;
            case 3: menu_set(400); break;
            case 4: menu_set(990); break;
            case 5: menu_set(500); break;
            }
        }
    }
    // Comes after the row handling, so Q wins over a row chosen in the same frame.
    if (kb_test_key_once(KB_Q))
        menu_set(500);
    if (r == -1)
        menu_close();
    // Greys the two rows that this player cannot use; the handling above has its own tests, as the
    // colour does not block anything.
    int8_t locked = menu_non_master() ? 1 : 0;
    menu_draw_text(160, 67, 0, locked, "NEW GAME");
    menu_draw_text(160, 83, 0, 0, "OPTIONS");
    menu_draw_text(160, 99, 0, locked, "LOAD GAME");
    menu_draw_text(160, 115, 0, 0, "HELP");
    menu_draw_text(160, 131, 0, 0, "CREDITS");
    menu_draw_text(160, 147, 0, 0, "QUIT");
}

static void in_game_menu()
{
    draw_logo(32);
    int16_t r = menu_cursor_input(160, 67, 16, 7);
    switch (r) {
    case -1:
        menu_close();
        break;
    case 0:
        if (menu_non_master())
            break;
        // Alone, or in demo_state 2, the running game must be given up first, so the confirmation
        // comes up; otherwise the set-up screen opens.
        if (players_in_game < 2 || demo_state == 2) {
            menu_set(1500);
        } else {
            menu_set(600);
            menu_row_ingame = 0;
        }
        break;
    case 1:
        if (menu_non_master() || demo_state == 2)
            break;
        menu_row_ingame = 1;
        // Saving enters at 350, which grabs the thumbnail and moves on to the list at 351.
        // Entering at 351 would show the list without a new picture.
        menu_set(350);
        scene_engine.set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
        break;
    case 2:
        if (menu_non_master())
            break;
        menu_row_ingame = 2;
        menu_set(300);
        break;
    case 3: menu_row_ingame = 3; menu_set(200); break;
    case 4: menu_row_ingame = 4; menu_set(400); break;
    case 5:
        // Returning to the title is refused while others are connected; the grey on the row below
        // uses the matching test.
        if (connection_count < 2) {
            menu_row_ingame = 5;
            menu_set(501);
        }
        break;
    case 6: menu_row_ingame = 6; menu_set(500); break;
    default: break;
    }
    if (kb_test_key_once(KB_Q))
        menu_set(500);
    int8_t locked = menu_non_master() ? 1 : 0;
    menu_draw_text(160, 67, 0, locked, "NEW GAME");
    menu_draw_text(160, 83, 0, locked, "SAVE GAME");
    menu_draw_text(160, 99, 0, locked, "LOAD GAME");
    menu_draw_text(160, 115, 0, 0, "OPTIONS");
    menu_draw_text(160, 131, 0, 0, " HELP");
    menu_draw_text(160, 147, 0, connection_count > 1 ? 1 : 0, "QUIT TO TITLE");
    menu_draw_text(160, 163, 0, 0, "QUIT GAME");
}

static void episode_menu()
{
    menu_draw_title("SELECT AN EPISODE");
    // A user map adds a fifth row. Its y is the next step of the list, 60 + 4 * 20 = 140, which
    // the drawing below writes out as a constant.
    bool user_map = user_map_name[0] != '\0';
    int16_t r = menu_cursor_input(160, 60, 20, user_map ? 5 : 4);
    if (r >= 0) {
        if (r == 4 && user_map) {
            pending_volume = 0;         // the user map's place
            pending_level = 7;
        } else {
            // Only the choice is recorded here. The game starts in skill_menu, which reads
            // pending_volume and pending_level.
            pending_volume = r;
            pending_level = 0;
        }
        menu_set(110);
    } else if (r == -1) {
        menu_set(menu_in_game() ? 50 : 0);
    }
    for (int32_t v = 0; v < 4; v++)
        menu_draw_text(160, 60 + 20 * v, 0, 0, volume_names[v]);
    if (user_map) {
        menu_draw_text(160, 140, 0, 0, "USER MAP");
        hud_text_big_pal(160, 143, user_map_name, 16 + pulse(), 2);
    }
}

// false when a game was started
static bool skill_menu()
{
    // One voice for each skill row, in the order of the rows.
    static const int16_t voices[4] = {227, 195, 107, 226};
    menu_draw_title("SELECT SKILL");
    int16_t r = menu_cursor_input(160, 70, 19, 4);
    if (r >= 0) {
        skill_voice_sound = voices[r];
        menu_play_sound(skill_voice_sound);
        // Difficulty counts from 1 while rows count from 0. The last row gives 4 and is also the
        // one that makes monsters respawn.
        pending_difficulty = r + 1;
        pending_respawn_monsters = r == 3 ? 1 : 0;
        monsters_off = pending_monsters_off = 0;   // the active copy too, at once
        pending_respawn_items = 0;
        pending_respawn_inventory = 0;
        // Set before the level begins, since this path starts a game for one player.
        players_in_game = 1;
        if (pending_volume == 3) {
            // black before that episode's opening films
            scene_engine.clear_permanent_tiles();
            scene_engine.set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
            eng_fill_window(0);
            eng_page_flip();
        }
        // The traced value packs both numbers, so volume 3 and level 7 give 307. A false result
        // from shell_trace skips the call it guards, here and at the other traced calls.
        if (shell_trace("level_begin_game", pending_volume * 100 + pending_level))
            level_begin_game(int8_t(pending_volume), int8_t(pending_level),
                             int8_t(pending_difficulty));
        if (shell_trace("level_load_and_start", 4))
            level_load_and_start(4);
        // menu_run then returns without its closing steps, leaving the window and the chase camera
        // to the level just started.
        return false;
    }
    if (r == -1)
        menu_set(100);
    for (int32_t s = 0; s < 4; s++)
        menu_draw_text(160, 70 + 19 * s, 0, 0, skill_names[s]);
    return true;
}

// the help and credits pages step with the arrows, Return and Space; 0 none
static int32_t page_step()
{
    // The backward keys are tested first, so they win when both directions are pressed. The whole
    // group is cleared because the test stops at its first hit, and a second key could otherwise
    // turn another page.
    if (menu_any_once({KB_LEFT, KB_KP_4, KB_UP, KB_UP_2, KB_KP_8})) {
        menu_clear_keys({KB_LEFT, KB_KP_4, KB_UP, KB_UP_2, KB_KP_8});
        menu_play_sound(MENU_SOUND_MOVE);
        return -1;
    }
    if (menu_any_once({KB_DOWN_2, KB_RETURN, KB_KP_ENTER, KB_RIGHT, KB_DOWN, KB_KP_2, KB_KP_9,
                       KB_SPACE, KB_KP_6})) {
        menu_clear_keys({KB_DOWN_2, KB_RETURN, KB_KP_ENTER, KB_RIGHT, KB_DOWN, KB_KP_2, KB_KP_9,
                         KB_SPACE, KB_KP_6});
        menu_play_sound(MENU_SOUND_MOVE);
        return 1;
    }
    return 0;
}

// the page after a step, wrapping within first..last
static int32_t turn_page(int32_t n, int32_t first, int32_t last)
{
    int32_t step = page_step();
    if (step == 0)
        return n;
    n += step;
    // Stepping on from 401 gives 402 and wraps to 400; stepping back from 400 gives 399 and wraps
    // to 401.
    return n < first ? last : n > last ? first : n;
}

// false when Escape left for the caller
static bool help_pages()
{
    // The menu number is itself the page, so no other state has to be kept.
    menu_number = turn_page(menu_number, 400, 401);
    if (kb_test_key_once(KB_ESCAPE)) {
        kb_clear_key(KB_ESCAPE);
        menu_set(menu_in_game() ? 50 : 0);
        return false;
    }
    scene_engine.clear_permanent_tiles();
    menu_draw_tile(0, 0, menu_number == 400 ? TILE_HELP_PAGE_1 : TILE_HELP_PAGE_2, 0, 0, 90);
    return true;
}

static void credits_pages()
{
    if (kb_test_key_once(KB_ESCAPE)) {
        kb_clear_key(KB_ESCAPE);
        menu_set(0);                    // the main menu, also during a game
        return;
    }
    menu_number = turn_page(menu_number, 990, 992);
    // Page 990 is the first credits tile and 992 the third. From 993 to 997 a step forward wraps
    // to 990.
    if (menu_number <= 992)             // 993-997 are this screen's too, with no page
        menu_draw_tile(160, 100, TILE_CREDITS_FIRST - 990 + menu_number, 0, 0, 74);
}

static void leave(const char *message)
{
    // A message that starts with a space is traced as 0, the plain quit; other text is traced as
    // 1.
    if (shell_trace("game_leave", message[0] == ' ' ? 0 : 1))
        game_leave(message);
}

static void quit_menu()
{
    menu_prompt(90, "Are you sure you want to quit?");
    menu_prompt(99, "(Y/N)");
    if (menu_yes_key()) {
        int32_t now = game_clock.load(std::memory_order_relaxed);
        // In a shared game the first yes only files the request. Outside a game, or with no one
        // else connected, a yes leaves at once.
        if (quit_requested == 0 && connection_count > 1) {
            if (menu_in_game()) {
                // the quit bit goes out with the local input and ends the game for everyone
                quit_requested = 1;
                quit_deadline = now + 120;
            } else {
                leave(" ");
            }
        } else if (connection_count < 2) {
            leave(" ");
        }
        // Looked at only on a yes press. With a request filed at clock 1000 the deadline is 1120,
        // so that same press does not pass, but another one at 1121 leaves without waiting any
        // longer.
        if (now > quit_deadline && quit_requested == 1)
            leave("Timed out.");
    }
    // No rows are passed, so the prompt uses the result only to learn of a cancel, which is -1.
    int16_t r = menu_cursor_input(186, 124, 0, 0);
    if (r == -1 || kb_test_key_once(KB_N)) {
        kb_clear_key(KB_N);
        quit_deadline = 0;
        // A demo gets its mode restored by itself, which drops the menu bit without the resume
        // step that menu_close makes.
        if (menu_me().game_mode & MODE_DEMO_PLAYBACK)
            menu_me().game_mode = MODE_DEMO_PLAYBACK;
        else
            menu_close();
    }
}

static void quit_to_title_menu()
{
    menu_prompt(90, "Quit to Title?");
    menu_prompt(99, "(Y/N)");
    if (menu_yes_key()) {
        // Replaces the whole mode, so the in-game and menu bits go together and the closing steps
        // of menu_run follow in this frame.
        menu_me().game_mode = MODE_DEMO_PLAYBACK;
        if (demo_state == 1)
            demo_close_record();
        // Chosen now so that the main menu is the screen shown when the menu opens again.
        menu_set(0);
    }
    int16_t r = menu_cursor_input(186, 124, 0, 0);
    if (r == -1 || kb_test_key_once(KB_N))
        menu_close();
}

static void abandon_menu()
{
    if (menu_yes_key()) {
        // The running game is not ended here. It gives way once a skill is picked, and cancelling
        // the episode list still leads back to the in-game menu.
        menu_set(100);
        return;
    }
    // Tested and cleared before the cursor input, so the same press is not handled a second time.
    if (menu_any_once({KB_N, KB_ESCAPE})) {
        menu_clear_keys({KB_N, KB_ESCAPE});
        menu_resume_play();
        menu_me().game_mode &= uint8_t(~MODE_MENU);
        menu_play_sound(MENU_SOUND_BACK);
        return;
    }
    menu_cursor_input(186, 124, 0, 0);
    menu_prompt(90, "ABORT this game?");
    menu_prompt(99, "(Y/N)");
}

// false when the frame ends without its tail
static bool menu_screen()
{
    // Dispatch works on the number held at the start of the frame. A screen that changes
    // menu_number takes effect on the next frame.
    int32_t n = menu_number;
    switch (n) {
    case 0: main_menu(); return true;
    case 50: in_game_menu(); return true;
    case 100: episode_menu(); return true;
    case 110: return skill_menu();
    case 200: menu_options(); return true;
    case 400: case 401: return help_pages();
    case 500: quit_menu(); return true;
    case 501: quit_to_title_menu(); return true;
    case 600: return menu_game_setup();
    case 601: menu_waiting_for_master(); return true;
    case 602: case 603: return menu_user_map_list();
    case 700: menu_sound(); return true;
    case 1500: abandon_menu(); return true;
    case 10000: case 10001: menu_parental_lock(); return true;
    default: break;
    }
    if (n >= 990 && n <= 997) {
        credits_pages();
        return true;
    }
    // the load and save screens (300-369, 1000-1009, 2000-2009, 15000,
    // 15001, 25000) are the saved-game menus' own
    return menu_saved_games(n);
}

void menu_run()
{
    // Done before the mode test, so packets are handled whether or not the menu is open.
    net_poll_packets();
    PlayerState &me = menu_me();
    if (!(me.game_mode & MODE_MENU)) {
        tile_lock[TILE_SAVE_PREVIEW] = 1;   // the save preview may go from the cache
        return;
    }
    // An open menu ends chat typing and the message on show.
    me.game_mode &= uint8_t(~MODE_TYPING_CHAT);
    me.quote_ticks = 0;
    // Worked out once for the frame, before the screen is drawn.
    menu_pulse_shade = int16_t(4 - pulse());
    game_set_screen_window();

    if (!menu_screen())
        return;
    // Reached with the bit clear only in the frame where a screen has just closed the menu. The
    // window is set again because some screens widen it to the full screen.
    if (!(menu_me().game_mode & MODE_MENU)) {
        // a chase camera starts fully pulled back
        game_set_screen_window();
        chase_clock = game_clock.load(std::memory_order_relaxed);
        chase_distance = 65536;
    }
}
