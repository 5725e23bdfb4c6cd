// The menu pieces: the switch with remembered rows, the cursor column, the
// menu font, the slider, the save list and the user-map list.
#include "menu_fixture.h"

#include <cstring>

namespace {

using Draws = std::vector<std::pair<int32_t, int32_t>>;

// Exercises one menu piece at a time: a test plants the menu globals, presses keys, calls a single
// function and checks the returned code, the changed globals and the recorded draws or sounds. The
// globals, the key state and the recordings outlive a call, so the table loops that press keys
// release them and empty menu_steps before the next case. Expected positions are screen
// coordinates, some written as sums that show the offsets applied to the caller's x and y.
struct MenuWidgetsTest : MenuTest {
    int16_t input(int32_t x, int32_t y, int32_t spacing, int32_t count,
                  std::initializer_list<int32_t> keys)
    {
        for (int32_t k : keys)
            press(k);
        // Emptied after the presses and just before the call, so that draws_of() sees the draws of
        // this one call.
        scene_calls.clear();
        int16_t r = menu_cursor_input(x, y, spacing, count);
        return r;
    }
};

TEST_F(MenuWidgetsTest, MenuSetPicksTheRememberedRow)
{
    menu_row_main = 2;
    menu_row_ingame = 4;
    menu_row_saveload = 6;
    // 300 and 399 both take the load and save row, 110 has a fixed row of 1, and 1010 lies one
    // past the load confirmations, so it starts at row 0 like the menus without a remembered row.
    const struct {
        int16_t menu;
        int16_t row;
    } cases[] = {{0, 2}, {50, 4}, {300, 6}, {399, 6}, {110, 1}, {200, 0}, {400, 0}, {999, 0}, {1010, 0}};
    for (auto c : cases) {
        // Row 9 and slot 3 are planted before each call; a menu_set() that left either alone would
        // show up in the checks.
        menu_cursor_row = 9;
        menu_header_slot = 3;
        menu_set(c.menu);
        EXPECT_EQ(menu_number, c.menu);
        EXPECT_EQ(menu_cursor_row, c.row) << c.menu;
        EXPECT_EQ(menu_header_slot, -1) << c.menu;
    }
    // the load confirmations, first to last, keep the slot's row and the header read
    for (int16_t confirm : {1000, 1009}) {
        menu_cursor_row = 7;
        menu_header_slot = 3;
        menu_set(confirm);
        EXPECT_EQ(menu_cursor_row, 7) << confirm;
        EXPECT_EQ(menu_header_slot, 3) << confirm;
    }
}

TEST_F(MenuWidgetsTest, CursorRowsWrapAndReportTheThreeKindsOfResult)
{
    // A move to row r returns -r - 2, a choice returns r and Escape returns -1: Up from row 0 of 6
    // wraps to 5 and gives -7. With no rows at all, Up leaves the row at -1, and -(-1) - 2 is -1,
    // the same code as Escape.
    const struct {
        const char *what;
        int16_t row, count;
        int32_t key;
        int32_t menu;
        int16_t row_after, result;
        std::vector<int> sounds;
    } cases[] = {
        {"up on the first row", 0, 6, KB_UP, 0, 5, -7, {0}},
        {"keypad up", 3, 6, KB_KP_8, 0, 2, -4, {0}},
        {"down on the last row", 5, 6, KB_DOWN, 0, 0, -2, {0}},
        {"second down code", 1, 6, KB_DOWN_2, 0, 2, -4, {0}},
        {"a remembered row past the count", 7, 4, 0, 0, 0, -2, {}},
        {"Return chooses", 2, 6, KB_RETURN, 0, 2, 2, {2}},
        {"Space chooses", 3, 6, KB_SPACE, 0, 3, 3, {2}},
        {"the skill menu chooses silently", 1, 4, KB_RETURN, 110, 1, 1, {}},
        {"Escape", 3, 6, KB_ESCAPE, 0, 3, -1, {243}},
        {"up on a prompt without rows reads as Escape", 0, 0, KB_UP, 500, -1, -1, {0}},
    };
    for (const auto &c : cases) {
        release_all();
        menu_steps.clear();
        menu_number = c.menu;
        menu_cursor_row = c.row;
        menu_slider_mode = 1;
        int16_t r = input(160, 67, 16, c.count, {c.key});
        // Escape has to switch slider mode off by itself; after the other keys the test does it,
        // so the mode does not stay on.
        if (c.key == KB_ESCAPE)
            EXPECT_EQ(menu_slider_mode, 0) << c.what;
        else
            menu_slider_mode = 0;
        EXPECT_EQ(menu_cursor_row, c.row_after) << c.what;
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(sounds(), c.sounds) << c.what;
        if (c.key != 0) {
            EXPECT_EQ(KeyboardState[c.key].load(), 0) << c.what << ": the key is taken";
        }
    }
}

TEST_F(MenuWidgetsTest, SliderModeReportsTheRowWithoutTakingTheKey)
{
    // With slider mode on, Left returns the plain row 3, as a choice would, but the key stays down
    // and the latch stays clear so that a slider can act on the same press. With no key down, or
    // with the mode off, row 3 gives the idle code -3 - 2 = -5.
    menu_cursor_row = 3;
    menu_slider_mode = 1;
    EXPECT_EQ(input(46, 31, 15, 10, {KB_LEFT}), 3);
    EXPECT_EQ(KeyboardState[KB_LEFT].load(), 1);
    EXPECT_EQ(key_latch.load(), 0) << "the slider still takes this press";
    release_all();
    EXPECT_EQ(input(46, 31, 15, 10, {}), -5);
    menu_slider_mode = 0;
    EXPECT_EQ(input(46, 31, 15, 10, {KB_RIGHT}), -5);
}

TEST_F(MenuWidgetsTest, CursorPicturesSpinAndSitBesideTheRow)
{
    // The two pictures turn out of step: at frame 3 the right one is 2819 - 9 % 7 = 2817 while the
    // left one is 2816. At x 160 they stand at the fixed columns 50 and 270; at x 46 the left one
    // stands 20 pixels before the given x.
    game_clock.store(24);               // frame 3
    menu_cursor_row = 2;
    input(160, 67, 16, 6, {});
    EXPECT_EQ(draws_of(2816), (Draws{{50, 67 + 32 - 4}}));
    EXPECT_EQ(draws_of(2819 - (3 + 6) % 7), (Draws{{270, 95}}));
    input(46, 31, 15, 10, {});
    EXPECT_EQ(draws_of(2816), (Draws{{46 - 16 - 4, 31 + 30 - 4}}));
    menu_pulse_shade = -3;
    input(46, 31, 15, 10, {});
    EXPECT_EQ(scene_calls_of("draw_screen_tile")[0].args[5], -3);
    EXPECT_EQ(scene_calls_of("draw_screen_tile")[0].args[7], 10);
}

TEST_F(MenuWidgetsTest, TextIsCentredOnItsMeasureAndDrawnAtFullWidths)
{
    // The measure counts 7 for a letter but drawing advances 8. "AB" measures 14 and starts at
    // (310 - 14) >> 1 = 148, then B lands at 156 and the returned end is 164. The pictures are
    // drawn 12 above the given y.
    int32_t end = menu_draw_text(160, 50, 4, 1, "AB");
    EXPECT_EQ(end, 164);
    EXPECT_EQ(draws_of(2940), (Draws{{148, 38}}));
    EXPECT_EQ(draws_of(2941), (Draws{{156, 38}}));
    auto first = scene_calls_of("draw_screen_tile")[0].args;
    EXPECT_EQ(first[5], 4);
    EXPECT_EQ(first[6], 1);
    EXPECT_EQ(first[7], 26);

    // lower case as capitals; '#' has no picture and advances 5; "a#-" is
    // 7 + 5 + 7 = 19 wide, so it starts at (310 - 19) >> 1 = 145
    scene_calls.clear();
    end = menu_draw_text(160, 50, 0, 0, "a#-");
    EXPECT_EQ(draws_of(2940), (Draws{{145, 38}}));
    EXPECT_EQ(draws_of(2929), (Draws{{158, 38}}));
    EXPECT_EQ(scene_calls_of("draw_screen_tile").size(), 2u);
    EXPECT_EQ(end, 166);

    scene_calls.clear();
    EXPECT_EQ(menu_draw_text(160, 50, 0, 0, ""), 160) << "an empty text is not moved";
    EXPECT_TRUE(scene_calls.empty());
    // An x of 40 is a left edge and is not centred. The space draws nothing and advances 5, which
    // puts the colon at 40 + 8 + 5 = 53.
    EXPECT_EQ(menu_draw_text(40, 50, 0, 0, "1 :"), 40 + 8 + 5 + 8);
    EXPECT_EQ(draws_of(2931), (Draws{{40, 38}}));
    EXPECT_EQ(draws_of(3007), (Draws{{53, 38}}));
}

TEST_F(MenuWidgetsTest, SlidersStepAndStopAtTheirEnds)
{
    // The sign of the step sets the direction: with a negative step Left raises the value and the
    // knob runs backwards. A normal knob sits at value + 1, an inverted one at 65 - value, so 62
    // with step -8 and Left goes to 70, is held at 64 and puts the knob at 1.
    const struct {
        int16_t value, step;
        int32_t key;
        int16_t after;
        int32_t knob_x;                 // relative to the slider's x
    } cases[] = {
        {62, 8, KB_RIGHT, 63, 64},      // a normal slider stops at 63
        {62, -8, KB_LEFT, 64, 1},       // an inverted one at 64
        {5, 8, KB_LEFT, 0, 1},
        {3, -4, KB_RIGHT, 0, 65},
        {20, 4, KB_KP_6, 24, 25},
        {20, -4, KB_KP_4, 24, 41},
        {20, 4, 0, 20, 21},
    };
    for (const auto &c : cases) {
        release_all();
        menu_steps.clear();
        scene_calls.clear();
        int16_t v = c.value;
        if (c.key)
            press(c.key);
        menu_slider(247, 91, &v, c.step, 1, 0, 0);
        EXPECT_EQ(v, c.after) << c.value << " step " << c.step;
        EXPECT_EQ(draws_of(TILE_SLIDER_BAR), (Draws{{269, 86}}));
        EXPECT_EQ(draws_of(TILE_SLIDER_KNOB), (Draws{{247 + c.knob_x, 90}}));
        EXPECT_EQ(sounds(), c.key ? std::vector<int>{0} : std::vector<int>{});
    }
}

TEST_F(MenuWidgetsTest, AHeldKeyMovesASliderOnceAndAnInactiveOneNotAtAll)
{
    int16_t v = 20;
    press(KB_LEFT);
    menu_slider(247, 91, &v, 4, 1, 0, 0);
    // Without a release in between, the second press must not count: the value goes from 20 to 16
    // and stays there until the key has been let go.
    press(KB_LEFT);                     // the poll sets it again while held
    menu_slider(247, 91, &v, 4, 1, 0, 0);
    EXPECT_EQ(v, 16);
    release(KB_LEFT);
    press(KB_LEFT);
    menu_slider(247, 91, &v, 4, 1, 0, 0);
    EXPECT_EQ(v, 12);
    release(KB_LEFT);
    press(KB_LEFT);
    // The fifth argument is 0 here, which makes the slider ignore a fresh press while it is still
    // drawn.
    menu_slider(247, 91, &v, 4, 0, 0, 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(scene_calls_of("draw_screen_tile").back().args[6], 1);
}

TEST_F(MenuWidgetsTest, SaveListDrawsItsFrameThenTheTenNames)
{
    for (int s = 0; s < 10; s++)
        std::snprintf(save_slot_names[s], sizeof save_slot_names[s], "%c", 'A' + s);
    menu_draw_save_list();
    auto bars = draws_of(TILE_SAVE_SLOT_BAR);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[0], (std::pair<int32_t, int32_t>{251, 56}));
    EXPECT_EQ(bars[9], (std::pair<int32_t, int32_t>{251, 164}));
    auto all = scene_calls_of("draw_screen_tile");
    // The four draws that follow the first ten carry four different multiples of 512 in this
    // argument, and their order is checked too.
    EXPECT_EQ(all[10].args[3], 0);
    EXPECT_EQ(all[11].args[3], 1024);
    EXPECT_EQ(all[12].args[3], 512);
    EXPECT_EQ(all[13].args[3], 1536);
    // Slot 9 holds "J"; its row is 12 * 9 below the first name at y 48, the same spacing of 12
    // that takes the bars from 56 to 164.
    EXPECT_EQ(draws_of('J' + 3039), (Draws{{224, 48 + 12 * 9}}));
    EXPECT_EQ(all.back().args[6], 2);
    std::memset(save_slot_names, 0, sizeof save_slot_names);
}

TEST_F(MenuWidgetsTest, FileListSortsAsSignedBytesShorterFirst)
{
    // As a signed byte 0xC8 is -56, so that name sorts ahead of the letters, and "a" comes before
    // "ab" because it ends first.
    for (const char *n : {"b", "ab", "c", "a", "\xC8Z"})
        menu_add_user_map(n);
    menu_sort_file_list();
    const char *want[] = {"\xC8Z", "a", "ab", "b", "c"};
    ASSERT_EQ(user_map_count, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(UserMapList[i], want[i]) << i;
}

TEST_F(MenuWidgetsTest, FileListKeepsSixteenCharactersAndCountsPast127)
{
    EXPECT_EQ(menu_add_user_map("ABCDEFGHIJKLMNOPQRSTUVWXYZ.MAP"), 1);
    EXPECT_STREQ(UserMapList[0], "ABCDEFGHIJKLMNOP");
    char name[8];
    // Names are added in falling order, M298 first. The long name holds one of the 256 places, so
    // 255 of these fit, down to M044, and sorting has to turn them round.
    for (int i = 1; i < 300; i++) {
        std::snprintf(name, sizeof name, "M%03d", 299 - i);
        menu_add_user_map(name);
    }
    EXPECT_EQ(user_map_count, USER_MAP_MAX) << "the list takes 256 and refuses the rest";
    EXPECT_EQ(menu_add_user_map("MORE"), 0);
    menu_sort_file_list();
    EXPECT_STREQ(UserMapList[0], "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(UserMapList[1], "M044");
    EXPECT_STREQ(UserMapList[255], "M298");
}

}  // namespace
