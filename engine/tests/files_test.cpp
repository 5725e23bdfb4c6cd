/*
 * Runs the engine's archive and file calls on small archives built in memory, written to a fresh
 * directory and opened by relative name. The open archives are state shared by the whole process,
 * so a TempDir comes first in every test: its destructor closes them and deletes the files. The
 * first archive opened is special, since its absence ends the process, while a later one that is
 * missing or damaged only returns -1.
 */
#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

namespace {

// The handle must be open: a bad one has length -1, which as a size_t is far too large for a
// string.
std::string read_all(int32_t h)
{
    std::string out(size_t(eng_file_length(h)), '\0');
    // Shrinking to the count really read makes a short read show up as a mismatch instead of
    // trailing zero bytes.
    out.resize(size_t(eng_file_read(h, out.data(), int32_t(out.size()))));
    return out;
}

} // namespace

TEST(EngineFiles, ArchiveLookupIgnoresCase)
{
    TempDir dir;
    write_file("main.grp", group_bytes({{"lookup.dat", "archive-lookup"},
                                        {"VASKTEAM.ANM", "film"},
                                        {"a_long_name_of_twenty.voc", "voice"}}));
    write_file("extra.grp", group_bytes({{"second.con", "extra"}, {"LOOKUP.DAT", "shadowed"}}));
    ASSERT_EQ(eng_group_open("main.grp"), 0);
    // The result is the archive's place in the order of opening, so the second one gives 1.
    ASSERT_EQ(eng_group_open("extra.grp"), 1);
    const struct { const char *name, *data; } cases[] = {
        {"LOOKUP.DAT", "archive-lookup"},   // the first archive wins
        {"vaskteam.anm", "film"},
        {"A_Long_Name_Of_Twenty.VOC", "voice"},
        {"Second.Con", "extra"},
    };
    for (auto c : cases) {
        int32_t h = eng_file_open(c.name, 1);
        ASSERT_GE(h, 0) << c.name;
        EXPECT_EQ(read_all(h), c.data);
        eng_file_close(h);
    }
    EXPECT_EQ(eng_file_open("nothing.here", 0), -1);
    EXPECT_EQ(eng_group_open("missing.grp"), -1);   // an extra archive is not fatal
}

TEST(EngineFiles, PlainFileBeforeArchiveInModeZero)
{
    TempDir dir;
    write_file("main.grp", group_bytes({{"game.con", "from archive"}}));
    write_file("GAME.CON", "from directory");
    ASSERT_EQ(eng_group_open("main.grp"), 0);
    int32_t h = eng_file_open("game.con", 0);   // found without regard to case
    EXPECT_EQ(read_all(h), "from directory");
    eng_file_close(h);
    // Mode 1 passes over GAME.CON in the directory, so the same name now reaches the archive's
    // member.
    h = eng_file_open("game.con", 1);
    EXPECT_EQ(read_all(h), "from archive");
    eng_file_close(h);
}

TEST(EngineFiles, ReadsAreSequentialAndShortAtTheEnd)
{
    TempDir dir;
    write_file("main.grp", group_bytes({{"one", "abcdef"}, {"two", "XYZ"}}));
    ASSERT_EQ(eng_group_open("main.grp"), 0);
    // Both handles read from one archive, and the read of b falls between two reads of a to show
    // that each keeps its own position.
    int32_t a = eng_file_open("one", 1), b = eng_file_open("two", 1);
    char buf[16] = {};
    EXPECT_EQ(eng_file_read(a, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(eng_file_read(b, buf, 16), 3);   // never past the member's end
    EXPECT_EQ(std::string(buf, 3), "XYZ");
    // Four of the six bytes are gone, so a request for 16 gives the last 2 and the next one gives
    // 0.
    EXPECT_EQ(eng_file_read(a, buf, 16), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(eng_file_read(a, buf, 16), 0);
    EXPECT_EQ(eng_file_length(a), 6);
    eng_file_close(a);
    eng_file_close(b);
    EXPECT_EQ(eng_file_read(a, buf, 1), -1);
    EXPECT_EQ(eng_file_length(-1), -1);
}

TEST(EngineFiles, DamagedArchivesAreRefused)
{
    TempDir dir;
    write_file("main.grp", group_bytes({{"ok", "1"}}));
    // A good archive has to be open already, or a refusal below would end the process instead of
    // returning -1.
    ASSERT_EQ(eng_group_open("main.grp"), 0);
    std::string good = group_bytes({{"member", "0123456789"}});
    // The whole archive is 12 + 15 + 10 = 37 bytes. Cut to 33, its entry still claims 10 bytes
    // from offset 27.
    std::string truncated = good.substr(0, good.size() - 4);     // data runs past the end
    std::string bad_name = good;
    // Byte 12 follows the header and holds the first entry's name length.
    bad_name[12] = 0;                                            // empty name
    std::string bad_magic = "XGRP" + good.substr(4);
    std::string huge = good;
    // The count is stored low byte first from byte 8, so this makes it 0x00FFFFFF, or 16777215
    // entries.
    huge[8] = char(0xFF), huge[9] = char(0xFF), huge[10] = char(0xFF);  // absurd count
    // names differing only in case are one name twice
    std::string twice = group_bytes({{"Map.txt", "a"}, {"other", "b"}, {"MAP.TXT", "c"}});
    for (const std::string &bytes : {truncated, bad_name, bad_magic, huge, std::string("QG"), twice}) {
        write_file("bad.grp", bytes);
        EXPECT_EQ(eng_group_open("bad.grp"), -1);
    }
}

TEST(EngineFilesDeath, MissingMainArchiveIsFatal)
{
    TempDir dir;
    eng_group_close_all();
    // The open runs in a child process, so its exit does not end the test program.
    EXPECT_EXIT(eng_group_open("vask3d.grp"), testing::ExitedWithCode(1), "");
}
