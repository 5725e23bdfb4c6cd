// The coverage script set (every keyword at least once) and the game's own
// scripts compile from plain files through the engine's file layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "script/script.h"
#include "script_support.h"

namespace {

// QUORIN_SOURCE_DIR wins when the environment has it; otherwise the path compiled in as
// QUORIN_SOURCE is used.
std::string source_dir()
{
    const char *dir = std::getenv("QUORIN_SOURCE_DIR");
    return dir ? dir : QUORIN_SOURCE;
}

// compiles GAME.CON of dir with that directory as the current one
std::string compile_folder(const std::string &dir)
{
    // The reset has to come before the compile: the error and warning counts are globals that both
    // tests below compare with exact numbers.
    script_test_reset();
    std::filesystem::path old = std::filesystem::current_path();
    // The scripts include each other by bare names such as DEFS.CON, so they are found only while
    // dir is the current folder. The old folder is put back before returning, so relative paths in
    // later code keep their meaning.
    std::filesystem::current_path(dir);
    script_compile_file("GAME.CON");
    std::filesystem::current_path(old);
    return script_test_output();
}

std::set<std::string> tokens_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::set<std::string> out;
    std::string word;
    // The added space ends the last word, which would be lost in a file with no newline at its
    // end.
    for (char c : s.str() + " ") {
        if (std::isalnum((unsigned char)c) || std::string("{}/*-_.").find(c) != std::string::npos) {
            word += c;
        } else if (!word.empty()) {
            out.insert(word);
            word.clear();
        }
    }
    return out;
}

TEST(ScriptCoverage, EveryKeywordCompilesWithOneDeliberateWarning)
{
    std::string dir = source_dir() + "/tests/script";
    std::set<std::string> used;
    for (const char *f : {"GAME.CON", "DEFS.CON", "USER.CON"})
        for (const std::string &t : tokens_of(dir + "/" + f))
            used.insert(t);
    // Walks the compiler's own keyword table, so a keyword added there fails here until one of the
    // three scripts uses it.
    for (int k = 0; k < SCRIPT_KEYWORDS; k++)
        EXPECT_TRUE(used.count(script_keywords[k])) << script_keywords[k];

    std::string out = compile_folder(dir);
    EXPECT_EQ(script_error_count, 0) << out;
    EXPECT_EQ(script_warning_count, 1) << out;
    // Pins the place of the warning as well as its text: it must come after DEFS.CON is opened and
    // before USER.CON is, with no other output between.
    EXPECT_NE(out.find("Including: 'DEFS.CON'.\n"
                       "  * WARNING.(L11) Duplicate definition 'SHOTDAMAGE' ignored.\n"
                       "Including: 'USER.CON'.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Code Size:"), std::string::npos);

    // a few of the tables the set declares
    EXPECT_STREQ(level_file_names[1], "E1L2.MAP");
    EXPECT_STREQ(level_names[0], "FIRST ROOM");
    // The expected quote ends in a carriage return, so the comparison fails if the compiler starts
    // trimming it.
    EXPECT_STREQ(quote_table[60], "GOT IT\r");
    EXPECT_STREQ(sound_file_names[112], "HIT.WAV");
    EXPECT_EQ(sound_flags[112], 16);
    EXPECT_EQ(actor_kind_table[3700], 1);
    EXPECT_EQ(actor_kind_table[3701], 2);
    ActorHeader ray;
    // An assertion that stops the test, because ray is not initialised and its strength means
    // nothing unless the header was read.
    ASSERT_TRUE(script_read_header(actor_script_table[2595], &ray));
    EXPECT_EQ(ray.strength, 7);   // the first definition holds
    EXPECT_EQ(gravity, 176);
    EXPECT_EQ(max_ammo_table[11], 50);
}

TEST(ScriptCoverage, TheGameScriptsCompileCleanly)
{
    std::string out = compile_folder(source_dir() + "/content/con");
    EXPECT_EQ(script_error_count, 0) << out;
    EXPECT_EQ(script_warning_count, 0) << out;
    // Position 0 means the output starts with exactly these lines. With "Code Size:" right after
    // the last include, no message can slip in between.
    EXPECT_EQ(out.find("Compiling: 'GAME.CON'.\nIncluding: 'DEFS.CON'.\nIncluding: 'USER.CON'.\n"
                       "Code Size:"),
              0u)
        << out;

    // the world is not inert and the bundled levels are in the table
    EXPECT_GT(gravity, 0);
    EXPECT_GT(max_player_health, 0);
    // Slots 0 and 10 are left out on purpose of the list; the others listed must all allow some
    // ammunition.
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
        EXPECT_GT(max_ammo_table[w], 0) << w;
    EXPECT_STREQ(level_file_names[0], "E1L1.MAP");
    EXPECT_STREQ(level_file_names[1], "E1L2.MAP");
    EXPECT_STRNE(menu_music_names[0], "");
    EXPECT_STRNE(level_music_names[0], "");
    EXPECT_STRNE(level_music_names[1], "");
    ActorHeader body, ray;
    EXPECT_TRUE(script_read_header(actor_script_table[1405], &body));
    // Ties the strength in this actor's header to max_player_health; a script change that moves
    // one without the other fails here.
    EXPECT_EQ(body.strength, max_player_health);
    EXPECT_TRUE(script_read_header(actor_script_table[2595], &ray));
    EXPECT_GT(ray.strength, 0);

    // every quote and sound that the game itself names is declared
    for (int q : {1, 2, 4, 5, 7, 8, 9, 10, 12, 15, 17, 18, 20, 21, 22, 23, 24, 26, 29, 30, 31, 32,
                  33, 37, 44, 45, 47, 49, 50, 52, 53, 70, 71, 72, 73, 74, 75, 76, 79, 80, 81, 82,
                  83, 84, 85, 86, 96, 97, 98, 99, 100, 102, 103, 105, 106, 107, 109, 110, 111,
                  112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 124})
        EXPECT_STRNE(quote_table[q], "") << q;
    // The numbers are kept by hand, so a new sound number used by the game has to be added here to
    // be checked.
    for (int s : {0, 2, 4, 5, 6, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 33, 34, 36, 38,
                  40, 42, 43, 48, 49, 50, 51, 56, 69, 70, 76, 79, 83, 92, 97, 99, 102, 109, 111,
                  117, 121, 125, 126, 127, 128, 131, 136, 141, 146, 149, 151, 158, 163, 169, 189,
                  200, 207, 208, 209, 211, 212, 213, 215, 217, 218, 229, 230, 232, 233, 243, 244,
                  246, 249, 272, 284, 289, 290, 291, 292, 293, 294, 303, 342, 351, 352, 371})
        EXPECT_STRNE(sound_file_names[s], "") << s;
}

} // namespace
