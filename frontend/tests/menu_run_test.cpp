// The menu state machine frame by frame over a scripted key table: the way
// through every screen of the table, the skill menu's settings, resuming
// play, and the answers of the quit and abandon prompts.
#include "menu_fixture.h"

#include "level/level.h"
#include "script/script.h"

namespace {

// Adds no set-up of its own: a test begins in the title's main menu on row 0, and sets game_mode
// itself where it needs a running game.
struct MenuRunTest : MenuTest {};

TEST_F(MenuRunTest, MainMenuRowsLeadToTheirScreensAndAreRemembered)
{
    // The fixture releases the key after each frame, so two frames with Down are two separate
    // presses and move from row 0 to row 2.
    frame({KB_DOWN});
    frame({KB_DOWN});
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 300);
    EXPECT_EQ(menu_row_main, 2);
    menu_set(0);
    EXPECT_EQ(menu_cursor_row, 2) << "the main menu reopens on its row";

    const struct {
        int16_t row;
        int32_t menu;
    } cases[] = {{0, 100}, {1, 200}, {3, 400}, {4, 990}, {5, 500}};
    for (auto c : cases) {
        menu_set(0);
        // The row must be set after menu_set(0), which moves the cursor to the row remembered from
        // the case before.
        menu_cursor_row = c.row;
        frame({KB_RETURN});
        EXPECT_EQ(menu_number, c.menu) << c.row;
        EXPECT_EQ(menu_row_main, c.row);
    }
    menu_set(0);
    frame({KB_Q});
    EXPECT_EQ(menu_number, 500);
}

TEST_F(MenuRunTest, InGameMenuRowsLeadToTheirScreens)
{
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    // The same screens stand on other rows than in the main menu, and New Game goes to the prompt
    // 1500 first instead of straight to the episodes at 100.
    const struct {
        int16_t row;
        int32_t menu;
    } cases[] = {{0, 1500}, {1, 350}, {2, 300}, {3, 200}, {4, 400}, {5, 501}, {6, 500}};
    for (auto c : cases) {
        menu_set(50);
        menu_cursor_row = c.row;
        frame({KB_RETURN});
        EXPECT_EQ(menu_number, c.menu) << c.row;
        if (c.row > 0) {
            EXPECT_EQ(menu_row_ingame, c.row);
        }
    }
    // the save screen gets the whole screen as its window
    menu_set(50);
    menu_cursor_row = 1;
    frame({KB_RETURN});
    auto windows = scene_calls_of("set_window");
    ASSERT_FALSE(windows.empty());
    // The window's corners are inclusive, so the whole 320x200 screen ends at 319, 199.
    EXPECT_EQ(windows.back().args, (std::vector<int32_t>{0, 0, 319, 199}));

    // the greyed rows: none to the title with another machine connected
    connection_count = 2;
    menu_set(50);
    menu_cursor_row = 5;
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 50);
    // 11 letters of 7 and two blanks of 5 centre at (310 - 87) >> 1
    EXPECT_EQ(palette_at(111, 147), 1) << "QUIT TO TITLE greyed";
}

TEST_F(MenuRunTest, EpisodeMenuHasAFifthRowOnlyWithAUserMap)
{
    menu_set(100);
    // Without a user map the rows are 0 to 3, and a cursor standing on 4 wraps to the first.
    menu_cursor_row = 4;
    frame();
    EXPECT_EQ(menu_cursor_row, 0) << "four rows";
    std::strcpy(user_map_name, "MINE.MAP");
    menu_cursor_row = 4;
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 110);
    // The fifth row is not an episode of its own: it selects level 7 of episode 0, the place of a
    // user map.
    EXPECT_EQ(pending_volume, 0);
    EXPECT_EQ(pending_level, 7);
    menu_set(100);
    menu_cursor_row = 2;
    frame({KB_RETURN});
    EXPECT_EQ(pending_volume, 2);
    // An ordinary episode row sets the level back to 0, here from the 7 that the user map's row
    // left behind.
    EXPECT_EQ(pending_level, 0);
    menu_set(100);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 0);
    // Escape goes back to the menu the player came from: 0 at the title, 50 in a game.
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_set(100);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 50);
}

TEST_F(MenuRunTest, SkillMenuSetsTheGameAndStartsIt)
{
    pending_volume = 1;
    pending_level = 0;
    // These flags are all set beforehand, so the zeros checked below show that the skill menu
    // clears them.
    pending_monsters_off = monsters_off = 1;
    pending_respawn_items = pending_respawn_inventory = 1;
    players_in_game = 1;
    menu_set(110);
    EXPECT_EQ(menu_cursor_row, 1);
    // The menu opens on row 1, so two Downs reach row 3, the last skill.
    frame({KB_DOWN});
    frame({KB_DOWN});
    // Drops what the frames with Down recorded, so the sounds checked below belong to the Return
    // alone.
    menu_steps.clear();
    frame({KB_RETURN});
    // The skill is stored as row + 1, and only the last row turns on respawning monsters.
    EXPECT_EQ(pending_difficulty, 4);
    EXPECT_EQ(pending_respawn_monsters, 1);
    EXPECT_EQ(pending_monsters_off, 0);
    EXPECT_EQ(monsters_off, 0) << "the active copy at once";
    EXPECT_EQ(pending_respawn_items, 0);
    EXPECT_EQ(pending_respawn_inventory, 0);
    EXPECT_EQ(skill_voice_sound, 226);
    EXPECT_EQ(sounds(), (std::vector<int>{226})) << "the voice, not the choice sound";
    // Episode 1, level 0 gives 1 * 100 + 0.
    EXPECT_EQ(step_arg("level_begin_game"), 100);
    EXPECT_EQ(step_arg("level_load_and_start"), 4);

    // The voice of each row in order. The loop covers rows 0 to 2; row 3 with 226 was checked
    // above.
    const int16_t voices[4] = {227, 195, 107, 226};
    for (int16_t r = 0; r < 3; r++) {
        menu_set(110);
        menu_cursor_row = r;
        frame({KB_RETURN});
        EXPECT_EQ(pending_difficulty, r + 1);
        EXPECT_EQ(pending_respawn_monsters, 0);
        EXPECT_EQ(skill_voice_sound, voices[r]);
    }
    menu_set(110);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 100);
}

TEST_F(MenuRunTest, HelpAndCreditsPagesWrapBothWays)
{
    // Two rings of pages, 400 to 401 and 990 to 992. Up and Left go back, Down, Right and Return
    // go forward, and both ends wrap.
    const struct {
        int32_t from;
        int32_t key;
        int32_t to;
    } cases[] = {{400, KB_UP, 401},    {401, KB_DOWN, 400},   {400, KB_RIGHT, 401},
                 {401, KB_LEFT, 400},  {990, KB_UP, 992},     {992, KB_DOWN, 990},
                 {991, KB_RETURN, 992}, {991, KB_LEFT, 990}};
    for (auto c : cases) {
        // The number is assigned directly, so the page is entered without whatever menu_set does
        // on opening a screen.
        menu_number = c.from;
        menu_steps.clear();
        frame({c.key});
        EXPECT_EQ(menu_number, c.to) << c.from << " key " << c.key;
        EXPECT_EQ(sounds(), (std::vector<int>{0}));
    }
    menu_number = 991;
    frame();
    // The credits page is placed at the middle of the 320x200 screen, the help page below at its
    // top left corner.
    EXPECT_EQ(draws_of(2505), (std::vector<std::pair<int32_t, int32_t>>{{160, 100}}));
    menu_number = 401;
    frame();
    EXPECT_EQ(draws_of(TILE_HELP_PAGE_2), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));

    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 992;
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 0) << "the credits leave for the main menu even in a game";
    menu_number = 400;
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 50);
}

TEST_F(MenuRunTest, EscapeOnTheInGameMenuResumesWithoutABurst)
{
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    input_sampling_on = 0;
    // The game clock is 420 units ahead of the last sample. Resuming sets it back to 480; left at
    // 900, the game would run all the ticks of that gap at once.
    sample_clock = 480;
    game_clock.store(900);
    chase_distance = 0;
    menu_set(50);
    frame({KB_ESCAPE});
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    EXPECT_EQ(input_sampling_on, 1);
    EXPECT_EQ(game_clock.load(), 480) << "the missed ticks are not run";
    EXPECT_EQ(chase_distance, 65536);
    EXPECT_EQ(chase_clock, 480);

    // a demo playing keeps its clock
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    // With a demo playing, Escape still closes the menu, but it neither turns sampling on nor
    // moves the clock back to 480.
    demo_state = 2;
    input_sampling_on = 0;
    game_clock.store(900);
    frame({KB_ESCAPE});
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    EXPECT_EQ(input_sampling_on, 0);
    EXPECT_EQ(game_clock.load(), 900);
}

TEST_F(MenuRunTest, AClosedMenuDrawsNothingAndLetsThePreviewGo)
{
    players[0].game_mode = MODE_IN_GAME;
    // A lock of 199 holds the save preview in the tile cache. Running a frame with the menu closed
    // lowers it to 1, which lets the cache reuse the space.
    tile_lock[TILE_SAVE_PREVIEW] = 199;
    players[0].quote_ticks = 50;
    frame({KB_RETURN});
    EXPECT_TRUE(scene_calls.empty());
    EXPECT_EQ(tile_lock[TILE_SAVE_PREVIEW], 1);
    EXPECT_EQ(players[0].quote_ticks, 50);
    // An open menu ends chat typing and clears the quote on screen, whereas the closed one above
    // left quote_ticks at 50.
    players[0].game_mode = MODE_IN_GAME | MODE_MENU | MODE_TYPING_CHAT;
    frame();
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME | MODE_MENU);
    EXPECT_EQ(players[0].quote_ticks, 0);
}

TEST_F(MenuRunTest, QuitPromptAnswers)
{
    // single player: Yes leaves at once, as a normal quit
    menu_number = 500;
    frame({KB_Y});
    EXPECT_EQ(step_arg("game_leave"), 0);

    // No at the title's demo goes back to it
    menu_steps.clear();
    players[0].game_mode = MODE_DEMO_PLAYBACK | MODE_MENU;
    menu_number = 500;
    // Any value but zero serves here: it shows that No also cancels a pending deadline.
    quit_deadline = 77;
    frame({KB_N});
    // No clears just the menu bit and leaves the demo running beneath it.
    EXPECT_EQ(players[0].game_mode, MODE_DEMO_PLAYBACK);
    EXPECT_EQ(quit_deadline, 0);
    EXPECT_EQ(step_arg("game_leave"), -1);

    // in a game Escape closes it
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    frame({KB_ESCAPE});
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
}

TEST_F(MenuRunTest, MultiplayerQuitAsksTheOthersThenTimesOut)
{
    connection_count = 2;
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 500;
    game_clock.store(1000);
    // In a network game the first Yes does not leave. It records the request and sets the deadline
    // 120 clock units ahead, 1000 + 120.
    frame({KB_RETURN});
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(quit_deadline, 1120);
    EXPECT_EQ(step_arg("game_leave"), -1);
    // The comparison is strict: a Yes at 1120 still waits, and one at 1121 leaves. The argument 1
    // sets this exit apart from the normal quit, which passes 0.
    game_clock.store(1120);
    frame({KB_Y});
    EXPECT_EQ(step_arg("game_leave"), -1) << "not yet past the deadline";
    game_clock.store(1121);
    frame({KB_Y});
    EXPECT_EQ(step_arg("game_leave"), 1) << "\"Timed out.\"";

    // outside a game the first Yes leaves
    menu_steps.clear();
    quit_requested = 0;
    players[0].game_mode = MODE_MENU;
    // Space counts as Yes too. With no game running there is nobody to wait for, even though two
    // machines are still connected.
    frame({KB_SPACE});
    EXPECT_EQ(step_arg("game_leave"), 0);
}

TEST_F(MenuRunTest, QuitToTitleAndAbandonAnswers)
{
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 501;
    frame({KB_Y});
    // Yes replaces the whole mode, dropping both the game and the menu bit, and resets the menu to
    // 0.
    EXPECT_EQ(players[0].game_mode, MODE_DEMO_PLAYBACK);
    EXPECT_EQ(menu_number, 0);
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 501;
    frame({KB_N});
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);

    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 1500;
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 100);
    // Both refusals must resume play fully, so the mode and the sampling flag are set again for
    // each key, and the steps are cleared to leave one sound to check.
    for (int32_t no : {KB_N, KB_ESCAPE}) {
        players[0].game_mode = MODE_IN_GAME | MODE_MENU;
        input_sampling_on = 0;
        menu_number = 1500;
        menu_steps.clear();
        frame({no});
        EXPECT_EQ(players[0].game_mode, MODE_IN_GAME) << no;
        EXPECT_EQ(input_sampling_on, 1);
        EXPECT_EQ(sounds(), (std::vector<int>{243}));
    }
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 1500;
    // A frame without an answer keeps the prompt open and draws it again.
    frame();
    EXPECT_EQ(menu_number, 1500);
    EXPECT_EQ(draws_of(2813 + 0).size(), 1u) << "the prompt's cursor";
}

TEST_F(MenuRunTest, NumbersOutsideTheTableDrawNothing)
{
    // One number falls between used ones and one lies far beyond them. Return must neither move
    // the menu nor draw a tile.
    for (int32_t n : {7, 30000}) {
        menu_number = n;
        frame({KB_RETURN});
        EXPECT_EQ(menu_number, n);
        EXPECT_TRUE(scene_calls_of("draw_screen_tile").empty()) << n;
    }
    // the credits' own range past their pages
    menu_number = 995;
    frame();
    EXPECT_TRUE(scene_calls_of("draw_screen_tile").empty());
}

}  // namespace
