// The world and masked passes, mirrors and tile targets on tiny worlds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/eng_render.h"
#include "engine/engine.h"
#include "engine/tests/render_fixture.h"

namespace {

constexpr uint8_t FLOOR = 5, CEILING = 6, NORTH = 20, EAST = 21, SOUTH = 22, WEST = 23;

// a 4096-unit square room, 1024 units high, each wall its own colour
void box_room()
{
    RenderWorld w;
    w.add({rbox(0, 0, 4096, 4096)}, 0, -16384);
    w.build();
    const uint8_t colours[4] = {NORTH, EAST, SOUTH, WEST};
    for (int i = 0; i < 4; i++) {
        set_tile(30 + i, 8, 8, colours[i]);
        walls[i].tile = int16_t(30 + i);
    }
    set_tile(2, 8, 8, FLOOR);
    set_tile(3, 8, 8, CEILING);
}

int32_t first_row_of(const RenderScreen &s, int32_t x, uint8_t colour)
{
    for (int32_t y = 0; y < s.height; y++)
        if (s.at(x, y) == colour)
            return y;
    return -1;
}

// the masked pass's list holds one standing picture
void one_visible_sprite(int16_t tile, int32_t x, int32_t y)
{
    visible_sprites[0] = SpriteRecord{};
    visible_sprites[0].x = x;
    visible_sprites[0].y = y;
    visible_sprites[0].tile = tile;
    visible_sprites[0].size_x = visible_sprites[0].size_y = 200;
    visible_sprite_count = 1;
}

struct RenderTest : ::testing::Test {
    void TearDown() override { clear_tiles(); }
};

TEST_F(RenderTest, BoxRoomShowsTheWallAheadAndHorizonMoves)
{
    box_room();
    RenderScreen screen(80, 50);
    struct Case {
        int32_t angle;
        uint8_t colour;
    } cases[] = {{0, EAST}, {512, SOUTH}, {1024, WEST}, {1536, NORTH}, {2048 + 512, SOUTH}};
    for (const Case &c : cases) {
        screen.clear(0);
        eng_render_world(2048, 2048, -8192, c.angle, 100, 0);
        EXPECT_EQ(screen.at(40, 25), c.colour) << "angle " << c.angle;
        EXPECT_EQ(screen.at(40, 1), CEILING);
        EXPECT_EQ(screen.at(40, 48), FLOOR);
    }
    screen.clear(0);
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    EXPECT_TRUE(matches_golden("box_room", screen.pixels.data(), 80, 50, 80));
    int32_t level = first_row_of(screen, 40, FLOOR);
    screen.clear(0);
    eng_render_world(2048, 2048, -8192, 0, 150, 0);
    int32_t looking_up = first_row_of(screen, 40, FLOOR);
    EXPECT_GT(level, 0);
    EXPECT_NEAR(looking_up, level + 12.5, 1.0);   // 50 of 200 row units on a 50-row window
    // every picture drawn is marked
    for (int32_t t : {2, 3, 30, 31, 32, 33})
        EXPECT_TRUE(drawn_tiles[t >> 3] & (1 << (t & 7))) << t;
}

TEST_F(RenderTest, InvalidSectorDrawsNothingAndTheGameClipsAreKept)
{
    box_room();
    RenderScreen screen(80, 50);
    visible_sprite_count = 7;
    for (int32_t bad : {-1, 1, 5000}) {
        eng_render_world(2048, 2048, -8192, 0, 100, bad);
        EXPECT_EQ(visible_sprite_count, 0);
    }
    for (uint8_t p : screen.pixels)
        ASSERT_EQ(p, 0);
    // blanked columns stay blank, and the start tables are not rewritten
    for (int32_t x = 0; x < 10; x++) {
        eng_clip_top[x] = 1;
        eng_clip_bottom[x] = 0;
    }
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    for (int32_t y = 0; y < 50; y++)
        ASSERT_EQ(screen.at(5, y), 0);
    EXPECT_EQ(screen.at(40, 25), EAST);
    EXPECT_EQ(eng_clip_top[5], 1);
    // an eye outside the given sector is found from it; any angle and horizon
    eng_set_window(0, 0, 79, 49);
    eng_render_world(2048, 2048, -8192, -2048 * 3, 100, 0);
    EXPECT_EQ(screen.at(40, 25), EAST);
    eng_render_world(2048, 2048, -8192, 0, -100, 0);
    eng_render_world(2048, 2048, -8192, 0, 300, 0);
    eng_visibility = -127;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_visibility = 0;
}

// room A (0..2048) joined at x = 2048 to room B, whose floor is a step higher
// and whose ceiling is lower; a sprite in B stands behind the ledge
void step_rooms()
{
    RenderWorld w;
    w.add({rbox(0, 0, 2048, 2048)}, 0, -16384);
    w.add({rbox(2048, 0, 4096, 2048)}, -2048, -12288);
    w.build();
    set_tile(2, 8, 8, FLOOR);
    set_tile(3, 8, 8, CEILING);
    set_tile(40, 8, 8, 40);    // walls of A
    set_tile(41, 8, 8, 41);    // walls of B
    set_tile(42, 8, 8, 42);    // steps
    set_tile(50, 16, 32, 50);  // the sprite
    for (int16_t i = 0; i < num_walls; i++)
        walls[i].tile = i < 4 ? 40 : 41;
    int16_t portal = find_wall(0, 2048, 0, 2048, 2048);
    walls[portal].tile = 42;
}

TEST_F(RenderTest, PortalStepsAndSpriteBehindLedge)
{
    step_rooms();
    RenderScreen screen(80, 50);
    int16_t s = eng_alloc_sprite(1, 0);
    ASSERT_GE(s, 0);
    SpriteRecord &sp = sprites[s];
    sp.x = 2060;
    sp.y = 1024;
    sp.z = 0;   // sunk below the ledge: its lower part lies behind the step
    sp.tile = 50;
    sp.size_x = sp.size_y = 32;
    sp.cstat = 0;
    eng_render_world(512, 1024, -8192, 0, 100, 0);
    ASSERT_EQ(visible_sprite_count, 1);
    EXPECT_EQ(visible_sprites[0].parent_sprite, s);
    // the steps: upper (A's ceiling down to B's) and lower (B's floor up from A's)
    EXPECT_EQ(screen.at(40, first_row_of(screen, 40, 42)), 42);
    eng_render_masked();
    EXPECT_TRUE(matches_golden("step_sprite", screen.pixels.data(), 80, 50, 80));
    // the sprite shows above the ledge and is hidden below its top edge
    int32_t sprite_top = first_row_of(screen, 40, 50);
    ASSERT_GT(sprite_top, 0);
    int32_t y = sprite_top;
    while (y < 50 && screen.at(40, y) == 50)
        y++;
    EXPECT_EQ(screen.at(40, y), 42);   // the ledge cuts it off
    // a copy the game shrank to nothing is skipped; one it appended is drawn
    screen.clear(0);
    eng_render_world(512, 1024, -8192, 0, 100, 0);
    visible_sprites[0].size_x = 0;
    visible_sprites[1] = sprites[s];
    visible_sprites[1].parent_sprite = -1;
    visible_sprites[1].y = 700;
    visible_sprites[1].z = -2048;
    visible_sprite_count = 2;
    eng_render_masked();
    int32_t shown = 0;
    for (int32_t x = 0; x < 80; x++)
        shown += first_row_of(screen, x, 50) >= 0;
    EXPECT_GT(shown, 0);
    EXPECT_LT(first_row_of(screen, 40, 50), 0);
}

TEST_F(RenderTest, SlopedFloorRisesAwayFromTheFirstWall)
{
    RenderWorld w;
    w.add({rbox(0, 0, 4096, 4096)}, 0, -16384);
    w.build();
    set_tile(2, 8, 8, FLOOR);
    set_tile(3, 8, 8, CEILING);
    set_tile(1, 8, 8, 40);
    RenderScreen screen(80, 50);
    eng_render_world(2048, 2048, -8192, 512, 100, 0);   // looking +y, away from wall 0
    int32_t flat = first_row_of(screen, 40, FLOOR);
    sectors[0].floor_flags = SURF_SLOPED;
    sectors[0].floor_slope = -1024;   // rises toward +y
    screen.clear(0);
    eng_render_world(2048, 2048, -8192, 512, 100, 0);
    int32_t sloped = first_row_of(screen, 40, FLOOR);
    EXPECT_TRUE(matches_golden("sloped_floor", screen.pixels.data(), 80, 50, 80));
    EXPECT_LT(sloped, flat);
    for (uint8_t p : screen.pixels)
        ASSERT_TRUE(p == FLOOR || p == CEILING || p == 40);
}

// room R (0..2048 square) with a mirror on its east wall; the mirror room M
// behind it is shallow; R's west wall is split, north half A, south half B
constexpr uint8_t MARK_A = 60, MARK_B = 61;

int16_t mirror_room(int16_t *mirror_sector)
{
    RenderWorld w;
    w.add({{{0, 0}, {2048, 0}, {2048, 2048}, {0, 2048}, {0, 1024}}}, 0, -16384);
    w.add({rbox(2048, 0, 2112, 2048)}, 0, -16384);
    w.build();
    set_tile(2, 8, 8, FLOOR);
    set_tile(3, 8, 8, CEILING);
    set_tile(1, 8, 8, 40);
    set_tile(MARK_A, 8, 8, MARK_A);
    set_tile(MARK_B, 8, 8, MARK_B);
    set_tile(70, 8, 8, 70);
    set_tile(560, 0, 0, 0);
    walls[find_wall(0, 0, 2048, 0, 1024)].tile = MARK_B;
    walls[find_wall(0, 0, 1024, 0, 0)].tile = MARK_A;
    int16_t mirror = find_wall(0, 2048, 0, 2048, 2048);
    walls[mirror].over_tile = 560;
    walls[mirror].flags = WALL_ONE_WAY | WALL_MASKED;
    sectors[1].ceiling_tile = sectors[1].floor_tile = 560;
    for (int16_t i = sectors[1].first_wall; i < sectors[1].first_wall + 4; i++)
        walls[i].tile = walls[i].over_tile = 560;
    *mirror_sector = 1;
    return mirror;
}

void draw_with_mirror(int16_t mirror, int16_t msector, int32_t x, int32_t y, int32_t angle)
{
    int32_t mx, my;
    int16_t ma;
    eng_mirror_begin(x, y, -8192, angle, 100, mirror, msector, &mx, &my, &ma);
    eng_render_world(mx, my, -8192, ma, 100, msector + ENG_MIRROR_SECTOR_FLAG);
    eng_render_masked();
    eng_mirror_finish();
    eng_render_world(x, y, -8192, angle, 100, 0);
    eng_render_masked();
}

// a mirror wall spanning the whole coordinate range: its length squared
// takes 65 bits, and its direction does not fit 32
// a mirror picture is put back only into the target it was drawn for
TEST_F(RenderTest, MirrorFinishIntoAnotherTargetLeavesIt)
{
    int16_t msector;
    int16_t mirror = mirror_room(&msector);
    RenderScreen small(80, 50);
    int32_t mx, my;
    int16_t ma;
    eng_mirror_begin(1024, 1024, -8192, 0, 100, mirror, msector, &mx, &my, &ma);
    eng_render_world(mx, my, -8192, ma, 100, msector + ENG_MIRROR_SECTOR_FLAG);
    eng_render_masked();
    RenderScreen wide(160, 100);
    eng_mirror_finish();
    for (uint8_t p : wide.pixels)
        ASSERT_EQ(p, 0);
}

// a picture turned in place stays inside its own cache block
TEST_F(RenderTest, TurningATileLargerThanItsBlockLeavesTheNextBlock)
{
    eng_cache_init(1 << 20);
    uint8_t lock = 200;
    uint8_t *next = nullptr;
    eng_cache_alloc(&tile_pixels[103], 16, &lock);
    eng_cache_alloc(&next, 64, &lock);
    ASSERT_EQ(next, tile_pixels[103] + 16);
    for (int32_t i = 0; i < 16; i++)
        tile_pixels[103][i] = uint8_t(i);
    for (int32_t i = 0; i < 64; i++)
        next[i] = uint8_t(100 + i);
    tile_size_x[103] = tile_size_y[103] = 8;   // 64 bytes claimed over a block of 16
    eng_rotate_tile_square(103);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(tile_pixels[103][i], i);
    for (int32_t i = 0; i < 64; i++)
        ASSERT_EQ(next[i], 100 + i);
    eng_cache_release(&tile_pixels[103]);
    eng_cache_release(&next);
    tile_size_x[103] = tile_size_y[103] = 0;
}

TEST_F(RenderTest, MirrorAcrossAFarFlungWall)
{
    RenderWorld w;
    w.add({rbox(INT32_MIN + 2, -4096, INT32_MAX - 2, 4096)}, 0, -16384);
    w.build();
    int16_t wall = sectors[0].first_wall;   // along y = -4096, toward +x
    int32_t mx, my;
    int16_t ma;
    eng_mirror_begin(1000, 300, 0, 100, 100, wall, 0, &mx, &my, &ma);
    EXPECT_EQ(mx, 1000);
    EXPECT_EQ(my, -8492);
    EXPECT_EQ(ma, (2048 - 100) & 2047);
    int16_t side = int16_t(wall + 1);        // along x = INT32_MAX - 2, toward +y
    eng_mirror_begin(INT32_MAX - 1000, 300, 0, 0, 100, side, 0, &mx, &my, &ma);
    EXPECT_EQ(my, 300);
    EXPECT_EQ(ma, 1024);
}

TEST_F(RenderTest, MirrorShowsTheRoomReflected)
{
    int16_t msector;
    int16_t mirror = mirror_room(&msector);
    int32_t mx, my;
    int16_t ma;
    eng_mirror_begin(1000, 300, 0, 100, 100, mirror, msector, &mx, &my, &ma);
    EXPECT_EQ(mx, 3096);
    EXPECT_EQ(my, 300);
    EXPECT_EQ(ma, (2 * 512 - 100) & 2047);
    RenderScreen screen(80, 50);
    std::memset(drawn_tiles, 0, sizeof drawn_tiles);
    draw_with_mirror(mirror, msector, 1024, 1024, 0);
    EXPECT_TRUE(drawn_tiles[560 >> 3] & (1 << (560 & 7)));
    EXPECT_TRUE(matches_golden("mirror", screen.pixels.data(), 80, 50, 80));
    // north (screen left) shows the north half of the wall behind the eye
    EXPECT_EQ(screen.at(30, 25), MARK_A);
    EXPECT_EQ(screen.at(50, 25), MARK_B);
    // a broken mirror shows its glass picture solid
    walls[mirror].over_tile = 70;
    walls[mirror].flags = WALL_ONE_WAY;
    screen.clear(0);
    eng_render_world(1024, 1024, -8192, 0, 100, 0);
    EXPECT_EQ(screen.at(30, 25), 70);
    EXPECT_EQ(screen.at(50, 25), 70);
}

TEST_F(RenderTest, TileTargetsHoldTheViewRowByRow)
{
    box_room();
    // the thumbnail: view row r becomes tile column r
    RenderScreen screen(160, 100);
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    std::vector<uint8_t> direct = screen.pixels;
    set_tile(ENG_THUMB_TILE, 100, 160, 0);
    screen.clear(0);
    eng_draw_into_tile(ENG_THUMB_TILE, 100, 160);
    EXPECT_EQ(eng_window_x2, 159);
    EXPECT_EQ(eng_window_y2, 99);
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    eng_restore_target();
    // a masked pass after the target changed has no world pass of its own to match
    set_tile(50, 16, 32, 50);
    one_visible_sprite(50, 2500, 1800);
    eng_render_masked();
    EXPECT_EQ(eng_window_x2, 159);
    EXPECT_EQ(tile_size_x[ENG_THUMB_TILE], 100);
    EXPECT_EQ(tile_size_y[ENG_THUMB_TILE], 160);
    for (uint8_t p : screen.pixels)
        ASSERT_EQ(p, 0);
    const uint8_t *thumb = tile_pixels[ENG_THUMB_TILE];
    for (int32_t r = 0; r < 100; r++)
        for (int32_t c = 0; c < 160; c++)
            ASSERT_EQ(thumb[r * 160 + c], direct[size_t(r) * 160 + c]) << r << "," << c;
    // shown at angle 512 with the y flip it is upright again
    screen.clear(0);
    eng_draw_screen_tile(0, 0, 65536, 512, ENG_THUMB_TILE, 0, 0, TILE_YFLIP | TILE_TOP_LEFT | 8, 0, 0,
                         159, 99);
    EXPECT_EQ(screen.pixels, direct);
}

TEST_F(RenderTest, SquareTileRenderRotatesToTheScreenRender)
{
    box_room();
    RenderScreen screen(64, 64);
    eng_set_zoom_aspect(65536, 65536);   // the aspect a tile target takes
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    std::vector<uint8_t> direct = screen.pixels;
    set_tile(100, 64, 64, 0);
    eng_draw_into_tile(100, 64, 64);
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    eng_restore_target();
    eng_rotate_tile_square(100);
    screen.clear(0);
    eng_draw_screen_tile(0, 0, 65536, 0, 100, 0, 0, TILE_TOP_LEFT | TILE_NO_WINDOW_CLIP, 0, 0, 63, 63);
    EXPECT_EQ(screen.pixels, direct);
    // a camera picture that is not square keeps its shape: 64 wide, 48 high
    RenderScreen wide(64, 48);
    eng_set_zoom_aspect(65536, 65536);
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    std::vector<uint8_t> wide_direct = wide.pixels;
    set_tile(102, 64, 48, 0);
    eng_draw_into_tile(102, tile_size_y[102], tile_size_x[102]);
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    eng_restore_target();
    eng_rotate_tile_square(102);
    EXPECT_EQ(tile_size_x[102], 64);
    EXPECT_EQ(tile_size_y[102], 48);
    wide.clear(0);
    eng_draw_screen_tile(0, 0, 65536, 0, 102, 0, 0, TILE_TOP_LEFT | TILE_NO_WINDOW_CLIP, 0, 0, 63, 47);
    EXPECT_EQ(wide.pixels, wide_direct);
    // a tile with no pixels, or a number that is no tile, is drawn into as nothing
    tile_pixels[101] = nullptr;
    for (int32_t tile : {101, -1, ENG_MAX_TILES, 40000}) {
        eng_draw_into_tile(tile, 32, 32);
        eng_render_world(2048, 1000, -8192, 300, 100, 0);
        eng_render_masked();
        eng_draw_screen_tile(0, 0, 65536, 0, 30, 0, 0, TILE_TOP_LEFT, 0, 0, 31, 31);
        eng_restore_target();
        EXPECT_EQ(eng_window_x2, 63) << tile;
        EXPECT_EQ(eng_window_y2, 47) << tile;
    }
}

}  // namespace

namespace {

// A tile target whose lock lets the cache evict it may lose its block to a
// picture that the same draw loads; the draw must then paint no more rather
// than write through the lost target.
TEST_F(RenderTest, LoadingAPictureThatEvictsTheTileTargetStopsTheDraw)
{
    char dir[] = "/tmp/quorin-render-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string art_name = std::string(dir) + "/tiles000.art";
    // tiles 2 (the floor, 8 x 8) and 50 (a sprite, 16 x 32); the others empty
    {
        std::string art = "QART";
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; i++)
                art += char((v >> (8 * i)) & 0xFF);
        };
        put(1, 4);
        put(2, 4);
        put(50, 4);
        auto size_of = [](int32_t t, bool x) { return t == 2 ? 8 : t == 50 ? (x ? 16 : 32) : 0; };
        for (int32_t t = 2; t <= 50; t++)
            put(uint32_t(size_of(t, true)), 2);
        for (int32_t t = 2; t <= 50; t++)
            put(uint32_t(size_of(t, false)), 2);
        for (int32_t t = 2; t <= 50; t++)
            put(0, 4);
        for (int32_t i = 0; i < 64; i++)
            art += char(100 + i);
        art += std::string(16 * 32, char(50));
        FILE *f = std::fopen(art_name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(art.data(), 1, art.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(eng_load_art(art_name.c_str()), 0);
    box_room();
    RenderScreen screen(64, 64);
    eng_cache_init(4096);
    auto evictable_target = [] {
        tile_lock[100] = 1;
        eng_cache_alloc(&tile_pixels[100], 64 * 64, &tile_lock[100]);
        std::memset(tile_pixels[100], 0, 64 * 64);
        eng_draw_into_tile(100, 64, 64);
    };
    // the floor is loaded while the flat planes are drawn
    tile_pixels[2] = nullptr;
    evictable_target();
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    EXPECT_EQ(tile_pixels[100], nullptr);
    EXPECT_NE(tile_pixels[2], nullptr);
    eng_restore_target();
    // the same with a target taller than anything drawn before: the rows of
    // the planes still fit the span table
    eng_cache_init(1500 * 16);
    tile_pixels[2] = nullptr;
    sectors[0].ceiling_tile = 2;              // the first plane drawn loads it
    tile_lock[100] = 1;
    eng_cache_alloc(&tile_pixels[100], 1500 * 16, &tile_lock[100]);
    eng_draw_into_tile(100, 1500, 16);
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    EXPECT_EQ(tile_pixels[100], nullptr);
    eng_restore_target();
    sectors[0].ceiling_tile = 3;
    eng_cache_init(4096);
    // the sprite's picture is loaded by the masked pass
    set_tile(2, 8, 8, FLOOR);
    evictable_target();
    eng_render_world(2048, 1000, -8192, 300, 100, 0);
    one_visible_sprite(50, 2500, 1800);
    eng_render_masked();
    EXPECT_EQ(tile_pixels[100], nullptr);
    EXPECT_NE(tile_pixels[50], nullptr);
    eng_restore_target();
    // the overhead map loads the floor of the first of two seen sectors
    RenderWorld two;
    two.add({rbox(0, 0, 4096, 4096)}, 0, -16384);
    two.add({rbox(4096, 0, 8192, 4096)}, 0, -16384);
    two.build();
    sectors[1].floor_tile = 3;
    tile_pixels[2] = nullptr;
    seen_sectors[0] = 3;
    evictable_target();
    eng_draw_overhead_map(4096, 2048, 128, 0);
    seen_sectors[0] = 0;
    EXPECT_EQ(tile_pixels[100], nullptr);
    ASSERT_NE(tile_pixels[2], nullptr);
    for (int32_t i = 0; i < 64; i++)
        ASSERT_EQ(tile_pixels[2][i], 100 + i) << "the map drew into the floor's new block";
    eng_restore_target();
    for (uint8_t p : screen.pixels)
        ASSERT_EQ(p, 0);
    std::remove(art_name.c_str());
    rmdir(dir);
    eng_load_art("missing000.art");   // no art: every tile back to none
    eng_cache_init(1 << 20);
}

}  // namespace

namespace {

uint8_t halves(int32_t u, int32_t) { return u < 8 ? 70 : 71; }
uint8_t grate(int32_t u, int32_t) { return (u & 1) ? 255 : 72; }

SpriteRecord &place(int32_t x, int32_t y, int32_t z, int16_t tile, int16_t cstat, int16_t angle)
{
    int16_t s = eng_alloc_sprite(0, 0);
    SpriteRecord &sp = sprites[s];
    sp.x = x;
    sp.y = y;
    sp.z = z;
    sp.tile = tile;
    sp.cstat = cstat;
    sp.angle = angle;
    sp.size_x = sp.size_y = 32;
    return sp;
}

TEST_F(RenderTest, WallAndFloorSpritesFacingsAndFlips)
{
    box_room();
    set_tile_pattern(80, 16, 16, halves);
    RenderScreen screen(80, 50);
    // a wall-aligned picture ahead, facing the eye (its angle points back at us)
    SpriteRecord &wall_sprite = place(3000, 2048, -6000, 80, CSTAT_WALL_ALIGNED | CSTAT_ONE_SIDED, 1024);
    wall_sprite.size_x = wall_sprite.size_y = 64;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    // its picture runs along angle - 512, to the eye's right: left half 70, right half 71
    EXPECT_EQ(screen.at(37, 25), 70);
    EXPECT_EQ(screen.at(43, 25), 71);
    wall_sprite.cstat |= CSTAT_XFLIP;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    EXPECT_EQ(screen.at(37, 25), 71);
    EXPECT_EQ(screen.at(43, 25), 70);
    // one-sided: nothing from behind
    wall_sprite.angle = 0;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    EXPECT_EQ(screen.at(37, 25), EAST);
    // flush on the wall it lies on, it still shows
    wall_sprite.angle = 1024;
    wall_sprite.x = 4096;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    EXPECT_NE(screen.at(40, 25), EAST);
    eng_free_sprite(int16_t(&wall_sprite - sprites));
    // a floor-aligned picture on the floor ahead: seen from above, hidden from below
    SpriteRecord &floor_sprite = place(3500, 2048, 0, 80, CSTAT_FLOOR_ALIGNED | CSTAT_ONE_SIDED, 0);
    floor_sprite.size_x = floor_sprite.size_y = 128;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    int32_t shown = 0;
    for (uint8_t p : screen.pixels)
        shown += p == 70 || p == 71;
    EXPECT_GT(shown, 20);
    EXPECT_EQ(screen.at(40, 10), CEILING);
    floor_sprite.z = -16000;   // just under the ceiling: now seen from below
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    shown = 0;
    for (uint8_t p : screen.pixels)
        shown += p == 70 || p == 71;
    EXPECT_EQ(shown, 0);
    floor_sprite.cstat &= ~CSTAT_ONE_SIDED;
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    eng_render_masked();
    EXPECT_TRUE(matches_golden("floor_sprite", screen.pixels.data(), 80, 50, 80));
    shown = 0;
    for (uint8_t p : screen.pixels)
        shown += p == 70 || p == 71;
    EXPECT_GT(shown, 20);
}

TEST_F(RenderTest, MaskedWallShowsThroughItsHolesInDepthOrder)
{
    step_rooms();
    set_tile_pattern(90, 16, 16, grate);
    int16_t portal = find_wall(0, 2048, 0, 2048, 2048);
    walls[portal].flags = WALL_MASKED;
    walls[portal].over_tile = 90;
    RenderScreen screen(80, 50);
    // a sprite behind the grate and one in front of it
    place(3000, 1024, -2048, 50, 0, 0).sector = 1;
    eng_render_world(512, 1024, -8192, 0, 100, 0);
    eng_render_masked();
    int32_t grate_pixels = 0, sprite_pixels = 0;
    for (int32_t x = 30; x < 50; x++) {
        grate_pixels += screen.at(x, 28) == 72;
        sprite_pixels += screen.at(x, 28) == 50;
    }
    EXPECT_GT(grate_pixels, 3);
    EXPECT_GT(sprite_pixels, 0);   // through the holes
    SpriteRecord &front = place(1600, 1024, -4096, 50, CSTAT_TRANSLUCENT, 0);
    front.size_x = front.size_y = 64;
    screen.clear(0);
    eng_render_world(512, 1024, -8192, 0, 100, 0);
    eng_render_masked();
    // blended over the grate, never hidden under it
    int32_t over_grate = 0;
    for (int32_t x = 37; x <= 43; x++) {
        EXPECT_NE(screen.at(x, 25), 72) << x;
        over_grate += screen.at(x, 25) == (50 + 2 * 72) / 3;
    }
    EXPECT_GT(over_grate, 0);
}

}  // namespace

namespace {

TEST_F(RenderTest, EmptyPicturesPaintNothingButAreMarked)
{
    box_room();
    set_tile(13, 0, 0, 0);
    sectors[0].floor_tile = 13;
    RenderScreen screen(80, 50);
    screen.clear(99);
    std::memset(drawn_tiles, 0, sizeof drawn_tiles);
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    EXPECT_EQ(screen.at(40, 48), 99);
    EXPECT_EQ(screen.at(40, 25), EAST);
    EXPECT_TRUE(drawn_tiles[13 >> 3] & (1 << (13 & 7)));
    // a window away from the screen's corner: nothing drawn outside it
    screen.clear(99);
    eng_set_window(10, 5, 69, 44);
    eng_render_world(2048, 2048, -8192, 0, 100, 0);
    EXPECT_EQ(screen.at(5, 25), 99);
    EXPECT_EQ(screen.at(40, 2), 99);
    EXPECT_EQ(screen.at(40, 25), EAST);
    EXPECT_EQ(screen.at(12, 6), CEILING);
}

TEST_F(RenderTest, SkyPanelsFollowTheViewAngle)
{
    box_room();
    sectors[0].ceiling_flags = SURF_SKY;
    sectors[0].ceiling_tile = 200;
    for (int32_t i = 0; i < 4; i++) {
        set_tile(200 + i, 16, 16, uint8_t(100 + i));
        sky_offsets[i] = int16_t(i);
    }
    sky_bits = 2;
    RenderScreen screen(80, 50);
    for (int32_t i = 0; i < 4; i++) {
        eng_render_world(2048, 2048, -8192, 256 + 512 * i, 100, 0);
        EXPECT_EQ(screen.at(40, 2), 100 + i) << i;
    }
    sky_bits = 0;
    for (int16_t &o : sky_offsets)
        o = 0;
}

}  // namespace

namespace {

// damaged worlds, wild eyes and wild pictures: the renderer must stay inside
// its buffers (the sanitizer build checks that)
TEST_F(RenderTest, DamagedWorldsAndWildValuesStayInBounds)
{
    uint32_t seed = 12345;
    auto next = [&](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return int32_t(lo + int64_t((seed >> 8) % uint64_t(int64_t(hi) - lo + 1)));
    };
    set_tile(1, 16, 16, 40);
    set_tile(2, 64, 64, FLOOR);
    set_tile(3, 7, 5, CEILING);
    set_tile(50, 16, 32, 50);
    RenderScreen screen(64, 40);
    for (int32_t round = 0; round < 60; round++) {
        RenderWorld w;
        for (int32_t i = 0; i < 4; i++)
            w.add({rbox(i * 1024, 0, i * 1024 + 1024, 1024)}, next(-4096, 4096), next(-40000, -1000));
        w.build();
        for (int32_t k = 0; k < 6; k++) {
            WallRecord &r = walls[next(0, num_walls - 1)];
            switch (next(0, 5)) {
            case 0: r.other_sector = int16_t(next(-3, 1100)); break;
            case 1: r.next_point = int16_t(next(-3, 9000)); break;
            case 2: r.tile = int16_t(next(-50, 9300)); r.over_tile = int16_t(next(-50, 9300)); break;
            case 3: r.flags = int16_t(next(0, 0x1FF)); r.other_wall = int16_t(next(-3, 9000)); break;
            case 4: r.x = next(-2000000, 2000000); break;
            default: r.repeat_x = uint8_t(next(0, 255)); r.pan_y = uint8_t(next(0, 255)); break;
            }
            SectorRecord &s = sectors[next(0, num_sectors - 1)];
            switch (next(0, 4)) {
            case 0: s.floor_flags = SURF_SLOPED; s.floor_slope = int16_t(next(-32768, 32767)); break;
            case 1: s.ceiling_flags = int16_t(next(0, 3)); s.ceiling_slope = int16_t(next(-32768, 32767)); break;
            case 2: s.wall_count = int16_t(next(-5, 50)); break;
            case 3: s.first_wall = int16_t(next(-5, 50)); break;
            default: s.visibility = uint8_t(next(0, 255)); s.floor_tile = int16_t(next(-5, 9300)); break;
            }
        }
        sky_bits = int16_t(next(-3, 12));
        sky_y_scale = next(-100000, 100000);
        for (int32_t x = 0; x < 64; x++)
            if (next(0, 3) == 0) {
                eng_clip_top[x] = int16_t(next(-100, 100));
                eng_clip_bottom[x] = int16_t(next(-100, 100));
            }
        eng_set_zoom_aspect(next(1, 400000), next(1, 400000));
        eng_visibility = next(-100000, 100000);
        int32_t ex = next(-5000, 9000), ey = next(-5000, 6000), ez = next(-60000, 20000);
        eng_render_world(ex, ey, ez, next(-5000, 5000), next(-2000, 2000), next(0, 4));
        int32_t count = next(0, 30);
        for (int32_t i = 0; i < count; i++) {
            SpriteRecord &c = visible_sprites[i];
            c = SpriteRecord{};
            c.x = ex + next(-3000, 3000);
            c.y = ey + next(-3000, 3000);
            c.z = ez + next(-30000, 30000);
            c.tile = int16_t(next(0, 1) ? 50 : next(-10, 9300));
            c.cstat = int16_t(next(0, 0x3FF));
            c.size_x = uint8_t(next(0, 255));
            c.size_y = uint8_t(next(0, 255));
            c.offset_x = int8_t(next(-128, 127));
            c.offset_y = int8_t(next(-128, 127));
            c.angle = int16_t(next(-3000, 3000));
            c.sector = int16_t(next(-5, 1100));
            c.shade = int8_t(next(-128, 127));
            c.pal = uint8_t(next(0, 255));
            c.parent_sprite = -1;
        }
        visible_sprite_count = next(0, 1) ? count : next(-10, 5000);
        eng_render_masked();
        eng_draw_screen_tile(next(-1 << 30, 1 << 30), next(-1 << 30, 1 << 30), next(-100, 1 << 22), next(-5000, 5000),
                             next(0, 60), next(-128, 127), next(0, 255), next(0, 255), next(-100, 100),
                             next(-100, 100), next(-100, 200), next(-100, 200));
        eng_draw_line_screen(next(-1 << 30, 1 << 30), next(-1 << 30, 1 << 30), next(-1 << 30, 1 << 30),
                             next(-1 << 30, 1 << 30), 9);
        eng_set_window(next(-100, 100), next(-100, 100), next(-100, 100), next(-100, 100));
    }
    sky_bits = 0;
    sky_y_scale = 0;
    eng_visibility = 0;
}

}  // namespace

namespace {

TEST_F(RenderTest, ShadeTablesByPaletteShadeAndDistance)
{
    box_room();
    RenderScreen screen(80, 50);
    // four levels: level k maps colour c to c + 100 * k; palette 3 adds 50 first
    static uint8_t pal3[4 * 256];
    eng_shade_levels = 4;
    for (int32_t k = 0; k < 4; k++)
        for (int32_t c = 0; c < 256; c++) {
            eng_palette_shades[k * 256 + c] = uint8_t(c + 100 * k);
            pal3[k * 256 + c] = uint8_t(c + 50 + 100 * k);
        }
    eng_pal_shade_tables[3] = pal3;
    struct Case {
        int8_t shade;
        uint8_t pal;
        int32_t visibility;
        int32_t level;
    } cases[] = {
        {0, 0, 0, 0},   {2, 0, 0, 2},     {-40, 0, 0, 0},  {127, 0, 0, 3},
        {1, 3, 0, 1},   {0, 0, 40000, 3}, {3, 0, -127, 2}, {0, 0, -100000, 0},
        {0, 9, 0, 0},   // a palette number without a table uses the plain one
    };
    for (const Case &c : cases) {
        walls[1].shade = c.shade;
        walls[1].pal = c.pal;
        eng_visibility = c.visibility;
        eng_render_world(2048, 2048, -8192, 0, 100, 0);
        uint8_t want = uint8_t(EAST + 100 * c.level + (c.pal == 3 ? 50 : 0));
        EXPECT_EQ(screen.at(40, 25), want) << int(c.shade) << " " << c.visibility;
    }
    // farther walls are darker at the same visibility
    eng_visibility = 100;
    walls[1].shade = 0;
    walls[1].pal = 0;
    eng_render_world(100, 2048, -8192, 0, 100, 0);
    EXPECT_EQ(screen.at(40, 25), uint8_t(EAST + 300));
    eng_render_world(3900, 2048, -8192, 0, 100, 0);
    EXPECT_EQ(screen.at(40, 25), EAST);
    eng_pal_shade_tables[3] = nullptr;
    eng_visibility = 0;
    eng_shade_levels = 1;
}

}  // namespace
