// Spawning by tile: map sprites, script actors, enemies, items, starts.
#include "level/tests/level_fixture.h"
#include <sstream>

namespace {

// Each test edits the builder's copy of a sprite through m.spr, then installs the map and spawns
// from it. Builder edits last for the whole test, so a later step inherits what an earlier one
// set, while changes made to the live records are replaced by the next install.
class SpawnTest : public LevelTest {
protected:
    MapBuilder m;
    // Z grows downwards: the floor is at 1000 and the ceiling at -30000, which is why a lift is a
    // subtraction in these tests.
    int16_t room = m.box(0, 0, 4096, 4096, 1000, -30000);
    int16_t map_sprite = -1;   // slot 0 after install
    int16_t parent = -1;       // slot 1

    void SetUp() override
    {
        // The base set-up has to come first, before anything is placed in the map.
        LevelTest::SetUp();
        // Order matters: the tests use the builder's index as the live sprite number as well, so
        // this sprite must be added first and the parent second.
        map_sprite = m.sprite(room, 500, 600, 1000, 3000);
        parent = m.sprite(room, 700, 800, 900, 2999);
        // An odd value, so that a child can be seen to take its angle from the parent.
        m.spr(parent).angle = 300;
    }
    // Refers to the live record, so it is meaningful only after an install; to change the map
    // itself, go through m.spr.
    SpriteRecord &ms() { return sprites[map_sprite]; }
    int16_t install_and_spawn_map()
    {
        m.install();
        // A parent of -1 means the second argument is a sprite already on the map, to be set up in
        // place. With a real parent the same argument is a tile number and a new sprite is made.
        return actor_spawn(-1, map_sprite);
    }
};

TEST_F(SpawnTest, MapScriptActorsAreRemovedBelowTheirSkillChildrenNever)
{
    // The header is what makes tile 3000 a script actor; 60 is its strength.
    give_header(3000, 60);
    for (int skill = 0; skill < 4; skill++) {
        current_difficulty = skill;
        m.spr(map_sprite).lotag = 2;
        install_and_spawn_map();
        // The lotag is the lowest skill the sprite appears at. With lotag 2, skills 0 and 1 send
        // it to STAT_EFFECT with size 0, and skills 2 and 3 keep it at size 32.
        bool kept = skill >= 2;
        EXPECT_EQ(ms().status, kept ? STAT_ACTIVE : STAT_EFFECT) << skill;
        EXPECT_EQ(ms().size_x, kept ? 32 : 0) << skill;

        // The child has the same tile, but the skill rule reads only map sprites, so it has to be
        // active on all four passes.
        int16_t child = actor_spawn(parent, 3000);
        EXPECT_EQ(sprites[child].status, STAT_ACTIVE) << skill;
        EXPECT_EQ(sprites[child].angle, 300);
        EXPECT_EQ(sprites[child].size_x, 1);       // a child starts at size 0, raised to 1
        EXPECT_EQ(sprites[child].radius, 40);
        // A script child names itself as its parent_sprite, not the sprite that spawned it; tile
        // 26 further down does the opposite.
        EXPECT_EQ(sprites[child].parent_sprite, child);
    }
}

TEST_F(SpawnTest, MapScriptActorsGetTheirRecordsFromTheHeader)
{
    // Where the arguments end up: 60 in strength, 41 in t[4], 42 in t[1] and 5 in hitag.
    give_header(3000, 60, 41, 42, 5);
    m.spr(map_sprite).cstat = 1;
    m.spr(map_sprite).hitag = 0;
    // Install and spawn are split here so that the actor record can be dirtied in between. The 9
    // in t[3] and the 12 in hit_damage must come out as 0 and -1, which shows that spawning resets
    // the record instead of trusting it.
    m.install();
    actors[map_sprite].t[3] = 9;
    actors[map_sprite].hit_damage = 12;
    actor_spawn(-1, map_sprite);
    const ActorExtraRecord &a = actors[map_sprite];
    EXPECT_EQ(ms().strength, 60);
    EXPECT_EQ(ms().hitag, 5);
    // Spawning adds 0x101 to the bits the map gave: 1 | 0x101 = 0x101.
    EXPECT_EQ(ms().cstat, 0x101);
    EXPECT_EQ(ms().parent_sprite, map_sprite);
    EXPECT_EQ(a.t[4], 41);
    EXPECT_EQ(a.t[1], 42);
    EXPECT_EQ(a.t[3], 0);
    EXPECT_EQ(a.hit_tile, 3000);
    EXPECT_EQ(a.hit_owner, map_sprite);
    EXPECT_EQ(a.hit_damage, -1);
    // No sector limit, since this header has no kind bits; compare the enemy test, where the room
    // is stored.
    EXPECT_EQ(a.stay_sector, -1);
    EXPECT_EQ(a.prev_x, 500);
    EXPECT_EQ(a.prev_z, 1000);
    EXPECT_EQ(a.floor_z, 1000);
    EXPECT_EQ(a.ceiling_z, -30000);

    // the map's own hitag wins over the header's
    m.spr(map_sprite).hitag = 3;
    install_and_spawn_map();
    EXPECT_EQ(ms().hitag, 3);
}

TEST_F(SpawnTest, EnemyKindScriptActors)
{
    give_header(3000, 60, 0, 0, 0, 3);   // bit 0 enemy, bit 1 stays in its sector
    install_and_spawn_map();
    // An enemy placed on the map starts dormant, while the child below is active from the start.
    EXPECT_EQ(ms().status, STAT_DORMANT);
    EXPECT_EQ(ms().radius, 80);
    EXPECT_EQ(actors[map_sprite].stay_sector, room);
    // The count is kept in player 0's record and runs on through the later installs of this test:
    // 1 here, 2 after the child, 3 after the marker's child.
    EXPECT_EQ(players[0].enemies_total, 1);

    int16_t child = actor_spawn(parent, 3000);
    EXPECT_EQ(sprites[child].status, STAT_ACTIVE);
    EXPECT_EQ(players[0].enemies_total, 2);

    // a child of a respawn marker wears the marker's palette
    sprites[parent].tile = 9;
    sprites[parent].pal = 6;
    child = actor_spawn(parent, 3000);
    EXPECT_EQ(sprites[child].pal, 6);
    EXPECT_EQ(actors[child].temp_word, 6);

    // With monsters off both ways of spawning end in STAT_EFFECT at size 0, and neither is
    // counted, so the total stays at the 3 reached above.
    monsters_off = 1;
    install_and_spawn_map();
    child = actor_spawn(parent, 3000);
    for (int16_t i : {map_sprite, child}) {
        EXPECT_EQ(sprites[i].status, STAT_EFFECT);
        EXPECT_EQ(sprites[i].size_x, 0);
    }
    EXPECT_EQ(players[0].enemies_total, 3);
}

TEST_F(SpawnTest, MapPreludeOfAlignedSprites)
{
    give_header(3000, 60);
    // shade 127: left exactly as the map has it
    m.spr(map_sprite).cstat = 0x20;
    m.spr(map_sprite).shade = 127;
    m.spr(map_sprite).lotag = 99;
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_STATIC);
    EXPECT_EQ(ms().lotag, 99);
    // The header offers 60, so a strength of 0 proves the script set-up was never reached.
    EXPECT_EQ(ms().strength, 0);
    EXPECT_EQ(ms().cstat, 0x20);

    // hitag: a faller, whatever its header says
    m.spr(map_sprite).shade = 0;
    m.spr(map_sprite).hitag = 4;
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_FALLER);
    // The faller's own 30 replaces the header's 60.
    EXPECT_EQ(ms().strength, 30);
    // The 0x20 is still in the builder from the first step: 0x20 | 0x101 = 0x121.
    EXPECT_EQ(ms().cstat, 0x121);

    // a wall decoration of the fixed set marked for multiplayer goes inert
    m.spr(map_sprite).tile = 133;
    m.spr(map_sprite).cstat = 0x10;
    m.spr(map_sprite).pal = 3;
    m.spr(map_sprite).lotag = 5;
    install_and_spawn_map();
    EXPECT_EQ(ms().size_x, 0);
    EXPECT_EQ(ms().lotag, 0);
    EXPECT_EQ(ms().hitag, 0);
    EXPECT_EQ(ms().cstat, 0);

    // The same decoration with two players stays: its bits become 0x10 | 0x101 = 0x111, the
    // palette that marked it is cleared, and its lotag is kept.
    set_players(2, 0);
    install_and_spawn_map();
    EXPECT_EQ(ms().cstat, 0x111);
    EXPECT_EQ(ms().pal, 0);
    EXPECT_EQ(ms().lotag, 5);
}

TEST_F(SpawnTest, Items)
{
    m.spr(map_sprite).tile = 40;
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_DORMANT);
    EXPECT_EQ(ms().size_x, 16);
    EXPECT_EQ(ms().shade, -17);
    EXPECT_EQ(ms().cstat, 0);

    // A dropped item differs from a placed one: it is active, twice the size, starts 8192 above
    // its parent (900 - 8192 = -7292) and moves upwards, as its negative vel_z says.
    int16_t child = actor_spawn(parent, 21);
    EXPECT_EQ(sprites[child].status, STAT_ACTIVE);
    EXPECT_EQ(sprites[child].z, 900 - 8192);
    EXPECT_EQ(sprites[child].vel_z, -1024);
    EXPECT_EQ(sprites[child].size_x, 32);

    m.spr(map_sprite).tile = 21;
    // Palette 2 alone removes this item. It stays set in the builder for the tile 60 steps, where
    // it must make no difference.
    m.spr(map_sprite).pal = 2;
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_EFFECT);

    // tile 60 only serves single player and co-op
    m.spr(map_sprite).tile = 60;
    set_players(2, 0);
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_EFFECT);
    // Only the game type changes from 0 to 1, and the item is kept.
    set_players(2, 1);
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_DORMANT);
    EXPECT_EQ(ms().pal, 2);                        // it skips the palette rules
}

TEST_F(SpawnTest, PlayerStartsServeTheirGameType)
{
    m.spr(map_sprite).tile = 1405;
    struct Case {
        int players;
        int32_t type;
        int16_t lotag;
        int16_t status;
    };
    // A lone player's start is removed. With two players, types 0 and 2 use a start with lotag 0,
    // while type 1 refuses it and takes the one with lotag 1. The size is 0 in each case, kept or
    // not.
    for (const Case &c : {Case{1, 0, 0, STAT_EFFECT}, Case{2, 0, 0, STAT_PLAYER},
                          Case{2, 2, 0, STAT_PLAYER}, Case{2, 1, 0, STAT_EFFECT},
                          Case{2, 1, 1, STAT_PLAYER}}) {
        set_players(c.players, c.type);
        m.spr(map_sprite).lotag = c.lotag;
        install_and_spawn_map();
        EXPECT_EQ(ms().status, c.status) << c.players << " " << c.type << " " << c.lotag;
        EXPECT_EQ(ms().size_x, 0);
    }
}

TEST_F(SpawnTest, BuiltInEnemies)
{
    struct Case {
        int16_t tile, pal;
        uint8_t size;
        uint8_t radius;
        int16_t pal_after;
        int counted;
    };
    // Palette can choose the variant: tile 2630 is 80 in size and 164 in radius with palette 0,
    // but 40 and 80 with palette 1. It can also be assigned, as tile 1680 goes from 0 to 22. Tiles
    // 1550 and 1267 are set up as enemies without being counted.
    for (const Case &c : {Case{1680, 0, 40, 80, 22, 1}, Case{2630, 0, 80, 164, 0, 1},
                          Case{2630, 1, 40, 80, 1, 1}, Case{1550, 0, 60, 40, 0, 0},
                          Case{1267, 0, 48, 80, 0, 0}}) {
        // Installing the map does not clear the count, so each case starts it afresh.
        players[0].enemies_total = 0;
        m.spr(map_sprite).tile = c.tile;
        m.spr(map_sprite).pal = uint8_t(c.pal);
        install_and_spawn_map();
        EXPECT_EQ(ms().status, STAT_DORMANT) << c.tile;
        EXPECT_EQ(ms().size_x, c.size) << c.tile;
        EXPECT_EQ(ms().radius, c.radius) << c.tile;
        EXPECT_EQ(ms().pal, c.pal_after) << c.tile;
        EXPECT_EQ(players[0].enemies_total, c.counted) << c.tile;
        // Tile 1267 is the exception that gets no blocking bits from spawning.
        EXPECT_EQ(ms().cstat, c.tile == 1267 ? 0 : 0x101) << c.tile;
    }

    int16_t child = actor_spawn(parent, 1682);
    EXPECT_EQ(sprites[child].status, STAT_ACTIVE);
    EXPECT_EQ(actors[child].stay_sector, room);
    EXPECT_EQ(sprites[child].lotag, 0);

    m.spr(map_sprite).tile = 2000;
    // Built-in enemies follow the skill rule too; a lotag of 3 is above the difficulty in force
    // here.
    m.spr(map_sprite).lotag = 3;
    install_and_spawn_map();
    EXPECT_EQ(ms().status, STAT_EFFECT);
}

TEST_F(SpawnTest, DormantObjectsWithHealth)
{
    struct Case {
        int16_t tile, lotag, pal;
        int32_t monsters;
        int16_t status, strength;
        int counted;
    };
    // The rows for tile 1960 pin down the order of its checks. Too high a lotag stops it before it
    // is counted (strength 0, count 0); monsters off stops it after the count but before the
    // strength (0 and 1). Tile 1088 with palette 5 is dropped later still, since it already has
    // its strength of 30.
    for (const Case &c : {Case{26, 0, 0, 0, STAT_DORMANT, 0, 0}, Case{578, 0, 0, 0, STAT_DORMANT, 30, 0},
                          Case{1088, 0, 5, 0, STAT_EFFECT, 30, 0}, Case{1960, 0, 0, 0, STAT_DORMANT, 130, 1},
                          Case{1960, 3, 0, 0, STAT_EFFECT, 0, 0}, Case{1960, 0, 0, 1, STAT_EFFECT, 0, 1}}) {
        players[0].enemies_total = 0;
        monsters_off = c.monsters;
        m.spr(map_sprite).tile = c.tile;
        m.spr(map_sprite).lotag = c.lotag;
        m.spr(map_sprite).pal = uint8_t(c.pal);
        install_and_spawn_map();
        EXPECT_EQ(ms().status, c.status) << c.tile;
        EXPECT_EQ(ms().strength, c.strength) << c.tile;
        EXPECT_EQ(players[0].enemies_total, c.counted) << c.tile;
        if (c.status == STAT_DORMANT) {
            EXPECT_EQ(ms().cstat, 0x101);
            EXPECT_EQ(ms().shade, -17);
        }
    }
    // Still looks at the last row, the one removed because monsters are off.
    EXPECT_EQ(ms().size_x, 0);
    int16_t child = actor_spawn(parent, 26);
    EXPECT_EQ(sprites[child].parent_sprite, parent);
    EXPECT_EQ(sprites[child].size_x, 9);
    EXPECT_EQ(sprites[child].vel_y, 4);
}

TEST_F(SpawnTest, ChildTilesOutsideTheTablesAreRefused)
{
    m.install();
    // Even for a refused tile the return value is a usable sprite number: the slot is allocated,
    // with tile 0 and size 0, so a caller may index with it.
    int16_t child = actor_spawn(parent, 9216);
    EXPECT_EQ(sprites[child].tile, 0);
    EXPECT_EQ(sprites[child].status, STAT_EFFECT);
    EXPECT_EQ(sprites[child].size_x, 0);
    child = actor_spawn(parent, -3);
    EXPECT_EQ(sprites[child].status, STAT_EFFECT);
}

// Random draws in the order spawning makes them: an item child draws its
// flip, tile 1267 its angle.
TEST_F(SpawnTest, RandomDrawsFollowTheSpawnOrder)
{
    m.install();
    random_seed = 1234;
    // Draws the two values in advance, then the seed is put back so that spawning draws the same
    // pair.
    int32_t first = eng_rand();
    int32_t second = eng_rand();

    random_seed = 1234;
    int16_t item = actor_spawn(parent, 21);
    int16_t enemy = actor_spawn(parent, 1267);
    EXPECT_EQ(sprites[item].cstat, first & 4);
    EXPECT_EQ(sprites[enemy].angle, second & 2047);

    // Installs and reseeds on each run, so the two runs differ in nothing but the order of the
    // spawns. Equal hashes for equal order show that spawning is repeatable; the unequal one shows
    // that the hash notices the order.
    auto run = [&](bool item_first) {
        m.install();
        random_seed = 1234;
        if (item_first) {
            actor_spawn(parent, 21);
            actor_spawn(parent, 1267);
        } else {
            actor_spawn(parent, 1267);
            actor_spawn(parent, 21);
        }
        return game_state_hash();
    };
    uint64_t once = run(true);
    EXPECT_EQ(run(true), once);
    EXPECT_NE(run(false), once);
}

// The index of families, as listed in the design, row by row.
struct IndexRow {
    // Single tiles and inclusive ranges, separated by commas, in the form tiles_of reads.
    const char *tiles;
    SpawnFamily family;
};
// A tile may stand in one row only. Listed under two families it fails the family check, and
// listed twice under one it makes the total too high.
const IndexRow index_rows[] = {
    {"1", FAM_EFFECTOR},
    {"2, 4", FAM_ACTIVATOR},
    {"3", FAM_FLOOR_MARKER},
    {"5, 9", FAM_EMITTER},
    {"6", FAM_LOCATOR},
    {"8, 634-637, 4525-4528", FAM_MASTER_SWITCH},
    {"13", FAM_REMOVED_AT_ONCE},
    {"21-25, 27-29, 37, 40-42, 44-49, 51-57, 59, 60, 61, 100, 1348", FAM_ITEM},
    {"26, 578, 1088, 1960", FAM_DORMANT_WITH_HEALTH},
    {"142, 551, 925, 926, 1007-1009, 1046, 1520, 1528, 1536, 1768, 1772, 1776, 2201, 2205, 2209, "
     "2245, 2250, 2255, 2260, 2265, 2286",
     FAM_PLAIN_EFFECT},
    {"160, 921, 1079, 1247, 2333", FAM_BRIGHT_PROP},
    {"255, 285, 387, 391, 514, 609, 830, 913-915, 988, 1024, 1059, 1124, 1174",
     FAM_BLOCKING_STATIC},
    {"342, 343, 407, 516, 517, 556, 557, 595, 602, 607, 616, 618, 619, 669, 678, 680, 685, 686, "
     "689, 694, 695, 697, 716, 765, 768, 769, 774, 779, 792, 911, 939, 954-957, 971-975, 979, 981, "
     "994-996, 1012-1014, 1025, 1157-1166, 1352, 1354, 1355, 1358, 1359, 4444, 4943",
     FAM_SOLID_STATIC},
    {"499, 502, 563, 908, 910, 951, 978, 990, 1069, 1255, 2380, 662, 1272", FAM_STANDABLE},
    {"546-549, 916", FAM_NUDGED_STANDABLE},
    {"550, 672-674", FAM_FOOTPRINT},
    {"554, 621-625, 977", FAM_SETTING_PROP},
    {"568, 577", FAM_NONBLOCKING_STATIC},
    {"569, 571", FAM_SMALL_BLOCKER},
    {"603, 753, 901, 902, 1294, 1312, 1317, 1321, 1323-1325, 1334, 1336, 1395, 3450, 4864, 4866",
     FAM_DORMANT_PROP_SPEED},
    {"660", FAM_RISING_STANDABLE},
    {"661", FAM_RISING_EFFECT},
    {"675, 904, 1026, 1062, 1227-1229, 1232, 1238, 1240, 1390, 4580-4582", FAM_FALLING_PROP},
    {"762, 1346, 1518, 2491, 3190, 3400, 4893", FAM_ACTIVE_PROP},
    {"940", FAM_BRIGHT_DORMANT_PROP},
    {"952, 1233, 4410, 4460", FAM_PIECES},
    {"1020", FAM_POINT_MARKER},
    {"1222", FAM_HANGING_PROP},
    {"1226, 4389, 2200", FAM_FLOOR_DECAL},
    {"1250", FAM_THIN_MOVER},
    {"1261, 1630", FAM_BRIGHT_IMPACT},
    {"1267, 1550, 1680-1682, 1715, 1725, 1741, 1742, 1744, 1820, 1821, 1880, 1920, 1921, 2000, "
     "2001, 2045, 2120, 2121, 2150, 2160, 2165, 2360, 2370, 2420, 2630, 2631, 2710, 2760, 4740, "
     "4741",
     FAM_ENEMY},
    {"1353, 2566", FAM_DORMANT_BLOCKER},
    {"1360, 1656, 1890, 2219, 2270, 2310, 2329", FAM_EFFECT_ABOVE_FLOOR},
    {"1380", FAM_SURFACE_EFFECT},
    {"1405", FAM_PLAYER_START},
    {"1420", FAM_PLAYER_DOUBLE},
    {"1620", FAM_RAISED_EFFECT},
    {"1647", FAM_TOSSED_PIECE},
    {"2296-2299", FAM_POOL},
    {"2300, 2309", FAM_COLUMN},
    {"2533, 2535", FAM_EJECTED_PIECE},
    {"2567", FAM_WALL_MARK},
    {"2590", FAM_HIDDEN_MARKER},
    {"4095", FAM_PARENT_COPY},
    {"4359, 4361, 4502", FAM_ACTIVE_BLOCKER},
    {"4890", FAM_HIDDEN_NONBLOCKING},
    {"4900, 4909, 4912", FAM_PALETTE_PROP},
};

// Expands a row's text: "8, 634-637" gives 8, 634, 635, 636, 637.
std::vector<int32_t> tiles_of(const char *text)
{
    std::vector<int32_t> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int32_t first = 0, last = 0;
        // A single number fills only first, so sscanf returns 1 and the range shrinks to that one
        // tile. The blank after a comma needs no care, because %d skips it.
        if (std::sscanf(item.c_str(), "%d-%d", &first, &last) < 2)
            last = first;
        for (int32_t t = first; t <= last; t++)
            out.push_back(t);
    }
    return out;
}

// Checks both directions: each listed tile has its family, and the number of tiles outside
// FAM_COMMON equals the number listed. A family given to a tile the table leaves out therefore
// fails as well.
TEST(SpawnIndexTest, EveryRowOfTheIndexAndNothingElse)
{
    int listed = 0;
    for (const IndexRow &row : index_rows)
        for (int32_t t : tiles_of(row.tiles)) {
            EXPECT_EQ(actor_spawn_family(t), row.family) << "tile " << t;
            listed++;
        }
    int with_family = 0;
    for (int32_t t = 0; t < SCRIPT_TILES; t++)
        with_family += actor_spawn_family(t) != FAM_COMMON;
    EXPECT_EQ(with_family, listed);
    // Numbers just outside the table on either side must fall back to the common family.
    EXPECT_EQ(actor_spawn_family(-1), FAM_COMMON);
    EXPECT_EQ(actor_spawn_family(SCRIPT_TILES), FAM_COMMON);
}

} // namespace
