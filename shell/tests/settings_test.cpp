/*
 * Passes option strings to the command-line reader and compares the globals it sets with the
 * values expected, then does the same for the scan of save slot names, using small files written
 * on the spot. The reader works through globals, so the fixture resets the ones that a previous
 * test could have left changed. Inside a test those globals carry over from one read_options call
 * to the next, which makes the order of the calls part of what is checked.
 */
#include "shell_fixture.h"
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Builds an argv like the one main receives. The list is taken by value because the program name
// goes in front and the reader gets writable char pointers into these strings, which live until
// the call returns.
void read_options(std::vector<std::string> args)
{
    args.insert(args.begin(), "quorin");
    // The pointers are gathered after the insert, which can move the strings.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // The closing null is not counted: {"/L3", "/v2"} gives an argc of 3 and four pointers.
    argv.push_back(nullptr);
    cmdline_read_options(int(args.size()), argv.data());
}

class SettingsTest : public ShellTest {
protected:
    // The base set-up runs first; this adds the option globals that it leaves alone. The zeroed
    // weapon table lets a test see which entries were written.
    void SetUp() override
    {
        ShellTest::SetUp();
        pending_level = current_level = pending_volume = current_volume = 0;
        pending_respawn_monsters = respawn_monsters = 0;
        pending_monsters_off = 0;
        std::memset(weapon_order_table, 0, sizeof(weapon_order_table));
        demo_file_name[0] = '\0';
    }
};

TEST_F(SettingsTest, NoArgumentsGiveTheDefaults)
{
    // Both start away from their defaults, so the zeros expected below show that they were really
    // reset.
    start_mode = 5;
    pending_respawn_items = 1;
    read_options({});
    cfg_apply_builtin_defaults();
    EXPECT_EQ(pending_difficulty, 2);
    EXPECT_EQ(current_difficulty, 2);
    EXPECT_EQ(pending_respawn_items, 0);
    EXPECT_EQ(pending_respawn_monsters, 0);
    EXPECT_EQ(pending_respawn_inventory, 0);
    EXPECT_EQ(start_mode, 0);
    EXPECT_EQ(config.messages, 1);
    EXPECT_EQ(pending_markers, 1);
    EXPECT_EQ(pending_friendly_fire, 1);

    // Matched by position with the expected list below, so an entry added here needs its value at
    // the same place there. The name only labels a failure.
    const std::pair<const char *, int32_t> values[] = {
        {"Shadows", config.shadows}, {"Detail", config.detail}, {"Tilt", config.tilt},
        {"Out", config.out}, {"ScreenSize", config.screen_size}, {"ScreenGamma", config.screen_gamma},
        {"FXVolume", config.fx_volume}, {"MusicVolume", config.music_volume},
        {"SoundToggle", config.sound_toggle}, {"VoiceToggle", config.voice_toggle},
        {"AmbienceToggle", config.ambience_toggle}, {"MusicToggle", config.music_toggle},
        {"ReverseStereo", config.reverse_stereo}, {"RunMode", config.run_mode},
        {"Crosshairs", config.crosshairs}, {"MouseAiming", config.mouse_aiming},
        {"AimingFlag", config.aiming_flag}, {"GameMouseAiming", players[0].game_mouse_aiming},
    };
    const int32_t expected[] = {1, 1, 1, 0, 8, 0, 192, 128, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(values); i++)
        EXPECT_EQ(values[i].second, expected[i]) << values[i].first;
    EXPECT_STREQ(config.password, "");
}

TEST_F(SettingsTest, OptionsSetWhatTheyName)
{
    // Level 12 still sets the start mode but leaves the level at 0.
    read_options({"/l12"});
    EXPECT_EQ(start_mode, 1);
    EXPECT_EQ(pending_level, 0);
    // Levels and volumes are typed from 1 and stored from 0, so 3 becomes 2 and 2 becomes 1. The
    // capital letter works like the small one.
    read_options({"/L3", "/v2"});
    EXPECT_EQ(pending_level, 2);
    EXPECT_EQ(current_level, 2);
    EXPECT_EQ(pending_volume, 1);
    EXPECT_EQ(current_volume, 1);
    // Difficulty is stored as typed, unlike the level, and 4 also turns on respawning monsters.
    read_options({"/s4"});
    EXPECT_EQ(pending_difficulty, 4);
    EXPECT_EQ(current_difficulty, 4);
    EXPECT_EQ(pending_respawn_monsters, 1);
    read_options({"/m"});
    EXPECT_EQ(pending_monsters_off, 1);
    EXPECT_EQ(pending_difficulty, 0);
    // A demo name without an extension gets .dmo, while one that has its own, as below, is kept as
    // it is.
    read_options({"/dfoo", "/7"});
    EXPECT_STREQ(demo_file_name, "foo.dmo");
    EXPECT_EQ(start_mode, 9);
    read_options({"/dbar.dem"});
    EXPECT_STREQ(demo_file_name, "bar.dem");
}

TEST_F(SettingsTest, WeaponOrders)
{
    const std::vector<int32_t> standard = {3, 4, 5, 7, 8, 6, 0, 2, 9, 1};
    // The digits given fill the row from the front and the last one repeats up to entry 8; entry 9
    // is 1. So "12" becomes a 1, eight 2s and a 1.
    const std::vector<int32_t> favourite = {1, 2, 2, 2, 2, 2, 2, 2, 2, 1};
    const std::vector<int32_t> long_list = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    read_options({"/u"});
    EXPECT_EQ(std::vector<int32_t>(weapon_order_table[0], weapon_order_table[0] + 10), standard);
    read_options({"/u12"});
    EXPECT_EQ(std::vector<int32_t>(weapon_order_table[0], weapon_order_table[0] + 10), favourite);
    // more digits than the row holds are not written past it
    read_options({"/u98765432101234"});
    EXPECT_EQ(std::vector<int32_t>(weapon_order_table[0], weapon_order_table[0] + 10), long_list);
    // The eleventh digit typed is a 1, so writing it here would show against the zero from the
    // set-up. The next row is checked in the same way.
    EXPECT_EQ(weapon_order_table[0][10], 0);
    EXPECT_EQ(weapon_order_table[1][0], 0);
}

TEST_F(SettingsTest, OutOfRangeValuesAreRefused)
{
    // Zero, too large and missing numbers go in together. The start mode must stay 0 too, so a
    // refused level does not count as a request to start one.
    read_options({"/l0", "/v0", "/v5", "/l"});
    EXPECT_EQ(start_mode, 0);
    EXPECT_EQ(pending_level, 0);
    EXPECT_EQ(pending_volume, 0);
    read_options({"/s-1"});
    EXPECT_EQ(pending_difficulty, 2);
    EXPECT_EQ(current_difficulty, 2);
    read_options({"/q0"});
    EXPECT_EQ(players_in_game, 1);
    read_options({"/q3"});
    EXPECT_EQ(players_in_game, 3);
    EXPECT_EQ(respawn_items, 1);
    // A name of 300 characters is dropped whole, not cut short, so the name stays empty.
    std::string long_name = "/d" + std::string(300, 'x');
    read_options({long_name});
    EXPECT_STREQ(demo_file_name, "");
    // The /q3 above changed the player count, so the chain is put back to one player.
    set_chain(1, 1);
}

TEST_F(SettingsTest, HelpEndsTheProgram)
{
    // Each of these runs in a child process, so the exit does not end the test program. The empty
    // pattern accepts whatever is printed to stderr.
    EXPECT_EXIT(read_options({"?"}), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(read_options({"/nx"}), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(read_options({"/k"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(read_options({"/j"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(read_options({"/xno_such_file.con"}), ::testing::ExitedWithCode(255), "");
}

TEST_F(SettingsTest, SlotNamesStopAtTheFirstFileOfAnotherVersion)
{
    // The process id keeps test programs running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("quorin_slots_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    // Writes just the start of a save: version, player count and a 19-byte name. A failed open
    // leaves only this lambda, not the test.
    auto write_slot = [](int slot, int32_t version, const char *name) {
        char file_name[] = "game0.sav";
        // Index 4 is the digit in the name, so slot 3 becomes game3.sav; only slots 0 to 9 fit.
        file_name[4] = char('0' + slot);
        FILE *f = std::fopen(file_name, "wb");
        ASSERT_NE(f, nullptr);
        int32_t players_count = 1;
        char text[19] = {};
        std::snprintf(text, sizeof(text), "%s", name);
        eng_write_compressed(&version, 4, 1, f);
        eng_write_compressed(&players_count, 4, 1, f);
        eng_write_compressed(text, 19, 1, f);
        std::fclose(f);
    };
    // Slot 1 has no file and is passed over, while the 115 in slot 3 ends the scan. Slot 4 has the
    // right version but must stay empty because it comes after that.
    write_slot(0, 116, "ALPHA");
    write_slot(2, 116, "BETA");
    write_slot(3, 115, "OLD");
    write_slot(4, 116, "GAMMA");
    std::memset(save_slot_names, 0, sizeof(save_slot_names));
    save_read_slot_names();
    // The old directory is restored first, so the one being deleted is no longer the current one.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);

    const char *expected[10] = {"ALPHA", "", "BETA", "", "", "", "", "", "", ""};
    for (int i = 0; i < 10; i++)
        EXPECT_STREQ(save_slot_names[i], expected[i]) << i;
}

} // namespace
