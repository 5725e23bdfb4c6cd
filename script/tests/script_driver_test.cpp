// Where the script text comes from: plain files, the group file, includes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "script/script.h"
#include "script_support.h"

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// Writes the low byte first, so 300 goes out as the bytes 44, 1, 0, 0. The shifts fix that order
// whatever the byte order of the machine running the tests.
void put_u32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out += char((v >> (8 * i)) & 0xFF);
}

// a group archive holding the members, opened as the game's group file
void open_group(const ScratchDirectory &dir, const Members &members)
{
    // The layout built here is a 4-byte mark, two 32-bit words (1 and the member count), one
    // directory entry per member, then the contents of the members back to back in the same order.
    std::string head = "QGRP";
    put_u32(head, 1);
    put_u32(head, (uint32_t)members.size());
    // Offsets count from the start of the archive, so the size of the whole directory must be
    // known before its first entry is written. An entry is a length byte, the name and two 32-bit
    // words.
    size_t directory = 0;
    for (auto &m : members)
        directory += 1 + m.first.size() + 8;
    // Taken while head still holds only its 12 fixed bytes. A single member GAME.CON has a
    // directory of 1 + 8 + 8 = 17 bytes, so its contents start at 29.
    uint32_t offset = (uint32_t)(head.size() + directory);
    std::string data;
    for (auto &m : members) {
        // The length has one byte to fit in, so a name longer than 255 characters would spoil the
        // entries after it.
        head += char(m.first.size());
        head += m.first;
        // At this point data holds the earlier members only, which makes its size this member's
        // distance from the first one. Appending the contents before this line would shift each
        // offset by the member's own length.
        put_u32(head, offset + (uint32_t)data.size());
        put_u32(head, (uint32_t)m.second.size());
        data += m.second;
    }
    dir.write("test.grp", head + data);
    // A failed ASSERT returns from this helper only, and the calling test runs on. The macro also
    // needs a function that returns void.
    ASSERT_GE(eng_group_open("test.grp"), 0);
}

// Binary mode keeps each CR, so the result can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override { script_test_reset(); }
    void TearDown() override
    {
        // Open groups outlive a test's local variables. Left open, this test's members could still
        // be found by the next test, which counts on starting without them.
        eng_group_close_all();
        script_test_reset();
    }
};

// Printed when no plain GAME.CON is found. With the preset answer 0 the output goes straight on
// after it, and with 'y' the compiler adds " Yes".
const char *const prompt =
    "Missing external con file(s).\nCOPY INTERNAL DEFAULTS TO DIRECTORY(Y/n)?\n";

TEST_F(ScriptFiles, MissingEverywhereLeavesTheGame)
{
    ScratchDirectory dir;
    try {
        // The scratch directory is empty and no group is open, so neither source can supply
        // GAME.CON. The leave hook throws, which is what brings control back to the test.
        script_compile_startup(nullptr);
        // Reached only if nothing was thrown; FAIL returns from the test, so the output check
        // below is then skipped.
        FAIL() << "the compile should have left the game";
    } catch (const ScriptLeave &leave) {
        EXPECT_EQ(leave.message, "\nMissing con file(s).");
    }
    EXPECT_EQ(script_test_output(),
              std::string(prompt) + "  * Writing defaults to current directory.\n");
}

TEST_F(ScriptFiles, GroupCopyIsCompiledWhenNoPlainFileExists)
{
    ScratchDirectory dir;
    open_group(dir, {{"GAME.CON", crlf("actor 3000 enda\n")}});
    script_compile_startup(nullptr);
    // The actor takes five words of four bytes each, hence 20 bytes.
    EXPECT_EQ(script_test_output(),
              std::string(prompt) + "Compiling: 'GAME.CON'.\nCode Size:20 bytes(0 labels).\n");
    EXPECT_EQ(use_internal_defaults, 0);
    // The header sits at word 1, the first word used for code, since 0 in this table stands for a
    // tile without a script.
    EXPECT_EQ(actor_script_table[3000], 1);
}

TEST_F(ScriptFiles, YesCopiesTheDefaultFilesOut)
{
    ScratchDirectory dir;
    std::string game = crlf("include DEFS.CON\nactor T enda\n");
    std::string defs = crlf("define T 3001\n");
    open_group(dir, {{"GAME.CON", game}, {"DEFS.CON", defs}});
    // Sets the answer that SetUp left at 0. It has to come before the compile, which asks the
    // question.
    script_test_reset('y');
    script_compile_startup(nullptr);
    EXPECT_EQ(read_file(dir.path() + "/GAME.CON"), game);
    EXPECT_EQ(read_file(dir.path() + "/DEFS.CON"), defs);
    EXPECT_FALSE(std::ifstream(dir.path() + "/USER.CON").good());   // not in the group
    EXPECT_EQ(script_test_output(), std::string(prompt) + " Yes\nCompiling: 'GAME.CON'.\n"
                                    "Including: 'DEFS.CON'.\nCode Size:20 bytes(1 labels).\n");
}

TEST_F(ScriptFiles, ErrorsInTheInternalDefaultsLeaveTheGame)
{
    ScratchDirectory dir;
    open_group(dir, {{"GAME.CON", crlf("bad\n")}});
    // The flag is set by hand because script_compile_file is called directly, without the startup
    // step. With it set, an error in the script ends in a leave; ErrorsInAPlainFileLetTheGameGoOn
    // shows the other outcome.
    use_internal_defaults = 1;
    try {
        script_compile_file("GAME.CON");
        FAIL();
    } catch (const ScriptLeave &leave) {
        EXPECT_EQ(leave.message, "\nError in GAME.CON.");
    }
}

TEST_F(ScriptFiles, WarningsWithAnExtraGroupOfferTheDefaults)
{
    ScratchDirectory dir;
    open_group(dir, {{"GAME.CON", crlf("define A 1\n")}});
    // The plain file differs from the group copy by a duplicate definition. It causes the warning
    // in the first pass, and its absence from the second pass shows that the group copy was
    // compiled then.
    dir.write("GAME.CON", crlf("define A 1\ndefine A 2\n"));
    script_test_reset('y');
    // Must follow script_test_reset, which puts this flag back to 0.
    script_extra_group_opened = 1;
    script_compile_startup(nullptr);
    EXPECT_EQ(script_test_output(),
              "Compiling: 'GAME.CON'.\n"
              "  * WARNING.(L2) Duplicate definition 'A' ignored.\n"
              "Found 1 warning(s), 0 error(s).\n"
              "\nWarnings found in GAME.CON file.  You should backup the original copies before\n"
              "before attempting to modify them.  Do you want to use the\n"
              "INTERNAL DEFAULTS (y/N)?\n"
              " Yes\n"
              "  * Writing defaults to current directory.\n"
              "Compiling: 'GAME.CON'.\n"
              "Code Size:0 bytes(1 labels).\n");
    EXPECT_EQ(use_internal_defaults, 1);
}

TEST_F(ScriptFiles, ErrorsInAPlainFileLetTheGameGoOn)
{
    ScratchDirectory dir;
    dir.write("game.con", crlf("actor 3000 enda\nbad\n"));   // found without regard to case
    script_compile_file("GAME.CON");
    EXPECT_EQ(script_test_output(), "Compiling: 'GAME.CON'.\n"
                                    "  * ERROR!(L2) Expecting key word, but found 'bad'.\n"
                                    "Found 0 warning(s), 1 error(s).\n");
    EXPECT_EQ(actor_script_table[3000], 1);
}

TEST_F(ScriptFiles, IncludesKeepTheirOwnLinesAndText)
{
    // GAME.CON includes DEFS.CON, which includes INNER.CON, and each has its bad word on its own
    // third line. All three errors must therefore say L3, the innermost file first, because an
    // include is compiled to its end before the including text goes on.
    ScratchDirectory dir;
    dir.write("GAME.CON", crlf("include DEFS.CON\n"
                               "actor T1 enda\n"
                               "bad1\n"
                               "actor T2 enda\n"));
    dir.write("DEFS.CON", crlf("define T1 3000\n"
                               "include INNER.CON\n"
                               "bad2\n"
                               "define T2 3002\n"));
    dir.write("INNER.CON", crlf("define T3 3001\n"
                                "\n"
                                "bad3\n"));
    script_compile_file("GAME.CON");
    EXPECT_EQ(script_test_output(), "Compiling: 'GAME.CON'.\n"
                                    "Including: 'DEFS.CON'.\n"
                                    "Including: 'INNER.CON'.\n"
                                    "  * ERROR!(L3) Expecting key word, but found 'bad3'.\n"
                                    "  * ERROR!(L3) Expecting key word, but found 'bad2'.\n"
                                    "  * ERROR!(L3) Expecting key word, but found 'bad1'.\n"
                                    "Found 0 warning(s), 3 error(s).\n");
    // the text after each include line survived the nested one
    EXPECT_EQ(actor_script_table[3000], 1);
    // T1's actor fills words 1 to 5, so T2's header starts at word 6.
    EXPECT_EQ(actor_script_table[3002], 6);
    // Labels are numbered from 0 in the order they are met: T1 is 0, then T3 from the nested file
    // is 1, before DEFS.CON gets to define T2.
    EXPECT_EQ(script_find_label("T3"), 1);
}

TEST_F(ScriptFiles, IncludeCompilesToItsLastByte)
{
    ScratchDirectory dir;
    dir.write("GAME.CON", crlf("include A.CON\n"));
    // The last keyword ends exactly where the file ends. Reading one byte too few would lose part
    // of enda, and one too many would run into text that is not the file's.
    dir.write("A.CON", "actor 3000 enda");   // no line end at all
    script_compile_file("GAME.CON");
    EXPECT_EQ(script_error_count, 0) << script_test_output();
    EXPECT_EQ(compiled_words(), (std::vector<int>{0, 0, 0, 0, OP_ENDA}));
}

TEST_F(ScriptFiles, IncludeLimits)
{
    ScratchDirectory dir;
    // The file includes itself, so only the nesting limit can stop the compile.
    dir.write("SELF.CON", "include SELF.CON\r\n");
    dir.write("GAME.CON", crlf("include SELF.CON\n"));
    script_compile_file("GAME.CON");
    EXPECT_NE(script_test_output().find("Nesting exceeds limit of 256."), std::string::npos);

    script_test_reset();
    // Alone this file stays ten bytes under the limit. The line including it takes 17 bytes with
    // its CR LF, so the two together are seven bytes over.
    dir.write("BIG.CON", std::string(SCRIPT_TEXT_BYTES - 10, ' '));
    dir.write("GAME.CON", crlf("include BIG.CON\n"));
    script_test_reset();
    script_compile_file("GAME.CON");
    EXPECT_NE(script_test_output().find(
                  "  * ERROR!(L1) Including 'BIG.CON' exceeds text buffer size limit of 294912 bytes.\n"),
              std::string::npos)
        << script_test_output();
}

} // namespace
