// What the declarations leave in the tables.
#include <gtest/gtest.h>

#include <string>

#include "script/script.h"
#include "script_support.h"

namespace {

class ScriptTables : public ::testing::Test {
protected:
    void SetUp() override { script_test_reset(); }
};

// Times are stored as seconds times 26: 01:30 is 90 seconds and gives 2340, 00:45 gives 1170. A
// volume has 11 slots, so volume 3, level 10 lands at 3 * 11 + 10 = 43. Level names are stored in
// capitals.
TEST_F(ScriptTables, LevelNameFileAndTimes)
{
    compile_text(crlf("definelevelname 0 0 T1.MAP 01:30 00:45 Test Room\n"
                      "definelevelname 3 10 LAST.MAP 10:00 00:01 End\n\n"));
    EXPECT_STREQ(level_file_names[0], "T1.MAP");
    EXPECT_EQ(level_par_times[0], 2340);
    EXPECT_EQ(level_designer_times[0], 1170);
    EXPECT_STREQ(level_names[0], "TEST ROOM");
    EXPECT_STREQ(level_file_names[43], "LAST.MAP");
    EXPECT_EQ(level_par_times[43], 600 * 26);
    EXPECT_STREQ(level_names[43], "END");
    EXPECT_EQ(script_error_count, 0);
}

// The values run from 1001 to 1030, so each one tells its own position in the line: 1006 found in
// a variable means that the sixth value went there. Two values swapped in the storing code would
// show at once.
TEST_F(ScriptTables, StartupValuesInOrderWithTheirStorage)
{
    std::string line = "gamestartup";
    for (int i = 1; i <= 30; i++)
        line += " " + std::to_string(1000 + i);
    compile_text(crlf(line + "\n"));
    EXPECT_EQ(level_visibility, 1001);
    EXPECT_EQ(object_strength, 1002);
    EXPECT_EQ(max_player_health, 1003);
    EXPECT_EQ(start_armour, 1004);
    EXPECT_EQ(item_respawn_time, 1006);
    EXPECT_EQ(player_friction, 1007);
    EXPECT_EQ(gravity, 1008);
    EXPECT_EQ(rocket_blast_radius, 1009);
    EXPECT_EQ(charge_blast_radius, 1010);
    EXPECT_EQ(small_shot_burst_radius, 1011);
    EXPECT_EQ(tripwire_blast_radius, 1012);
    EXPECT_EQ(contact_charge_blast_radius_b, 1013);
    EXPECT_EQ(contact_charge_blast_radius_a, 1014);
    EXPECT_EQ(prop_blast_radius, 1015);
    // Values 16 to 24 fill slots 1 to 9 and value 25 goes to slot 11. Slots 0 and 10 have no value
    // in the line and stay 0.
    for (int w = 1; w <= 9; w++)
        EXPECT_EQ(max_ammo_table[w], 1015 + w) << w;
    EXPECT_EQ(max_ammo_table[11], 1025);
    EXPECT_EQ(max_ammo_table[0], 0);
    EXPECT_EQ(max_ammo_table[10], 0);
    EXPECT_EQ(cameras_breakable, 2);        // low 8 bits of 1026
    EXPECT_EQ(shard_bounces, 1027);
    // Kept to its low 8 bits as well: 1028 - 1024 = 4. In the same way 1030 becomes 6 for
    // tripwire_beam_mode.
    EXPECT_EQ(shard_hits_owner, 4);
    EXPECT_EQ(spent_queue_capacity, 1024);  // 1029 clamped
    EXPECT_EQ(tripwire_beam_mode, 6);
    // its keyword word and the last value stay as two dead words
    EXPECT_EQ(compiled_words(), (std::vector<int>{OP_GAMESTARTUP, 1030}));

    // The first argument is the position in the line counted from 1, so 29 is the value that was
    // 1029 above. It is held between 0 and 1024.
    script_store_startup_value(29, 5000);
    EXPECT_EQ(spent_queue_capacity, 1024);
    script_store_startup_value(29, 70000);   // would wrap to 4464 as 16 bits
    EXPECT_EQ(spent_queue_capacity, 1024);
    script_store_startup_value(29, -3);
    EXPECT_EQ(spent_queue_capacity, 0);
}

// Nothing is compiled here, so these are the values that the reset in SetUp leaves behind.
TEST_F(ScriptTables, DefaultsBeforeAnyScript)
{
    EXPECT_EQ(item_respawn_time, 768);
    EXPECT_EQ(player_friction, 52224);
    EXPECT_EQ(shard_bounces, 3);
    EXPECT_EQ(spent_queue_capacity, 64);
}

TEST_F(ScriptTables, TileOwnership)
{
    // The first actor fills words 1 to 5, so the second header for tile 3000 starts at word 6 and
    // replaces the reference to the first. The kind keeps 8 bits, which turns 259 into 3.
    compile_text(crlf("actor 3000 1 enda\n"
                      "actor 3000 2 enda\n"
                      "useractor 3 3001 enda\n"
                      "useractor 259 3002 enda\n"));
    EXPECT_EQ(actor_script_table[2999], 0);
    EXPECT_EQ(actor_script_table[3000], 6);   // the later header
    EXPECT_EQ(actor_kind_table[3000], 0);
    EXPECT_EQ(actor_kind_table[3001], 3);
    EXPECT_EQ(actor_kind_table[3002], 3);     // low 8 bits
    ActorHeader h;
    EXPECT_TRUE(script_read_header(script_actor_header_of(3000), &h));
    EXPECT_EQ(h.strength, 2);
    // Tile numbers past either end give 0, the same answer as a tile without a script.
    EXPECT_EQ(script_actor_header_of(9216), 0);
    EXPECT_EQ(script_actor_header_of(-1), 0);

    // a second compile clears what the first declared for every tile
    actor_script_table[9000] = 5;
    // Tile 9000 was written by hand and no script ever declared it, so its return to 0 shows that
    // the whole table is cleared, not just the declared tiles.
    compile_text(crlf("actor 3001 enda\n"));
    EXPECT_EQ(actor_script_table[3000], 0);
    EXPECT_EQ(actor_script_table[9000], 0);
}

// The action fills words 1 to 5, with 0 for the two values left out, so the ai record starts at
// word 6. Its flags 8 and 256 join to 264.
TEST_F(ScriptTables, RecordReadersRefuseReferencesOutsideTheCode)
{
    compile_text(crlf("action A 1 2 3\nai I A 0 8 256\n"));
    ActionRecord a;
    EXPECT_TRUE(script_read_action(1, &a));
    EXPECT_EQ(a.start, 1);
    EXPECT_EQ(a.views, 3);
    EXPECT_EQ(a.increment, 0);
    EXPECT_EQ(a.delay, 0);
    AiRecord ai;
    EXPECT_TRUE(script_read_ai(6, &ai));
    EXPECT_EQ(ai.action, 1);
    EXPECT_EQ(ai.move_flags, 264);
    // Reference 0 is refused.
    EXPECT_FALSE(script_read_action(0, &a));
    // An action needs five words and only four remain from here to the end of the code.
    EXPECT_FALSE(script_read_action(SCRIPT_CODE_WORDS - 4, &a));
    // The earlier read had left 1 here, so a refused read does not keep the old contents.
    EXPECT_EQ(a.start, 0);
    MoveRecord m;
    // A move needs two words, so the last two of the code are just enough.
    EXPECT_TRUE(script_read_move(SCRIPT_CODE_WORDS - 2, &m));
    EXPECT_FALSE(script_read_move(-5, &m));
}

// The line ends are written out by hand because the test mixes both kinds, which crlf() would make
// alike. Volume 1 ends in a bare line feed and so loses its R, while a quote keeps the CR.
TEST_F(ScriptTables, TextDeclarationLineEnds)
{
    // the name loses its last character: the CR of a CR LF line, else a letter
    compile_text("definevolumename 0 NINELETTR\r\ndefinevolumename 1 NINELETTR\ndefinequote 3 Keep CR\r\n"
                 "defineskillname 4 easy\r\n\r\n");
    EXPECT_STREQ(volume_names[0], "NINELETTR");
    EXPECT_STREQ(volume_names[1], "NINELETT");
    EXPECT_STREQ(quote_table[3], "Keep CR\r");
    EXPECT_STREQ(skill_names[4], "EASY");
}

TEST_F(ScriptTables, LongTextsAreCutAtTheirLimits)
{
    std::string quote(70, 'q');
    std::string out = compile_text(crlf("definequote 5 " + quote + "\ndefinequote 6 after\n\n"));
    // Of the 70 characters 63 are kept. The rest of the long line is dropped with one error, so
    // that quote 6 still compiles as a declaration of its own.
    EXPECT_EQ(std::string(quote_table[5]), quote.substr(0, 63));
    EXPECT_STREQ(quote_table[6], "after\r");
    EXPECT_EQ(script_error_count, 1);

    script_test_reset();
    out = compile_text(crlf("definesound 7 ABCDEFGHIJ.WA 1 2 3 4 5\n"
                            "definesound 8 ABCDEFGHIJ.WAV -70000 2 300 129 -1\n"));
    // Thirteen characters are the most a sound file name may have; this one fits exactly and
    // raises no error.
    EXPECT_STREQ(sound_file_names[7], "ABCDEFGHIJ.WA");
    EXPECT_EQ(sound_pitch_from[7], 1);
    EXPECT_EQ(sound_pitch_to[7], 2);
    EXPECT_EQ(sound_priority[7], 3);
    EXPECT_EQ(sound_flags[7], 4);
    EXPECT_EQ(sound_distance_offset[7], 5);
    EXPECT_STREQ(sound_file_names[8], "ABCDEFGHIJ.WA");
    // Sound 8 has a name one character too long. The shortened name is printed on a line of its
    // own, ahead of the error.
    EXPECT_NE(out.find("Compiling: 'GAME.CON'.\nABCDEFGHIJ.WA\n  * ERROR!(L2) Sound filename"),
              std::string::npos)
        << out;
    // Numbers too large for their field lose the high bits: -70000 becomes -4464 in 16 bits, and
    // the priority 300 becomes 300 - 256 = 44 in 8.
    EXPECT_EQ(sound_pitch_from[8], (int16_t)-70000);
    EXPECT_EQ(sound_priority[8], 44);
    EXPECT_EQ(sound_flags[8], 129);
    EXPECT_EQ(script_error_count, 1);

    // a tab does not end a sound file name
    script_test_reset();
    compile_text(crlf("definesound 9 A.WAV\tX 0 0 0 0 0\n"));
    EXPECT_STREQ(sound_file_names[9], "A.WAV\tX");
}

TEST_F(ScriptTables, MusicNames)
{
    std::string names;
    for (int i = 0; i < 11; i++)
        names += " S" + std::to_string(i) + ".MID";
    // The names for volume n start at slot (n - 1) * 11, so music 2 fills 11 to 21, and music 0
    // goes to the menu table instead. The empty slot 22 shows that the list stopped after its
    // eleventh name.
    compile_text(crlf("music 2" + names + "\nmusic 0 TITLE.MID INTRO4.MID\nmusic 1 A.MID\n"));
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(std::string(level_music_names[11 + i]), "S" + std::to_string(i) + ".MID");
    EXPECT_STREQ(level_music_names[22], "");
    EXPECT_STREQ(menu_music_names[0], "TITLE.MID");
    EXPECT_STREQ(menu_music_names[1], "INTRO4.MID");
    EXPECT_STREQ(level_music_names[0], "A.MID");
    EXPECT_EQ(script_error_count, 0);
}

} // namespace
