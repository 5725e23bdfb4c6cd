// The map scan: sector defaults, marker sprites, wall tables, limits.
#include "level/tests/level_fixture.h"

namespace {

// Runs the map scan over small hand-made maps and checks what it leaves in the global tables. Each
// test fills a MapBuilder, installs it, calls level_scan_map_tables and then reads sectors, walls,
// sprites and players back; the sector and sprite numbers the builder gave out stay usable as
// indexes after the install. The scan turns special pictures and tags into table entries, so most
// checks follow one value from the map to its entry. The limit tests fill one table at a time,
// first with a count that must pass and then with one more, which must end the program with that
// table's message.
class ScanTest : public LevelTest {};

TEST_F(ScanTest, SectorDefaultsAndMarkerSprites)
{
    MapBuilder m;
    int16_t door_open = m.box(0, 0, 1024, 1024);
    m.sec(door_open).lotag = 20;
    m.sec(door_open).ceiling_flags = SURF_SKY;   // a door ignores its sky
    m.sec(door_open).ceiling_tile = 79;
    // Floor and ceiling at the same height make this door shut, so its tag stays 22, while the
    // door above, with a gap, gets the open bit.
    int16_t door_shut = m.box(2048, 0, 3072, 1024, 0, 0);
    m.sec(door_shut).lotag = 22;
    int16_t secret = m.box(4096, 0, 5120, 1024);
    m.sec(secret).lotag = 32767;
    // The corner at y 64 instead of 0 lets the check on end_spot_y tell a copied value from one
    // that was never set.
    int16_t exit = m.box(6144, 64, 7168, 1024);
    m.sec(exit).lotag = -1;
    int16_t sky = m.box(8192, 0, 9216, 1024);
    m.sec(sky).ceiling_flags = SURF_SKY;
    m.sec(sky).ceiling_tile = 79;
    m.sec(sky).floor_shade = 12;

    int16_t extra = m.sprite(sky, 8500, 500, 0, 10);
    m.spr(extra).lotag = 40;
    // Every field has its own value, so a mixed-up copy shows: lotag 5 becomes the phase, shade
    // -10 the low shade, hitag 3 the tag, and the sector's floor shade 12 the high shade.
    int16_t cycler = m.sprite(sky, 8600, 500, 0, 7);
    m.spr(cycler).angle = 1536;
    m.spr(cycler).shade = -10;
    m.spr(cycler).hitag = 3;
    m.spr(cycler).lotag = 5;
    m.install();

    level_scan_map_tables(4);

    // Bit 0x8000 is the sign bit of the 16-bit tag, so an open door of type 20 reads as -32748;
    // the cast keeps both sides of the comparison signed.
    EXPECT_EQ(sectors[door_open].lotag, int16_t(20 | 0x8000));
    EXPECT_EQ(sectors[door_shut].lotag, 22);
    EXPECT_EQ(players[0].secrets_total, 1);
    EXPECT_EQ(players[0].end_spot_x, 6144);
    EXPECT_EQ(players[0].end_spot_y, 64);
    // The open door also has a sky ceiling with picture 79 and comes first in the map. Counting it
    // would give 2 here and make it the first sky sector.
    ASSERT_EQ(cloud_sky_count, 1);
    EXPECT_EQ(cloud_sky_sectors[0], sky);
    EXPECT_EQ(players[0].first_sky_sector, sky);
    EXPECT_EQ(sectors[sky].aux, 40);
    EXPECT_EQ(sectors[secret].aux, 256);
    EXPECT_EQ(sectors[door_open].aux, 256);

    ASSERT_EQ(light_cyclers.count, 1);
    const LightCycler &c = light_cyclers.entry[0];
    EXPECT_EQ(c.sector, sky);
    EXPECT_EQ(c.phase, 5);
    EXPECT_EQ(c.low_shade, -10);
    EXPECT_EQ(c.high_shade, 12);
    EXPECT_EQ(c.tag, 3);
    EXPECT_EQ(c.on, 1);
    // Marker sprites are used up by the scan: once their values are in the tables, the sprites go
    // back to the free list.
    EXPECT_EQ(sprites[extra].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[cycler].status, ENG_FREE_LIST);
}

TEST_F(ScanTest, AnimatedWallsAndMirrors)
{
    MapBuilder m;
    int16_t a = m.box(0, 0, 1024, 1024);
    int16_t b = m.box(2048, 0, 3072, 1024);
    int16_t room = m.box(4096, 0, 5120, 1024);
    int16_t mirror_room = m.box(6144, 0, 7168, 1024);
    m.wall(a, 0).over_tile = 407;
    m.wall(a, 0).tile = 263;                      // a window over a screen: two entries
    m.wall(a, 1).over_tile = 664;
    m.wall(a, 1).shade = 40;
    m.wall(a, 1).flags = 0x7;
    m.wall(a, 2).over_tile = 664;
    m.wall(a, 2).lotag = 9;
    // The link to b's first wall lets the test see tag 9 copied to the other side.
    m.wall(a, 2).other_wall = m.sec(b).first_wall;
    m.wall(a, 3).tile = 268;
    m.wall(b, 0).tile = 1289;
    m.wall(b, 1).tile = 1280;
    m.wall(b, 2).tile = 4125;
    m.wall(room, 0).over_tile = 560;
    m.wall(room, 0).flags = 0x20;
    m.wall(room, 0).other_sector = mirror_room;
    config.out = 1;
    m.install();

    level_scan_map_tables(4);

    int16_t wa = sectors[a].first_wall, wb = sectors[b].first_wall;
    struct Expect {
        int16_t wall;
        int32_t word;
    };
    // Entries follow wall order, and wall 0 of a has its window entry before its screen entry. The
    // word is 0 for windows and force fields and a picture number for screens; the wall that
    // starts out as 268 has no picture to go back to and gets -1.
    const Expect expected[] = {
        {wa, 0}, {wa, 263}, {int16_t(wa + 1), 0}, {int16_t(wa + 2), 0}, {int16_t(wa + 3), -1},
        {wb, 268}, {int16_t(wb + 1), 1293}, {int16_t(wb + 2), 4125},
    };
    // The loop below reads eight entries, so a wrong count has to stop the test first.
    ASSERT_EQ(animated_walls.count, 8);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(animated_walls.entry[k].wall, expected[k].wall) << k;
        EXPECT_EQ(animated_walls.entry[k].word, expected[k].word) << k;
    }
    EXPECT_EQ(walls[wa].flags & 0x41, 0x41);
    EXPECT_EQ(walls[wa + 1].flags, 0);
    EXPECT_EQ(walls[wa + 2].flags & 0x155, 0x155);
    EXPECT_EQ(walls[wb].lotag, 9);
    EXPECT_EQ(walls[wb].tile, 268);
    EXPECT_EQ(walls[wb].aux, 1289);
    EXPECT_EQ(walls[wb + 1].aux, 1280);
    EXPECT_EQ(walls[wa + 3].aux, -1);
    EXPECT_EQ(walls[wa + 1].aux, 0);              // force fields keep the map's aux

    ASSERT_EQ(mirrors.count, 1);
    EXPECT_EQ(mirrors.wall[0], sectors[room].first_wall);
    EXPECT_EQ(mirrors.sector[0], mirror_room);
    // The room behind a mirror is painted over completely, floor, ceiling and all four walls, with
    // the mirror's picture.
    EXPECT_EQ(sectors[mirror_room].ceiling_tile, 560);
    EXPECT_EQ(sectors[mirror_room].floor_tile, 560);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(walls[sectors[mirror_room].first_wall + k].tile, 560);
        EXPECT_EQ(walls[sectors[mirror_room].first_wall + k].over_tile, 560);
    }
}

TEST_F(ScanTest, SwitchTagsPrimeTheirEffectorsOnce)
{
    MapBuilder m;
    int16_t s = m.box(0, 0, 1024, 1024);
    int16_t sw1 = m.sprite(s, 100, 100, 0, 133);
    m.spr(sw1).lotag = 7;
    int16_t sw2 = m.sprite(s, 200, 100, 0, 163);
    m.spr(sw2).lotag = 7;
    int16_t other = m.sprite(s, 300, 100, 0, 1123);
    m.spr(other).lotag = 8;
    m.install();
    // The effectors are allocated after the install, straight in the engine's sprite table. Hitag
    // 7 matches two switches and must still end at 1; hitag 9 matches none.
    int16_t primed = eng_alloc_sprite(s, STAT_EFFECTOR);
    sprites[primed].tile = 1;
    sprites[primed].lotag = 12;
    sprites[primed].hitag = 7;
    int16_t untouched = eng_alloc_sprite(s, STAT_EFFECTOR);
    sprites[untouched].tile = 1;
    sprites[untouched].lotag = 12;
    sprites[untouched].hitag = 9;

    level_scan_map_tables(4);

    EXPECT_EQ(actors[primed].t[0], 1);
    EXPECT_EQ(actors[untouched].t[0], 0);
}

// Every table limit ends the level with its own message; the count that
// still fits does not.
struct LimitCase {
    const char *name;
    // The largest count that must pass, which can be below the number in the message: 15 start
    // sprites pass and the 16th is already fatal.
    int fits;
    void (*build)(MapBuilder &, int count);
    const char *message;
};

void cyclers(MapBuilder &m, int n)
{
    // One room is enough, because the limit counts marker sprites and not sectors.
    int16_t s = m.box(0, 0, 1024, 1024);
    for (int k = 0; k < n; k++)
        m.sprite(s, 100, 100, 0, 7);
}

void switch_tags(MapBuilder &m, int n)
{
    int16_t s = m.box(0, 0, 1024, 1024);
    // Each tag is used by two switches, so 64 tags from 128 sprites still fit and the 65th tag
    // does not.
    for (int k = 0; k < n; k++) {
        m.spr(m.sprite(s, 100, 100, 0, 133)).lotag = int16_t(k);
        m.spr(m.sprite(s, 100, 100, 0, 135)).lotag = int16_t(k);   // duplicates count once
    }
}

void mirror_walls(MapBuilder &m, int n)
{
    // Each mirror gets a pair of sectors of its own. The pairs all lie at the same coordinates,
    // since the mirror is made by the link set here and not by position.
    for (int k = 0; k < n; k++) {
        int16_t s = m.box(0, 0, 1024, 1024);
        int16_t behind = m.box(2048, 0, 3072, 1024);
        m.wall(s, 0).over_tile = 560;
        m.wall(s, 0).flags = 0x20;
        m.wall(s, 0).other_sector = behind;
    }
}

// n screens, then a plain wall that is tested against the full table
void screen_walls(MapBuilder &m, int n)
{
    int16_t s = m.many_walled(n + 1);
    for (int k = 0; k < n; k++)
        m.wall(s, k).tile = 263;
}

void start_sprites(MapBuilder &m, int n)
{
    int16_t s = m.box(0, 0, 1024, 1024);
    for (int k = 0; k < n; k++)
        m.sprite(s, 100 + k, 100, 0, 1405);
}

class ScanLimitTest : public LevelTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScanLimitTest, OneMoreThanTheTableHoldsIsFatal)
{
    const LimitCase &c = GetParam();
    {
        // This half has no expectation of its own: a count that wrongly hit the limit would end
        // the program here.
        MapBuilder m;
        c.build(m, c.fits);
        m.install();
        set_players(2, 0);
        level_scan_map_tables(4);
        level_place_players(4);
    }
    // A new builder is needed because the build functions add to what is there; reusing the first
    // would give fits + fits + 1 items.
    MapBuilder m;
    c.build(m, c.fits + 1);
    m.install();
    set_players(2, 0);
    EXPECT_LEAVES({
        level_scan_map_tables(4);
        level_place_players(4);
    }, 1, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ScanLimitTest,
    ::testing::Values(
        LimitCase{"cyclers", 256, cyclers, "\nToo many cycling sectors."},
        LimitCase{"switches", 64, switch_tags, "\nToo many switches (64 max)."},
        LimitCase{"mirrors", 64, mirror_walls, "\nToo many mirrors (64 max.)"},
        LimitCase{"anim", 511, screen_walls, "\nToo many 'anim' walls (max 512.)"},
        LimitCase{"starts", 15, start_sprites, "\nToo many player sprites (max 16.)"}),
    [](const ::testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

// A window over a screen appends twice for one wall: with 511 entries the
// second append would write past the table, so it is refused.
TEST_F(ScanTest, TheSecondAppendOfOneWallIsCheckedToo)
{
    MapBuilder m;
    int16_t s = m.many_walled(512);
    for (int k = 0; k < 511; k++)
        m.wall(s, k).tile = 263;
    // The first 511 walls fill entries 0 to 510. The window takes entry 511, the last one, and the
    // screen would need entry 512.
    m.wall(s, 511).over_tile = 407;
    m.wall(s, 511).tile = 263;
    m.install();
    EXPECT_LEAVES(level_scan_map_tables(4), 1, "\nToo many 'anim' walls (max 512.)");
}

} // namespace
