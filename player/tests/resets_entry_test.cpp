// The reset of player 0 and the per-level lists at level entry, by itself and
// through a whole level entry on a map file written by the test.
#include "level/tests/level_fixture.h"
#include "screen/screen.h"
#include <filesystem>

// Stale values are put into the per-level lists, the globals and the player record, then either
// player_reset_at_level_entry is called on its own or level_load_and_start runs a whole entry on a
// map written to disk. dirty_the_level supplies the stale values and has to run before the call
// under test, since the checks compare against what it left behind. The state is global, so a case
// sets what decides its outcome (entry flag, connections, game type) itself.
extern int16_t camera_screen_sprite;

namespace {

class EntryResetTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        level_visibility = 512;
        start_armour = 0;
        // The array is longer than these 64 entries, so entry 64 can show that the reset stops at
        // the length in use.
        spent_queue_capacity = 64;
    }
    // lists and globals as a level in progress leaves them
    void dirty_the_level()
    {
        animated_walls.count = 3;
        light_cyclers.count = 4;
        moving_values.moving_count = 5;
        effector_wall_offsets.count = 6;
        interp_list.count = 7;
        interp_list.lower_bound = 2;
        random_seed = 1234;
        parallax_type = 2;
        paused = 1;
        effector_camera_sprite = 9;
        camera_screen_sprite = 10;
        earthquake_ticks = 11;
        episode_ended = 1;
        spent_queue_next = 12;
        // The whole array is filled, not just the 64 entries in use, so that the untouched part
        // has a known value.
        for (int k = 0; k < SPENT_QUEUE_SIZE; k++)
            spent_queue[k] = 13;
    }
};

TEST_F(EntryResetTest, PerLevelListsAndGlobalsStartAfresh)
{
    dirty_the_level();
    my_player = 0;
    // 3 differs from the 0 expected afterwards, so a display_player left alone would show.
    display_player = 3;
    player_reset_at_level_entry(0, ENTRY_NEW_GAME);
    EXPECT_EQ(animated_walls.count, 0);
    EXPECT_EQ(light_cyclers.count, 0);
    EXPECT_EQ(moving_values.moving_count, 0);
    EXPECT_EQ(effector_wall_offsets.count, 0);
    EXPECT_EQ(interp_list.count, 0);
    EXPECT_EQ(interp_list.lower_bound, 0);
    EXPECT_EQ(random_seed, 17u);
    EXPECT_EQ(parallax_type, 0);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(effector_camera_sprite, -1);
    EXPECT_EQ(camera_screen_sprite, -1);
    EXPECT_EQ(earthquake_ticks, 0);
    EXPECT_EQ(episode_ended, 0);
    EXPECT_EQ(display_player, 0);
    EXPECT_EQ(spent_queue_next, 0);
    EXPECT_EQ(spent_queue[0], -1);
    EXPECT_EQ(spent_queue[63], -1);
    EXPECT_EQ(spent_queue[64], 13);                // only the queue's own length
}

TEST_F(EntryResetTest, PlayerZerosCountersForTheNewLevel)
{
    // Each 16-bit field now reads 0x5a5a, so a counter the reset skips cannot pass for zero.
    std::memset(&players[0], 0x5a, sizeof(PlayerState));
    player_reset_at_level_entry(0, ENTRY_NEXT_LEVEL);
    const PlayerState &r = players[0];
    // Widening to int32_t lets fields of different widths share one list; the index printed on a
    // failure is the position in it.
    const int32_t zeroed[] = {
        r.bomb_live, r.cheat_entry, r.flash_level, r.open_latch, r.secrets_found,
        r.secrets_total, r.enemies_killed, r.enemies_total, r.unused_875,
        r.weapon_pickup_count, r.weapon_swap_ticks, r.holstered, r.fixture_ticks,
        r.exit_countdown, r.exit_sound,
    };
    for (size_t k = 0; k < sizeof(zeroed) / sizeof(zeroed[0]); k++)
        EXPECT_EQ(zeroed[k], 0) << k;
    EXPECT_EQ(r.weapon_switch, 6);
    EXPECT_EQ(r.weapon_anim, 5);
    EXPECT_EQ(r.prev_weapon, -1);
    EXPECT_EQ(r.first_sky_sector, -1);
    EXPECT_EQ(r.visibility, 512);
}

TEST_F(EntryResetTest, WeaponsAndItemsStayOnlyOnTheWayToTheNextLevelOrInCoop)
{
    // kept is true in two situations: going on to the next level alone, or game type 1 with two
    // connections, where even a new game keeps things. Two connections with type 0 or 2 lose them
    // on the next level as well.
    struct Case {
        uint8_t flags;
        int16_t connections;
        int32_t type;
        int16_t weapon_before;
        bool kept;
        int16_t weapon_after, bombs_after;
    };
    const Case cases[] = {
        {ENTRY_NEW_GAME, 1, 0, 3, false, 1, 0},
        {ENTRY_RESTART, 1, 0, 3, false, 1, 0},
        {ENTRY_NEXT_LEVEL, 1, 0, 3, true, 3, 2},
        {ENTRY_NEXT_LEVEL, 1, 0, 10, true, 5, 3},  // the detonator turns back into a charge
        {ENTRY_NEW_GAME, 2, 1, 10, true, 5, 3},
        {ENTRY_NEXT_LEVEL, 2, 0, 10, false, 1, 0},
        {ENTRY_NEXT_LEVEL, 2, 2, 3, false, 1, 0},
    };
    for (const Case &c : cases) {
        connection_count = c.connections;
        game_type = c.type;
        PlayerState &p = players[0];
        p.weapon = c.weapon_before;
        p.has_weapon[7] = 1;
        // With 2 here, weapon 10 ends as weapon 5 with 2 + 1 = 3 charges, weapon 3 keeps its 2,
        // and a player who loses everything has 0.
        p.ammo[5] = 2;
        p.medkit_amount = 40;
        player_reset_at_level_entry(0, c.flags);
        EXPECT_EQ(p.weapon, c.weapon_after) << int(c.flags) << " " << c.connections << " " << c.type;
        EXPECT_EQ(p.ammo[5], c.bombs_after) << int(c.flags);
        EXPECT_EQ(p.has_weapon[7], c.kept ? 1 : 0) << int(c.flags);
        EXPECT_EQ(p.medkit_amount, c.kept ? 40 : 0) << int(c.flags);
    }
    // The last case leaves this global at 2.
    connection_count = 1;
}

// A whole level entry: what moved or was interpolated in the last level is
// gone, and the new level's markers are set up in their lists.
TEST_F(EntryResetTest, LevelEntryClearsTheMovingValuesAndInterpolation)
{
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/quorin_resets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path dir = pattern;
    // Volume 0 and level 0 go with slot 0 of level_file_names, which receives the path of the
    // written map below.
    current_volume = pending_volume = 0;
    current_level = pending_level = 0;
    user_map_name[0] = '\0';
    config.screen_size = 4;

    MapBuilder m;
    int16_t room = m.box(0, 0, 4096, 4096);
    int16_t door = m.box(4096, 0, 5120, 4096, 0, 0);
    m.sec(door).lotag = 20;
    m.sprite(door, 4600, 2000, 0, 2);
    std::string path = (dir / "E1L1.MAP").string();
    m.write(path);
    std::snprintf(level_file_names[0], sizeof(level_file_names[0]), "%s", path.c_str());

    for (uint8_t flags : {ENTRY_NEW_GAME, ENTRY_NEXT_LEVEL, ENTRY_RESTART}) {
        // The address is what sector_find_moving_value searches by after the load; being static,
        // it stays the same and valid through all three passes.
        static int32_t stale_height;
        dirty_the_level();
        // dirty_the_level only raised the counts, with no real entries behind them. Both lists are
        // emptied first so that the one genuine move started next is the sole entry in each.
        moving_values.moving_count = 0;
        interp_clear();
        ASSERT_GE(sector_start_moving_value(room, &stale_height, 4096, 16), 0);
        ASSERT_EQ(interp_list.count, 1);
        level_load_and_start(flags);
        EXPECT_EQ(moving_values.moving_count, 0) << int(flags);
        EXPECT_EQ(interp_list.count, 0) << int(flags);
        EXPECT_EQ(sector_find_moving_value(&stale_height), -1);
        EXPECT_EQ(effector_wall_offsets.count, 0);
        EXPECT_EQ(camera_screen_sprite, -1);
        std::vector<int16_t> activators = status_list(STAT_ACTIVATOR);
        // One activator on each pass also shows that sprites of the previous pass did not pile up,
        // and the assertion guards the index below.
        ASSERT_EQ(activators.size(), 1u) << int(flags);
        EXPECT_EQ(sprites[activators[0]].sector, door);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
