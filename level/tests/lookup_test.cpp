// The palette lookups file: remap tables, the five palettes, bad files.
#include "level/tests/level_fixture.h"
#include "tests/scratch_dir.h"
#include <cstdlib>
#include <filesystem>

namespace {

// Writes palette lookup files byte by byte, loads them with level_read_lookup_file and compares
// the resulting tables and palettes. A file is a count byte, then 257 bytes for each remap table,
// then five palettes of 768 bytes. The loader looks in the current directory, so SetUp moves into
// a scratch directory first, and TearDown moves back before deleting it. Files that are missing or
// too short must end the program with a message.
class LookupTest : public LevelTest {
protected:
    std::filesystem::path old_dir;
    std::filesystem::path dir;

    void SetUp() override
    {
        LevelTest::SetUp();
        old_dir = std::filesystem::current_path();
        dir = test_make_scratch_dir("quorin_lookup_");
        ASSERT_FALSE(dir.empty());
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    void write(const std::vector<uint8_t> &bytes)
    {
        // The name is relative, so this lands in the scratch directory. An earlier file is
        // replaced, which lets one test try several.
        FILE *f = std::fopen("lookup.dat", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // palette k's byte i is k * 16 + i % 7 + 1, so every palette can be told apart
    static std::vector<uint8_t> palettes()
    {
        // For example, byte 10 of palette 2 is 32 + 3 + 1 = 36.
        std::vector<uint8_t> out;
        for (int k = 0; k < 5; k++)
            for (int i = 0; i < 768; i++)
                out.push_back(uint8_t(k * 16 + i % 7 + 1));
        return out;
    }
};

TEST_F(LookupTest, FivePalettesWithoutTablesAndTheLastColourBlack)
{
    // A count of 0 puts the palettes right after the first byte: 1 + 5 * 768 = 3841.
    std::vector<uint8_t> file{0};
    std::vector<uint8_t> p = palettes();
    file.insert(file.end(), p.begin(), p.end());
    ASSERT_EQ(file.size(), 3841u);
    write(file);
    // The filler 33 shows which bytes of the base palette the loader writes: 764 must keep it, 765
    // to 767 must become 0.
    std::memset(eng_base_palette, 33, sizeof(eng_base_palette));

    level_read_lookup_file();

    const uint8_t *pal[5] = {water_palette, night_vision_palette, title_palette, logo_palette,
                             ending_palette};
    for (int k = 0; k < 5; k++) {
        // Only the first two palettes lose their last colour, number 255, whose three bytes start
        // at 255 * 3 = 765.
        bool blackened = k < 2;
        for (int i = 0; i < 768; i++) {
            int expected = blackened && i >= 765 ? 0 : k * 16 + i % 7 + 1;
            ASSERT_EQ(pal[k][i], expected) << "palette " << k << " byte " << i;
        }
    }
    EXPECT_EQ(eng_base_palette[764], 33);
    EXPECT_EQ(eng_base_palette[765], 0);
    EXPECT_EQ(eng_base_palette[767], 0);
}

TEST_F(LookupTest, RemapTablesBecomeShadeTablesOfTheirPaletteNumbers)
{
    // Table 21 reverses the colours and table 23 moves each up by one, so mixing them up or
    // reading from a wrong offset would show.
    std::vector<uint8_t> file{2};
    for (uint8_t number : {21, 23}) {
        file.push_back(number);
        for (int c = 0; c < 256; c++)
            file.push_back(uint8_t(number == 21 ? 255 - c : (c + 1) & 255));
    }
    std::vector<uint8_t> p = palettes();
    file.insert(file.end(), p.begin(), p.end());
    write(file);
    // one shade level that leaves colours as they are
    eng_shade_levels = 1;
    for (int c = 0; c < 256; c++)
        eng_palette_shades[c] = uint8_t(c);

    level_read_lookup_file();

    ASSERT_NE(eng_pal_shade_tables[21], nullptr);
    ASSERT_NE(eng_pal_shade_tables[23], nullptr);
    EXPECT_EQ(eng_pal_shade_tables[21][0], 255);
    EXPECT_EQ(eng_pal_shade_tables[21][10], 245);
    EXPECT_EQ(eng_pal_shade_tables[23][10], 11);
    // The file maps 255 to (255 + 1) & 255 = 0, so a 255 here can't have come from the table.
    EXPECT_EQ(eng_pal_shade_tables[23][255], 255);   // the transparent colour stays
    EXPECT_EQ(water_palette[0], 1);                  // the palettes follow at 1 + 2 * 257
    EXPECT_EQ(ending_palette[0], 4 * 16 + 1);
}

TEST_F(LookupTest, MissingAndShortFilesAreRefused)
{
    // Runs before anything is written to the new scratch directory, so the file really is missing.
    EXPECT_LEAVES(level_read_lookup_file(), 1, "\nERROR: File 'LOOKUP.DAT' not found.");

    std::vector<uint8_t> file{0};
    std::vector<uint8_t> p = palettes();
    // Leaves out the last byte: 3840 bytes where 3841 are needed.
    file.insert(file.end(), p.begin(), p.end() - 1);
    write(file);
    EXPECT_LEAVES(level_read_lookup_file(), 1, "LOOKUP.DAT' is damaged");

    // Promises three tables of 257 bytes and ends after four bytes, so the data runs out within
    // the first table.
    write({3, 21, 1, 2, 3});
    EXPECT_LEAVES(level_read_lookup_file(), 1, "LOOKUP.DAT' is damaged");
}

TEST_F(LookupTest, ACountAbove127MeansNoTables)
{
    // Read as a signed byte, 200 is -56. Taken as 200 tables, this file would be far too short,
    // but the palettes must load from byte 1 as with a count of 0.
    std::vector<uint8_t> file{200};
    std::vector<uint8_t> p = palettes();
    file.insert(file.end(), p.begin(), p.end());
    write(file);
    level_read_lookup_file();
    EXPECT_EQ(water_palette[0], 1);
    EXPECT_EQ(ending_palette[10], 4 * 16 + 10 % 7 + 1);
}

} // namespace
