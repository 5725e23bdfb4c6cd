// New game and level entry on a map file written by the test.
#include "level/tests/level_fixture.h"
#include "tests/scratch_dir.h"
#include <cstdlib>
#include <filesystem>

namespace {

// Checks what starting a game and entering a level leave behind in the globals: modes, options,
// weapons, tables and the message for a map that cannot be found. Tests that need a map change the
// one-room builder, save it with write_level and then call the entry functions. The map must be
// edited before write_level, because the entry reads the saved file. SetUp puts episode and level
// at 0, so the path stored in level_file_names[0] is the one that gets loaded.
class EntryTest : public LevelTest {
protected:
    MapBuilder m;
    int16_t room = m.box(0, 0, 4096, 4096);
    std::filesystem::path dir;

    void SetUp() override
    {
        LevelTest::SetUp();
        dir = test_make_scratch_dir("quorin_entry_");
        ASSERT_FALSE(dir.empty());
        current_volume = pending_volume = 0;
        current_level = pending_level = 0;
        user_map_name[0] = '\0';
        config.screen_size = 4;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // the map becomes the level table's file for episode 1 level 1
    void write_level()
    {
        std::string path = (dir / "E1L1.MAP").string();
        m.write(path);
        std::snprintf(level_file_names[0], sizeof(level_file_names[0]), "%s", path.c_str());
    }
};

TEST_F(EntryTest, TheEntryFlagsSetTheGameModeAndTheDemoHeader)
{
    write_level();
    struct Case {
        uint8_t flags;
        int32_t demo;
        uint8_t mode;
        int headers;
    };
    // Static, so the hook below can count without capturing anything.
    static int headers;
    shell_trace_hook = [](const char *step, int) {
        headers += std::string(step) == "demo_open_record";
        return false;
    };
    // a restart during playback comes with the playback bit of the mode byte;
    // 2 alone leaves the byte as it was (0x40 here)
    for (const Case &c : {Case{4, 1, 0x04, 1}, Case{8, 1, 0x04, 1}, Case{0x22, 2, 0x02, 0},
                          Case{0x20, 0, 0x04, 0}, Case{0x20, 1, 0x04, 0}, Case{2, 2, 0x40, 0}}) {
        // Both demo states get the same value, so the flags alone tell the cases apart: with demo
        // state 1, flags 4 and 8 open a header while 0x20 does not.
        headers = 0;
        players[0].game_mode = 0x40;
        pending_demo_state = c.demo;
        demo_state = c.demo;
        level_load_and_start(c.flags);
        EXPECT_EQ(players[0].game_mode, c.mode) << int(c.flags) << " " << c.demo;
        EXPECT_EQ(headers, c.headers) << int(c.flags) << " " << c.demo;
        // The mark is the level plus one, so level 0 gives 1.
        EXPECT_EQ(level_entered_mark, 1);
    }
    // The hook is global and would go on counting in later tests.
    shell_trace_hook = nullptr;
}

TEST_F(EntryTest, OptionsAreTakenAtEntry)
{
    write_level();
    pending_monsters_off = 1;
    pending_game_type = 1;
    pending_friendly_fire = 1;
    pending_demo_state = 2;
    level_load_and_start(4);
    EXPECT_EQ(monsters_off, 1);
    EXPECT_EQ(game_type, 1);
    EXPECT_EQ(friendly_fire, 1);
    EXPECT_EQ(demo_state, 0);                      // playback survives only a playback entry

    // The two states differ on purpose: 2 can be left at the end only if the entry ignored the
    // pending 0.
    demo_state = 2;
    pending_demo_state = 0;
    level_load_and_start(2);
    EXPECT_EQ(demo_state, 2);
}

TEST_F(EntryTest, ANewGameGivesTheFirstWeapons)
{
    pending_game_type = 0;
    // No map is written, as this call sets up the game without loading a level; the mark of -1
    // shows that none has been entered.
    level_begin_game(0, 3, 2);
    EXPECT_EQ(current_level, 3);
    EXPECT_EQ(current_difficulty, 2);
    EXPECT_EQ(level_entered_mark, -1);
    EXPECT_EQ(last_save_slot, -1);
    EXPECT_EQ(players[0].weapon, 1);
    EXPECT_EQ(players[0].ammo[1], 48);
    EXPECT_EQ(players[0].has_weapon[0], 1);
    EXPECT_EQ(players[0].has_weapon[1], 1);
    EXPECT_EQ(players[0].has_weapon[10], 1);
    EXPECT_EQ(players[0].map_zoom, 768);
    EXPECT_EQ(player_chain_next[0], -1);

    // Clears the weapons of the first round, so the 0 below belongs to game type 1 and is not
    // hidden by an old 1.
    std::memset(players, 0, sizeof(players));
    pending_game_type = 1;
    level_begin_game(0, 0, 1);
    EXPECT_EQ(players[0].has_weapon[1], 0);
}

TEST_F(EntryTest, TheFourthEpisodeOpensWithItsFilmsAndMatchesWithTheirScores)
{
    static std::vector<std::string> steps;
    shell_trace_hook = [](const char *step, int arg) {
        steps.push_back(std::string(step) + " " + std::to_string(arg));
        return false;
    };
    struct Case {
        int players;
        int32_t out;
        int8_t volume, level;
        int16_t entered;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> films = {"anim_play_file 6", "anim_play_file 7",
                                            "anim_play_file 9"};
    // The first case shows the films, and each of the next three changes one thing that stops
    // them: config.out, the level, or the number of players. The last two differ in the player
    // count alone, and just the match shows scores.
    for (const Case &c : {Case{1, 0, 3, 0, -1, films}, Case{1, 1, 3, 0, -1, {}},
                          Case{1, 0, 3, 1, -1, {}}, Case{2, 0, 3, 0, -1, {}},
                          Case{2, 0, 0, 0, 1, {"game_bonus_screens 1"}},
                          Case{1, 0, 0, 0, 1, {}}}) {
        steps.clear();
        set_players(c.players, 0);
        config.out = c.out;
        level_entered_mark = c.entered;
        level_begin_game(c.volume, c.level, 1);
        EXPECT_EQ(steps, c.steps) << c.players << " " << c.out << " " << int(c.volume);
    }
    shell_trace_hook = nullptr;
}

TEST_F(EntryTest, AStartOnABareFloorDisarms)
{
    m.sec(room).floor_tile = 859;
    write_level();
    // The game start comes before the entry because it hands out the weapons; the zeros below are
    // read after the entry has taken them away.
    level_begin_game(0, 0, 1);
    level_load_and_start(4);
    const PlayerState &p = players[0];
    EXPECT_EQ(p.has_weapon[1], 0);
    EXPECT_EQ(p.ammo[1], 0);
    EXPECT_EQ(p.weapon, 0);
    EXPECT_EQ(p.weapon_anim, 0);
    EXPECT_EQ(sprites[p.sprite].sector, room);
}

TEST_F(EntryTest, ALevelEntryFillsTheTablesAndPlacesThePlayer)
{
    m.start_x = 1000;
    m.start_y = 1500;
    // This picture gives the wall its place in animated_walls, the single entry counted below.
    m.wall(room, 1).tile = 263;
    m.sprite(room, 2000, 2000, 0, 1405);
    write_level();
    level_begin_game(0, 0, 1);
    level_load_and_start(4);
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    EXPECT_EQ(sprites[players[0].sprite].x, 1000);
    EXPECT_EQ(players[0].sector, room);
    EXPECT_EQ(animated_walls.count, 1);
    EXPECT_EQ(player_present[3], 1);

    // a restart enters through the same road and builds the same tables
    level_load_and_start(0x20);
    // A count of 2 would mean that the entry added to the old table instead of emptying it first.
    EXPECT_EQ(animated_walls.count, 1);
    EXPECT_EQ(status_list(STAT_PLAYER).size(), 1u);
}

TEST_F(EntryTest, AMissingMapEndsTheGame)
{
    // The path is set by hand, without write_level, so no file stands behind the name.
    std::snprintf(level_file_names[0], sizeof(level_file_names[0]), "%s",
                  (dir / "NOPE.MAP").string().c_str());
    EXPECT_LEAVES(level_load_and_start(4), 1, "NOPE.MAP not found!");
}

TEST_F(EntryTest, ALevelOutsideTheTablesIsAMissingMap)
{
    // Both count from 0 while the message counts from 1, so 3 and 11 are reported as episode 4
    // level 12.
    current_volume = 3;
    current_level = 11;
    EXPECT_LEAVES(level_load_and_start(4), 1, "Map of episode 4 level 12 not found!");
}

} // namespace
