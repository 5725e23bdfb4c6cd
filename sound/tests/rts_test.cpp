// The remote-sound lump file: a good one read whole, damaged ones refused
// cleanly, and lookups outside the lumps answered with nothing.
#include "sound/sound.h"
#include "engine/engine.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds small lump files in memory, writes them to a scratch folder and checks what the
// remote-sound reader makes of them. lump_file produces a well-formed file, and the damage test
// patches single bytes of it, so each refusal has one cause. The fixture gives every test its own
// folder and a fresh cache before any lump file is opened.
void put32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}

// lumps laid out after the directory, in order
std::vector<uint8_t> lump_file(const std::vector<std::string> &lumps)
{
    std::vector<uint8_t> v = {'Q', 'R', 'T', 'S'};
    put32(v, 1);
    put32(v, uint32_t(lumps.size()));
    // Lump data begins after the 12-byte header and 8 bytes of directory for each lump, so three
    // lumps put the first at 36.
    uint32_t at = uint32_t(12 + 8 * lumps.size());
    for (const std::string &l : lumps) {
        put32(v, at);
        put32(v, uint32_t(l.size()));
        at += uint32_t(l.size());
    }
    for (const std::string &l : lumps)
        v.insert(v.end(), l.begin(), l.end());
    return v;
}

class RtsTest : public ::testing::Test {
protected:
    std::filesystem::path old_dir, dir;
    void SetUp() override
    {
        old_dir = std::filesystem::current_path();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char name[] = "/tmp/quorin_rts_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        std::filesystem::current_path(dir);
        eng_cache_init(1 << 20);
    }
    void TearDown() override
    {
        // The lump file is closed and the old folder restored before the scratch folder is
        // removed.
        rts_close_file();
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    void write(const std::vector<uint8_t> &bytes)
    {
        // The stream closes when this function returns, so the bytes are on disk before
        // rts_open_file runs.
        std::ofstream f("vask3d.rts", std::ios::binary);
        f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(RtsTest, MissingFileLeavesNoSounds)
{
    rts_open_file("vask3d.rts");
    EXPECT_EQ(rts_sound_count(), -1);
    EXPECT_EQ(RTS_GetSound(0), nullptr);
    EXPECT_EQ(RTS_SoundLength(0), 0);
}

TEST_F(RtsTest, SoundsAreTheLumpsAfterTheFirst)
{
    write(lump_file({"", "Creative one", "RIFF two!"}));
    rts_open_file("vask3d.rts");
    ASSERT_EQ(rts_sound_count(), 2);
    EXPECT_EQ(RTS_SoundLength(1), 9);
    const uint8_t *s = RTS_GetSound(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::memcmp(s, "RIFF two!", 9), 0);
    // Remote sound 1 is lump 2, because lump 0 is not a sound; locks are indexed by lump.
    EXPECT_EQ(remote_sound_locks[2], 200);
    EXPECT_EQ(RTS_GetSound(1), s);                  // cached
    s = RTS_GetSound(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 'C');
    // one past the last sound and a negative number find nothing
    EXPECT_EQ(RTS_GetSound(2), nullptr);
    EXPECT_EQ(RTS_GetSound(-2), nullptr);
    EXPECT_EQ(RTS_SoundLength(2), 0);
    uint8_t buffer[16];
    EXPECT_FALSE(RTS_ReadLump(3, buffer));
    EXPECT_FALSE(RTS_ReadLump(-1, buffer));
}

TEST_F(RtsTest, DamagedFilesAreRefused)
{
    // 42 bytes in all: 12 of header, 24 of directory and 6 of data. Byte 8 is the lump count, and
    // the entry of sound 0 has its offset at 20 and its size at 24.
    std::vector<uint8_t> good = lump_file({"", "Cab", "Cde"});
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut inside the header", {good.begin(), good.begin() + 10}});
    cases.push_back({"cut inside the last lump", {good.begin(), good.end() - 1}});
    std::vector<uint8_t> v = good;
    v[0] = 'X';
    cases.push_back({"wrong magic", v});
    v = good;
    v[8] = 12;                          // one lump more than there are locks
    cases.push_back({"too many lumps", v});
    v = good;
    v[8] = 0;
    cases.push_back({"no lumps", v});
    v = good;
    v[12 + 8 + 4] = 0;                  // sound 0 empty
    cases.push_back({"an empty sound", v});
    v = good;
    // The offset goes from 36 to 0x7F0000F0, still positive as an int32_t.
    v[12 + 8] = 0xF0, v[12 + 8 + 3] = 0x7F;     // offset far past the end
    cases.push_back({"a lump outside the file", v});
    v = good;
    // The size 3 becomes 0xFF000003, which is negative when held in an int32_t.
    v[12 + 8 + 4 + 3] = 0xFF;           // size wraps offset + size
    cases.push_back({"a size that wraps", v});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        rts_open_file("vask3d.rts");
        EXPECT_EQ(rts_sound_count(), -1);
        EXPECT_EQ(RTS_GetSound(0), nullptr);
    }
    // the good file itself reads
    write(good);
    rts_open_file("vask3d.rts");
    EXPECT_EQ(rts_sound_count(), 2);
}

}  // namespace
