// The multiplayer set-up: the episode and level wrap, the monsters cycle,
// the options each game type allows, the start packet, and the user-map list
// filled through its listing.
#include "menu_fixture.h"

#include "level/level.h"

#include <cstring>

namespace {

// Each packet the code under test sends, as destination player and a copy of its bytes. It sits at
// namespace scope because the hook is a plain lambda without captures.
std::vector<std::pair<int16_t, std::vector<uint8_t>>> sent;
// Names the replacement lister hands to menu_add_user_map; a test fills it before it opens menu
// 602, and an empty list stands for a folder without maps.
std::vector<std::string> listed;

struct MenuMultiTest : MenuTest {
    // The base SetUp has to run first: it cuts the player chain to player 0 alone, and the links
    // set here then make it 0, 1, 2, end.
    void SetUp() override
    {
        MenuTest::SetUp();
        sent.clear();
        listed.clear();
        net_send_hook = [](int16_t player, const uint8_t *data, int32_t length) {
            sent.push_back({player, std::vector<uint8_t>(data, data + length)});
        };
        menu_list_user_maps = [] {
            for (const std::string &n : listed)
                menu_add_user_map(n.c_str());
        };
        players_in_game = 3;
        player_chain_head = 0;
        player_chain_next[0] = 1;
        player_chain_next[1] = 2;
        player_chain_next[2] = -1;
        pending_volume = pending_level = pending_difficulty = 0;
        pending_game_type = 0;
        pending_monsters_off = pending_markers = pending_friendly_fire = 0;
    }
    void TearDown() override
    {
        net_send_hook = nullptr;
        menu_list_user_maps = saved_lister;
        user_map_count = 0;
        players_in_game = 1;
        MenuTest::TearDown();
    }
    // Initialised when the fixture is constructed, so it holds the real lister before SetUp
    // replaces it, and TearDown can put that one back.
    void (*saved_lister)() = menu_list_user_maps;
    // Opens the set-up screen and presses Return on one row. The row is set after menu_set because
    // menu_set can place the cursor itself.
    static void choose(int16_t row)
    {
        menu_set(600);
        menu_cursor_row = row;
        frame({KB_RETURN});
    }
};

TEST_F(MenuMultiTest, TheMainMenuLeadsTheMasterToTheSetUp)
{
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 600);
    // The same Return on the main menu is now pressed by player 1, and the menu must stay at 0.
    // MenuTest does not reset my_player, so the test sets it back to 0 at its end.
    packet_interval = 4;
    my_player = 1;
    menu_set(0);
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 0) << "not for a player other than the master";
    my_player = 0;
}

TEST_F(MenuMultiTest, WaitingForTheMasterLeavesWithEscapeOnly)
{
    menu_set(601);
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 601);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 0);
    EXPECT_EQ(sounds(), (std::vector<int>{243}));
}

TEST_F(MenuMultiTest, EpisodeAndLevelWrap)
{
    // Row 2 steps the level and row 1 the episode, one Return per case. Changing the episode keeps
    // a level the new one has: from episode 3 to 0, level 6 stays, being the last of seven, while
    // level 9 becomes 0.
    const struct {
        int16_t row;
        int32_t volume, level;
        int32_t volume_after, level_after;
    } cases[] = {
        {2, 0, 6, 0, 0},   // the first episode has seven levels
        {2, 0, 5, 0, 6},
        {2, 1, 10, 1, 0},  // the others eleven
        {2, 2, 9, 2, 10},
        {1, 3, 9, 0, 0},   // back to the first episode, past its last level
        {1, 3, 6, 0, 6},
        {1, 1, 9, 2, 9},
    };
    for (auto c : cases) {
        pending_volume = c.volume;
        pending_level = c.level;
        choose(c.row);
        EXPECT_EQ(pending_volume, c.volume_after) << c.row << " " << c.volume << " " << c.level;
        EXPECT_EQ(pending_level, c.level_after) << c.row << " " << c.volume << " " << c.level;
    }
}

TEST_F(MenuMultiTest, MonstersCycleAndTheOptionsOfEachGameType)
{
    // Five states in a ring, entered from difficulty 0 with monsters on. After difficulty 3 comes
    // 0 with monsters off, then 0 with them on, so the sixth Return gives the same pair as the
    // first.
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (int i = 0; i < 6; i++) {
        choose(3);
        seen.push_back({pending_difficulty, pending_monsters_off});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{
                        {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 0}, {1, 0}}));
    pending_monsters_off = 1;
    pending_difficulty = 0;
    pending_game_type = 1;              // COOPERATIVE PLAY: the only N's are NONE's
    frame();
    EXPECT_EQ(draws_of('N' + 2789).size(), 2u) << "NONE";

    // Markers can be changed in game type 0 but not in 1, friendly fire in 1 but not in 0, and row
    // 0 wraps the game type from 2 back to 0.
    const struct {
        int32_t type;
        int16_t row;
        int32_t *value;
        int32_t after;
    } cases[] = {{0, 4, &pending_markers, 1}, {1, 4, &pending_markers, 0},
                 {1, 5, &pending_friendly_fire, 1}, {0, 5, &pending_friendly_fire, 0},
                 {2, 0, &pending_game_type, 0}};
    for (auto c : cases) {
        pending_game_type = c.type;
        // Both options start at 0, so a 1 afterwards means the row toggled and a 0 means it was
        // refused.
        pending_markers = pending_friendly_fire = 0;
        choose(c.row);
        EXPECT_EQ(*c.value, c.after) << c.type << " " << c.row;
    }
    choose(6);
    // step_arg answers -1 for a step that was not recorded. The steps are not cleared during this
    // test, so this covers the rows chosen before as well.
    EXPECT_EQ(step_arg("level_begin_game"), -1) << "USER MAP does nothing without one";
    menu_set(600);
    frame({KB_ESCAPE});
    EXPECT_EQ(menu_number, 0);
}

TEST_F(MenuMultiTest, StartSendsTheOptionsToTheOthersAndBegins)
{
    pending_difficulty = 2;             // an index here
    pending_volume = 1;
    pending_level = 4;
    pending_game_type = 1;
    pending_monsters_off = 0;
    pending_markers = 1;
    pending_friendly_fire = 1;
    choose(7);
    // Three players are chained, but player 0 is the sender and gets no packet of its own.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 1);
    EXPECT_EQ(sent[1].first, 2);
    // The 4 is the level, and the 3 is the difficulty index 2 plus one.
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{5, 4, 1, 3, 0, 0, 0, 1, 1, 1, 1}));
    // The argument is episode * 100 + level, here 1 * 100 + 4. The 4 of the next step is not the
    // level: the skill menu's test records it with level 0 too.
    EXPECT_EQ(step_arg("level_begin_game"), 104);
    EXPECT_EQ(step_arg("level_load_and_start"), 4);

    sent.clear();
    menu_steps.clear();
    pending_difficulty = 3;
    pending_game_type = 0;
    choose(7);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second[5], 1) << "monsters respawn on the last skill";
    EXPECT_EQ(sent[0].second[6], 1) << "items respawn in game type 0";
}

TEST_F(MenuMultiTest, UserMapListColumnsAndStart)
{
    char name[16];
    for (int i = 0; i < 20; i++) {
        // Names are listed from MAP19 down to MAP00, the reverse of the expected order, so the
        // list has to be sorted for entry 0 to be MAP00.
        std::snprintf(name, sizeof name, "MAP%02d.MAP", 19 - i);
        listed.push_back(name);
    }
    menu_set(602);
    frame();
    ASSERT_EQ(user_map_count, 20);
    EXPECT_STREQ(UserMapList[0], "MAP00.MAP") << "sorted";
    // A column holds 15 names, so Right adds 15 and Left takes 15 away: 3 becomes 18 and back.
    // Where the target would fall outside the 20 names, 7 + 15 = 22 or 2 - 15, the cursor stays.
    const struct {
        int16_t row;
        int32_t key;
        int16_t after;
    } moves[] = {{3, KB_RIGHT, 18}, {7, KB_RIGHT, 7}, {18, KB_LEFT, 3}, {2, KB_LEFT, 2}};
    for (auto m : moves) {
        menu_cursor_row = m.row;
        frame({m.key});
        EXPECT_EQ(menu_cursor_row, m.after) << m.row;
    }
    menu_cursor_row = 16;
    // A frame without keys brings user_map_highlight to the cursor's row, as the next test checks,
    // so both stand at 16 when Return comes.
    frame();
    frame({KB_RETURN});
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<uint8_t> &p = sent[0].second;
    // The name's nine characters follow the eleven option bytes without a terminating zero.
    ASSERT_EQ(p.size(), 11u + 9u) << "the options, friendly fire included, then the name";
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(std::string(p.begin() + 11, p.end()), "MAP16.MAP");
    EXPECT_STREQ(user_map_name, "MAP16.MAP");
    // A user map is played as level 7 of episode 0, hence the 7 that level_begin_game receives.
    EXPECT_EQ(pending_level, 7);
    EXPECT_EQ(pending_volume, 0);
    EXPECT_EQ(step_arg("level_begin_game"), 7);
    user_map_name[0] = '\0';
}

TEST_F(MenuMultiTest, UserMapListHolds200NamesAndAnEmptyOneGoesBack)
{
    menu_set(602);
    frame();
    EXPECT_EQ(menu_number, 600) << "no maps found";
    char name[16];
    for (int i = 0; i < 200; i++) {
        std::snprintf(name, sizeof name, "N%03d", i);
        listed.push_back(name);
    }
    menu_set(602);
    frame();
    ASSERT_EQ(user_map_count, 200);
    menu_cursor_row = 150;
    frame();
    EXPECT_EQ(user_map_highlight, 150);
    frame({KB_DOWN});
    EXPECT_EQ(menu_cursor_row, 151);
    // entry 150 stands in column 10, row 0
    scene_calls.clear();
    // The Down above left the cursor on 151, so highlight and cursor are both put back on 150
    // before the draw is looked for. With 15 names to a column, 150 / 15 is column 10 exactly, and
    // x is 555: past the 320 wide screen, but still recorded by the renderer.
    user_map_highlight = 150;
    menu_cursor_row = 150;
    frame();
    bool found = false;
    for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
        if ((c.args[0] >> 16) == 54 * 10 + 15 && (c.args[1] >> 16) == 32 && c.args[6] == 0)
            found = true;
    EXPECT_TRUE(found);
}

}  // namespace
