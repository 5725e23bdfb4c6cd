// The load and save screens over the recording renderer, with real slot
// files in a folder of the test's own: the preview header read once per
// arrival, the save flow through typing, overwriting and Escape, a failed
// write, a refused load and the quick-load prompt.
#include "menu_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "frontend/save_local.h"

namespace {

namespace fs = std::filesystem;

struct MenuSavesTest : MenuTest {
    fs::path home, work;

    void SetUp() override
    {
        MenuTest::SetUp();
        home = fs::current_path();
        char name[] = "/tmp/quorin_menu_saves_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        work = name;
        ASSERT_EQ(chdir(name), 0);
        // the saved-game calls run for real; level entry is only recorded
        shell_trace_hook = [](const char *step, int arg) {
            menu_steps.push_back({step, arg});
            return std::strncmp(step, "save_", 5) == 0;
        };
        std::memset(save_slot_names, 0, sizeof save_slot_names);
        last_save_slot = -1;
        text_entry_length = 0;
        players[0].game_mode = MODE_MENU | MODE_IN_GAME;
        sprites[body].strength = 100;
        config.messages = 1;
    }
    void TearDown() override
    {
        net_send_hook = nullptr;
        if (!home.empty())
            (void)chdir(home.c_str());
        if (!work.empty())
            fs::remove_all(work);
        MenuTest::TearDown();
    }
    static int count(const std::string &step)
    {
        int n = 0;
        for (auto &s : menu_steps)
            n += s.first == step;
        return n;
    }
};

TEST_F(MenuSavesTest, TheListReadsASlotsHeaderOnceEachTimeTheCursorArrives)
{
    for (int s : {1, 2}) {
        std::snprintf(save_slot_names[s], sizeof save_slot_names[s], "SLOT %d", s);
        ASSERT_EQ(save_write_game(int8_t(s)), 0);
    }
    menu_set(300);
    menu_cursor_row = 1;
    menu_steps.clear();
    frame();                            // A
    frame();                            // still A: nothing read
    frame({KB_DOWN});                   // B
    frame({KB_UP});                     // A again
    EXPECT_EQ(count("save_read_header"), 3);
    EXPECT_EQ(menu_header_slot, 1);
    EXPECT_FALSE(draws_of(SAVE_PREVIEW_TILE).empty());

    // an empty slot reads nothing and says so
    frame({KB_UP});
    EXPECT_EQ(menu_cursor_row, 0);
    EXPECT_EQ(count("save_read_header"), 3);
    EXPECT_TRUE(draws_of(SAVE_PREVIEW_TILE).empty());
    // choosing a filled slot asks to confirm on the slot's own row
    frame({KB_DOWN, KB_RETURN});
    EXPECT_EQ(menu_number, 1001);
    EXPECT_EQ(menu_cursor_row, 1);
}

TEST_F(MenuSavesTest, SavingTypesANameOverwritesWithTheOldOneAndEscapeKeepsTheSlot)
{
    menu_set(351);
    frame({KB_RETURN});                 // slot 0 is empty: type a name
    EXPECT_EQ(menu_number, 360);
    EXPECT_EQ(text_entry_length, 0);
    type("\r");                         // Enter on an empty name: back to the list
    frame();
    EXPECT_EQ(menu_number, 351);
    EXPECT_FALSE(fs::exists("game0.sav"));

    frame({KB_RETURN});
    type("hangar\r");
    frame();
    EXPECT_STREQ(save_slot_names[0], "HANGAR");
    EXPECT_TRUE(fs::exists("game0.sav"));
    EXPECT_EQ(last_save_slot, 0);
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);

    // a filled slot asks first; Yes edits the old name
    players[0].game_mode = MODE_MENU | MODE_IN_GAME;
    menu_set(351);
    frame({KB_RETURN});
    EXPECT_EQ(menu_number, 2000);
    frame({KB_Y});
    EXPECT_EQ(menu_number, 360);
    EXPECT_EQ(text_entry_length, 6);
    type("\b\bXY");
    frame();
    EXPECT_STREQ(save_slot_names[0], "HANGXY");
    // Escape leaves without saving: the list shows the name the file holds
    type("\x1b");
    frame();
    EXPECT_STREQ(save_slot_names[0], "HANGAR");
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    int32_t volume, level, skill, players_seen;
    ASSERT_EQ(save_read_header(0, &volume, &level, &skill, &players_seen), 0);

    // No on the overwrite question goes back to the list
    players[0].game_mode = MODE_MENU | MODE_IN_GAME;
    menu_number = 2000;
    frame({KB_N});
    EXPECT_EQ(menu_number, 351);
}

TEST_F(MenuSavesTest, AFailedWriteSaysSoAndKeepsTheOldName)
{
    fs::create_directory("game3.sav.tmp");     // the save cannot be written
    menu_set(351);
    menu_cursor_row = 3;
    frame({KB_RETURN});
    ASSERT_EQ(menu_number, 363);
    type("DOCK\r");
    frame();
    EXPECT_STREQ(save_slot_names[3], "");
    EXPECT_EQ(last_save_slot, -1);
    EXPECT_STREQ(quote_table[122], "GAME NOT SAVED");
    EXPECT_EQ(players[0].quote, 122);
}

TEST_F(MenuSavesTest, ARefusedLoadKeepsTheQuestionOpen)
{
    // a slot file of another version
    std::FILE *f = std::fopen("game5.sav", "wb");
    int32_t version = 117;
    eng_write_compressed(&version, 4, 1, f);
    std::fclose(f);
    std::snprintf(save_slot_names[5], sizeof save_slot_names[5], "OLD");
    menu_cursor_row = 5;
    menu_number = 1005;
    frame({KB_Y});
    EXPECT_EQ(menu_number, 1005);
    EXPECT_TRUE(players[0].game_mode & MODE_MENU);
    EXPECT_EQ(players[0].quote, 114);
    EXPECT_EQ(last_save_slot, 5);
    frame({KB_N});
    EXPECT_FALSE(players[0].game_mode & MODE_MENU);
}

TEST_F(MenuSavesTest, ADeadPlayerWhoDeclinesTheQuickLoadStartsTheLevelAgain)
{
    last_save_slot = 2;
    std::snprintf(save_slot_names[2], sizeof save_slot_names[2], "LIFT");
    menu_number = 15001;
    sprites[body].strength = 0;
    frame({KB_N});
    EXPECT_EQ(step_arg("level_load_and_start"), 4);

    menu_steps.clear();
    sprites[body].strength = 40;
    frame({KB_ESCAPE});
    EXPECT_EQ(step_arg("level_load_and_start"), -1);
    EXPECT_FALSE(players[0].game_mode & MODE_MENU);

    // the notice before any save: Return or Escape closes it
    players[0].game_mode = MODE_MENU | MODE_IN_GAME;
    menu_number = 25000;
    frame();
    EXPECT_TRUE(players[0].game_mode & MODE_MENU);
    frame({KB_RETURN});
    EXPECT_FALSE(players[0].game_mode & MODE_MENU);
}

} // namespace

namespace {

TEST_F(MenuSavesTest, TheSaveScreenFirstTakesTheThumbnail)
{
    menu_set(350);
    frame();
    EXPECT_EQ(menu_number, 351);
    bool into_thumbnail = false;
    for (const SceneCall &c : scene_calls_of("draw_into_tile"))
        into_thumbnail |= c.args[0] == SAVE_THUMBNAIL_TILE;
    EXPECT_TRUE(into_thumbnail);
    EXPECT_EQ(save_thumbnail_request, 0);
    ASSERT_TRUE(fs::exists("vask3d.tmp"));
    EXPECT_EQ(fs::file_size("vask3d.tmp"), uint64_t(SAVE_THUMBNAIL_BYTES));
}

std::vector<std::pair<int16_t, std::vector<uint8_t>>> sent;

TEST_F(MenuSavesTest, ALoadInAGameOfSeveralPlayersGoesToEveryMachine)
{
    players_in_game = 2;
    player_chain_next[0] = 1;
    player_chain_next[1] = -1;
    std::snprintf(save_slot_names[4], sizeof save_slot_names[4], "CO-OP");
    sent.clear();
    net_send_hook = [](int16_t p, const uint8_t *data, int32_t n) {
        sent.push_back({p, std::vector<uint8_t>(data, data + n)});
    };

    // in a game: a request in the next input
    save_request_state = 0;
    menu_number = 1004;
    frame({KB_Y});
    EXPECT_EQ(save_request_state, 1);
    EXPECT_EQ(save_request_is_save, 0);
    EXPECT_EQ(save_request_slot, 4);
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    EXPECT_TRUE(sent.empty());

    // at the title: the others are told by packet, and this machine loads
    save_request_state = 0;
    players[0].game_mode = MODE_MENU | MODE_DEMO_PLAYBACK;
    menu_number = 1004;
    frame({KB_Y});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 1);
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{126, 4}));
    EXPECT_EQ(save_request_state, 0);

}

} // namespace
