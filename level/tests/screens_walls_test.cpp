// Camera screens and animated walls: the console screen redrawn from its
// camera on every twelfth frame when the viewer is near; screens dropping into
// static and back, static that flickers for good, force fields shimmering.
#include "screen/tests/view_fixture.h"

namespace {

// Checks the console screen's refresh and the per-tick wall effects by stepping them and reading
// the state they leave. The screen fixture links a screen sprite to a camera through parent_sprite
// and counts recorded drawing calls, so no real picture is needed. The wall fixture appends
// entries to animated_walls, and each tick then changes the picture, the entry's word or both.
// Where a tick draws random numbers, the tests restore random_seed and repeat the draw to learn
// which outcome to expect.
class CameraScreenTest : public ViewTest {
protected:
    uint8_t pixels[64 * 64];
    int16_t screen = -1, camera = -1;
    void SetUp() override
    {
        ViewTest::SetUp();
        // slot 0 is the viewer's body: the screen needs a number above 0
        tile_pixels[499] = pixels;
        tile_size_x[499] = tile_size_y[499] = 64;
        camera = add_effector(0, STAT_STATIC, 0, 0, 3000, 200, 1024);
        sprites[camera].tile = 621;
        screen = add_effector(0, STAT_STANDABLE, 0, 0, 1000, 0);
        sprites[screen].tile = 499;
        sprites[screen].parent_sprite = camera;
        camera_screen_sprite = screen;
    }
    void TearDown() override
    {
        tile_pixels[499] = nullptr;
        camera_screen_sprite = -1;
        ViewTest::TearDown();
    }
    size_t drawn() { return scene_calls_of("draw_into_tile").size(); }
};

TEST_F(CameraScreenTest, ScreenShowsItsCameraOnEveryTwelfthFrame)
{
    for (int k = 0; k < 11; k++)
        sector_refresh_camera_screen();
    EXPECT_EQ(drawn(), 0u);
    sector_refresh_camera_screen();
    ASSERT_EQ(drawn(), 1u);
    EXPECT_EQ(last_world(), (std::vector<int32_t>{3000, 200, 0, 1024, 100, 0}));
    EXPECT_EQ(tile_lock[499], 255);
    for (int k = 0; k < 12; k++)
        sector_refresh_camera_screen();
    EXPECT_EQ(drawn(), 2u);
}

TEST_F(CameraScreenTest, NothingIsDrawnForAFarViewerOrWithoutAScreen)
{
    // The screen is at x 1000, so the body is exactly 2048 away, which is already too far; 2047
    // below is near enough. Twice twelve calls make sure that a due frame was among them.
    sprites[body].x = 1000 - 2048;              // 2048 away
    for (int k = 0; k < 24; k++)
        sector_refresh_camera_screen();
    EXPECT_EQ(drawn(), 0u);
    sprites[body].x = 1000 - 2047;
    for (int k = 0; k < 12; k++)
        sector_refresh_camera_screen();
    EXPECT_EQ(drawn(), 1u);
    // Sprite number 0 counts as no screen.
    camera_screen_sprite = 0;
    for (int k = 0; k < 24; k++)
        sector_refresh_camera_screen();
    EXPECT_EQ(drawn(), 1u);
}

TEST_F(CameraScreenTest, AViewerLookingThroughACameraMakesItTheScreensSource)
{
    int16_t other = add_effector(0, STAT_STATIC, 0, 0, -3000, 0);
    players[0].camera_sprite = other;
    for (int k = 0; k < 12; k++)
        sector_refresh_camera_screen();
    // The due frame is spent on changing the link, so nothing is drawn in it.
    EXPECT_EQ(sprites[screen].parent_sprite, other);
    EXPECT_EQ(drawn(), 0u);
}

class WallEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WorldBuilder world;
        world.add({box(0, 0, 1024, 1024)}, 0, -8192);
        world.build();
        animated_walls.count = 0;
        random_seed = 17;
    }
    // Entries go in at the end, and the count starts at zero in each test. The word of a screen is
    // the picture to return to, or -1 for none.
    AnimatedWall &animate(int16_t wall, int16_t tile, int32_t word)
    {
        walls[wall].tile = tile;
        AnimatedWall &e = animated_walls.entry[animated_walls.count++];
        e.wall = wall;
        e.word = word;
        return e;
    }
};

TEST_F(WallEffectTest, ScreensDropIntoStaticForOneRun)
{
    AnimatedWall &e = animate(0, 264, -1);
    // the draw that drops the screen: the low byte of the next value below 16
    int runs = 0;
    while (walls[0].tile == 264 && runs++ < 1000) {
        // The tick and the eng_rand call start from the same seed, so r is the value the tick
        // used. The repeated draw also moves the seed on, giving the next round a new value; a
        // drop has a chance of 16 in 256.
        uint32_t seed = random_seed;
        sector_tick_wall_effects();
        random_seed = seed;
        int32_t r = eng_rand();
        EXPECT_EQ(walls[0].tile == 268, (r & 255) < 16);
    }
    ASSERT_EQ(walls[0].tile, 268);
    EXPECT_EQ(e.word, 264);
    uint32_t seed = random_seed;
    sector_tick_wall_effects();
    EXPECT_EQ(walls[0].tile, 264);              // back, without a draw
    EXPECT_EQ(random_seed, seed);
}

TEST_F(WallEffectTest, StaticFlickersForGoodWithoutAPictureOrOnALockedScreen)
{
    animate(0, 269, -1);
    // This wall has a picture to return to, but aux 1298 keeps it in static.
    animate(1, 268, 264);
    walls[1].aux = 1298;
    animate(2, 270, 272);
    // Static runs 268, 269, 270 and back to 268, one step a tick; the rows hold walls 0 and 1
    // after each tick.
    const int16_t after[][2] = {{270, 269}, {268, 270}, {269, 268}};
    for (const auto &row : after) {
        sector_tick_wall_effects();
        EXPECT_EQ(walls[0].tile, row[0]);
        EXPECT_EQ(walls[1].tile, row[1]);
        // Comparing addresses finds the first row, which works because row is a reference. Later
        // ticks are not checked for wall 2, as a restored screen may drop again at random.
        if (&row == &after[0]) {
            EXPECT_EQ(walls[2].tile, 272);      // a screen with a picture gets it back
        }
    }
}

TEST_F(WallEffectTest, ForceFieldsShimmerAndAHitRestartsThePhase)
{
    AnimatedWall &on = animate(0, 3500, 1024);
    walls[0].flags = WALL_MASKED | WALL_BLOCK | WALL_HITSCAN;
    walls[0].over_tile = 663;
    walls[0].pan_x = 3;
    AnimatedWall &off = animate(1, 3500, 1024);
    walls[1].flags = 0;                         // switched off
    walls[1].over_tile = 663;
    sector_tick_wall_effects();
    EXPECT_EQ(walls[0].pan_x, 2);               // 3 - (1024 >> 10)
    EXPECT_EQ(on.word, 1152);
    // 1152 has bit 128 set, which gives 663; after the hit the word is 0, the bit is clear and the
    // picture is 664.
    EXPECT_EQ(walls[0].over_tile, 663);         // 1152 & 128
    EXPECT_EQ(off.word, 1024);                  // untouched
    EXPECT_EQ(walls[1].over_tile, 663);
    walls[0].aux = 1;
    sector_tick_wall_effects();
    EXPECT_EQ(on.word, 0);
    EXPECT_EQ(walls[0].aux, 0);
    EXPECT_EQ(walls[0].over_tile, 664);
    // past 2048 a fresh phase is drawn now and then; in between the field holds 664
    on.word = 4096;
    uint32_t seed = random_seed;
    // The first value decides, with 32 chances in 256, and the second picks the new phase: 128,
    // 256, 512 or 1024. Otherwise the word just grows to 4224.
    int32_t r1 = eng_rand(), r2 = eng_rand();
    random_seed = seed;
    sector_tick_wall_effects();
    if ((r1 & 255) < 32)
        EXPECT_EQ(on.word, 128 << (r2 & 3));
    else
        EXPECT_EQ(on.word, 4096 + 128);
}

} // namespace
