// The options, sound and parental-lock screens: toggles and sliders, rows a
// missing device greys out, and the lock with its typed password and the
// level's wall pictures.
#include "menu_fixture.h"

#include "level/level.h"

#include <cstring>

namespace {

// Starts unlocked, without a password and with both devices present. The settings and walls are
// globals that outlive a test, so TearDown undoes the lock, the password and the wall list.
struct MenuOptionsTest : MenuTest {
    void SetUp() override
    {
        MenuTest::SetUp();
        // Device 0 leaves the sound rows usable; 13 is the value that greys them, as the device
        // test below checks.
        fx_device = music_device = 0;
        control_type = 0;
        config.sound_toggle = config.music_toggle = 1;
        config.voice_toggle = config.ambience_toggle = config.reverse_stereo = 0;
        config.fx_volume = config.music_volume = 192;
        config.out = 0;
        config.password[0] = '\0';
        slow_uart_mode = 0;
        // a poster, a screen, a screen left on static and an animated wall
        const int16_t tiles[4] = {1280, 1289, 358, 263}, aux[4] = {1280, 1289, 1298, -1};
        // The lock walks this list of walls. aux holds the picture a wall can get back on
        // unlocking, and -1 marks a wall that has none.
        animated_walls.count = 4;
        for (int16_t w = 0; w < 4; w++) {
            walls[w].tile = tiles[w];
            walls[w].aux = aux[w];
            animated_walls.entry[w].wall = w;
        }
    }
    void TearDown() override
    {
        animated_walls.count = 0;
        config.out = 0;
        config.password[0] = '\0';
        MenuTest::TearDown();
    }
    static std::vector<int16_t> wall_tiles()
    {
        return {walls[0].tile, walls[1].tile, walls[2].tile, walls[3].tile};
    }
    // Return on a row: the pump queues the typed 13 as the poll sees the key
    static void choose(int16_t row)
    {
        menu_cursor_row = row;
        type("\r");
        frame({KB_RETURN});
    }
};

using Tiles = std::vector<int16_t>;

TEST_F(MenuOptionsTest, LockWithoutAPasswordSwapsAndRestoresTheWalls)
{
    menu_set(10000);
    // With an empty password row 0 flips the lock at once, without passing through the entry
    // screen 10001.
    choose(0);
    EXPECT_EQ(config.out, 1);
    // The first two walls get replacement pictures; the one showing 358 and the one without a
    // picture of its own are left as they are.
    EXPECT_EQ(wall_tiles(), (Tiles{1293, 268, 358, 263}));
    frame();
    // ADULT MODE is the lock inverted: locked reads OFF
    EXPECT_EQ(draws_of(2940 + ('F' - 'A')), (std::vector<std::pair<int32_t, int32_t>>{
                                                {268, 54}, {276, 54}}));
    choose(0);
    EXPECT_EQ(config.out, 0);
    // the static screen keeps its picture; a wall without its own keeps its
    EXPECT_EQ(wall_tiles(), (Tiles{1280, 1289, 358, 263}));
    EXPECT_EQ(menu_number, 10000);
}

TEST_F(MenuOptionsTest, ThePasswordIsSetByAnEntryAndOnlyTheExactTextUnlocks)
{
    // unlocked: an entry sets the password; the Return that opened it does not end it
    menu_set(10000);
    choose(1);
    ASSERT_EQ(menu_number, 10001);
    // The carriage return queued by choose must be gone by now; were it still waiting, this frame
    // would end the entry with an empty text.
    frame();
    EXPECT_EQ(menu_number, 10001);
    type("open");
    frame();
    // One big-font star is drawn per typed character, so the text itself does not show.
    EXPECT_EQ(draws_of('*' + 2789).size(), 4u);
    type("\r");
    frame({KB_RETURN});
    // The entry stores capitals whatever case was typed, which is why "open" unlocks it further
    // down.
    EXPECT_STREQ(config.password, "OPEN");
    EXPECT_EQ(menu_number, 10000);
    EXPECT_EQ(menu_cursor_row, 1) << "back by assignment: the row stays";

    // Locking does not ask for the password even when one is set; unlocking does.
    choose(0);
    ASSERT_EQ(config.out, 1);
    ASSERT_EQ(wall_tiles(), (Tiles{1293, 268, 358, 263}));
    // One letter wrong, one short and one too long all leave the lock on, so each later try starts
    // locked again. Only the last entry matches in full.
    const struct {
        const char *typed;
        int32_t out;
    } tries[] = {{"opem\r", 1}, {"ope\r", 1}, {"open!\r", 1}, {"open\r", 0}};
    for (auto t : tries) {
        choose(0);
        ASSERT_EQ(menu_number, 10001) << t.typed;
        type(t.typed);
        frame({KB_RETURN});
        EXPECT_EQ(config.out, t.out) << t.typed;
        EXPECT_EQ(menu_number, 10000);
        EXPECT_STREQ(config.password, "OPEN") << "a wrong text changes nothing";
    }
    EXPECT_EQ(wall_tiles(), (Tiles{1280, 1289, 358, 263}));

    // Escape leaves the entry for the options
    choose(1);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 200);
}

TEST_F(MenuOptionsTest, OptionRowsToggleAndLead)
{
    config.detail = 1;
    config.shadows = 0;
    config.tilt = 1;
    config.mouse_aiming_flipped = 0;
    menu_set(200);
    // Each setting starts opposite to its expected value, except row 6: with control_type 0 that
    // row is inert and the 0 has to stay.
    const struct {
        int16_t row;
        int32_t *value;
        int32_t after;
    } toggles[] = {{0, &config.detail, 0}, {1, &config.shadows, 1}, {2, &config.tilt, 0},
                   {6, &config.mouse_aiming_flipped, 0}, {9, &pending_demo_state, 1}};
    for (auto t : toggles) {
        menu_set(200);
        choose(t.row);
        EXPECT_EQ(*t.value, t.after) << t.row;
    }
    control_type = 1;
    menu_set(200);
    choose(6);
    EXPECT_EQ(config.mouse_aiming_flipped, 1) << "with keyboard and mouse";
    choose(3);
    EXPECT_EQ(menu_number, 200) << "a slider row has no choice of its own";
    menu_set(200);
    choose(7);
    EXPECT_EQ(menu_number, 700);
    menu_set(200);
    choose(8);
    EXPECT_EQ(menu_number, 10000);
    menu_set(200);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 0);

    // in a game RECORD is greyed unless a recording is asked for
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    // Row 9 of the table above set this to 1, which would keep RECORD from being greyed.
    pending_demo_state = 0;
    menu_set(200);
    frame();
    EXPECT_EQ(palette_at(40, 166), 1);
}

TEST_F(MenuOptionsTest, SlidersOfTheOptionsAndTheSound)
{
    // Screen size runs against the others: Right lowers it by 4 and Left raises it, within 0 to
    // 64. Brightness moves by 8 and the two volumes by 16, so 192 becomes 208 and 100 becomes 84.
    const struct {
        int32_t menu;
        int16_t row;
        int32_t *value;
        int32_t start;
        int32_t key;
        int32_t after;
    } cases[] = {
        {200, 3, &config.screen_size, 64, KB_LEFT, 64},   // cannot grow past 64
        {200, 3, &config.screen_size, 0, KB_RIGHT, 0},
        {200, 3, &config.screen_size, 8, KB_RIGHT, 4},
        {200, 4, &config.screen_gamma, 8, KB_RIGHT, 16},
        {700, 2, &config.fx_volume, 192, KB_RIGHT, 208},
        {700, 3, &config.music_volume, 100, KB_LEFT, 84},
    };
    for (auto c : cases) {
        menu_set(int16_t(c.menu));
        menu_cursor_row = c.row;
        *c.value = c.start;
        frame({c.key});
        EXPECT_EQ(*c.value, c.after) << c.menu << " row " << c.row;
        EXPECT_EQ(menu_number, c.menu);
    }
    // The brightness case left screen_gamma at 16 and the sound cases after it do not touch it, so
    // the engine's value is 4.
    EXPECT_EQ(eng_brightness, 16 >> 2) << "brightness goes out at once";

    // the sound volume's knob stands at its value / 4
    menu_set(700);
    menu_cursor_row = 2;
    config.fx_volume = 192;
    frame();
    auto knobs = draws_of(TILE_SLIDER_KNOB);
    ASSERT_EQ(knobs.size(), 2u);
    // 192 / 4 is 48, which puts the knob at x 296. The effects slider is drawn before the music
    // one, so it is the first of the two.
    EXPECT_EQ(knobs[0].first, 247 + 48 + 1);
}

TEST_F(MenuOptionsTest, SoundRowsFollowTheirDevices)
{
    // Sound and music start at 1 and the other toggles at 0, so a value equal to its start means
    // the row was refused. With fx 13, rows 0, 4 and 6 do nothing while MUSIC still toggles.
    const struct {
        int32_t fx, music;
        int16_t row;
        int32_t *value;
        int32_t after;
    } cases[] = {
        {13, 0, 0, &config.sound_toggle, 1},
        {13, 0, 4, &config.voice_toggle, 0},
        {13, 0, 6, &config.reverse_stereo, 0},
        {13, 0, 1, &config.music_toggle, 0},   // music follows its own device
        {0, 13, 1, &config.music_toggle, 1},
        {0, 13, 0, &config.sound_toggle, 0},
        {0, 0, 5, &config.ambience_toggle, 1},
        {0, 0, 6, &config.reverse_stereo, 1},
    };
    for (auto c : cases) {
        fx_device = c.fx;
        music_device = c.music;
        config.sound_toggle = config.music_toggle = 1;
        config.voice_toggle = config.ambience_toggle = config.reverse_stereo = 0;
        menu_set(700);
        choose(c.row);
        EXPECT_EQ(*c.value, c.after) << "fx " << c.fx << " music " << c.music << " row " << c.row;
    }
    fx_device = 13;
    music_device = 0;
    menu_set(700);
    frame();
    // Rows stand 16 apart from baseline 50, so row 1 is at 66 and row 4 at 114. Palette 1 is the
    // greyed one.
    EXPECT_EQ(palette_at(40, 50), 1) << "SOUND greyed";
    EXPECT_EQ(palette_at(40, 114), 1) << "VASK TALK greyed";
    EXPECT_EQ(palette_at(40, 66), 0) << "MUSIC not";
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    frame({KB_ESCAPE});
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME) << "in a game Escape closes the menu";
}

}  // namespace
