// The 3-D window of each screen size, the border and frame, the chase
// camera against a wall, and the cloud-sky panning.
#include "view_fixture.h"

namespace {

// The window code reads the screen size, the game type and the player chain from globals, so SetUp
// gives them all known values: one player, full window, 320 by 200.
struct WindowTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        eng_screen_width = 320;
        eng_screen_height = 200;
        game_type = 0;
        players_in_game = 1;
        player_chain_head = 0;
        player_chain_next[0] = -1;
        input_sampling_on = 1;
        demo_state = 0;
        eng_window_x1 = eng_window_y1 = 0;
        eng_window_x2 = 319;
        eng_window_y2 = 199;
    }
    // Links players 0 to n - 1 in order and ends the chain with -1. For n = 2 that is 0, 1, -1.
    void set_players(int n)
    {
        players_in_game = n;
        player_chain_head = 0;
        for (int i = 0; i < n; i++)
            player_chain_next[i] = int16_t(i + 1 < n ? i + 1 : -1);
    }
};

TEST_F(WindowTest, ScreenSizeStepsGiveTheirWindows)
{
    struct Case {
        int32_t size, width, height, players, game_type;
        // Above size 8 the excess is an inset. Size 12 at 640 by 480 has an inset of 4: left 4 *
        // 640 / 160 = 16, top 4 * 480 / 200 = 9, bottom (200 - 4 - 34) * 480 / 200 - 1 = 387.
        // Dividing first would give a top of 8.
        std::vector<int32_t> window;
        // Sizes out of range are corrected in the config itself: -4 becomes 0 and 70 becomes 64.
        int32_t size_after;
        bool clears;
    } cases[] = {
        {8, 320, 200, 1, 0, {0, 0, 319, 165}, 8, false},
        {0, 320, 200, 1, 0, {0, 0, 319, 199}, 0, true},
        {4, 320, 200, 1, 0, {0, 0, 319, 199}, 4, false},
        {12, 640, 480, 1, 0, {16, 9, 623, 387}, 12, false},    // multiply before dividing
        {-4, 320, 200, 1, 0, {0, 0, 319, 199}, 0, true},
        {70, 320, 200, 1, 0, {112, 56, 207, 109}, 64, false},
        {8, 320, 200, 2, 0, {0, 8, 319, 165}, 8, false},        // a frag row
        {8, 320, 200, 5, 0, {0, 16, 319, 165}, 8, false},
        {8, 320, 200, 2, 1, {0, 0, 319, 165}, 8, false},        // co-operative: none
    };
    for (const Case &c : cases) {
        scene_calls.clear();
        config.screen_size = c.size;
        eng_screen_width = c.width;
        eng_screen_height = c.height;
        set_players(c.players);
        game_type = c.game_type;
        // Both flags start at zero, so finding them at 1 proves that this call asked for the
        // redraws.
        border_redraw_pending = status_bar_redraw = 0;
        game_set_screen_window();
        auto set = scene_calls_of("set_window");
        ASSERT_EQ(set.size(), 1u) << c.size;
        EXPECT_EQ(set[0].args, c.window) << "size " << c.size << " players " << c.players;
        EXPECT_EQ(config.screen_size, c.size_after);
        EXPECT_EQ(scene_calls_of("clear_permanent_tiles").size(), c.clears ? 1u : 0u) << c.size;
        EXPECT_EQ(border_redraw_pending, 1);
        EXPECT_EQ(status_bar_redraw, 1);
    }
}

// The window is that of size 12 at 640 by 480, entered by hand. The permanent pictures must be
// cleared before the new ones are laid down, or the old border would stay among them.
TEST_F(WindowTest, BorderTilesTheBandAndFramesTheWindow)
{
    config.screen_size = 12;
    eng_screen_width = 640;
    eng_screen_height = 480;
    eng_window_x1 = 16;
    eng_window_y1 = 9;
    eng_window_x2 = 623;
    eng_window_y2 = 387;
    border_redraw_pending = 1;
    scene_render_player(0, 65536);
    EXPECT_EQ(border_redraw_pending, 0);
    ASSERT_FALSE(scene_calls.empty());
    EXPECT_EQ(scene_calls[0].what, "clear_permanent_tiles");

    std::vector<std::vector<int32_t>> fills, corners, edges;
    for (const SceneCall &c : scene_calls_of("draw_screen_tile")) {
        EXPECT_EQ(c.args[7], 216);
        if (c.args[4] == TILE_BORDER_FILL)
            fills.push_back(c.args);
        else if (c.args[4] == TILE_FRAME_CORNER)
            corners.push_back({c.args[0] >> 16, c.args[1] >> 16, c.args[3]});
        else if (c.args[4] == TILE_FRAME_EDGE)
            edges.push_back(c.args);
    }
    // a band of 640 x 398 in 128-pixel steps: 5 columns, 4 rows
    ASSERT_EQ(fills.size(), 20u);
    EXPECT_EQ(fills[0][5], 8);                               // shade
    EXPECT_EQ(fills[0][11], 480 * 166 / 200 - 1);            // clipped above the status bar
    // The last fill starts at column 4 * 128 = 512 and row 3 * 128 = 384. It runs past the band,
    // so the clip limit of 397 is what keeps it off the status bar.
    EXPECT_EQ(fills.back()[0] >> 16, 512);
    EXPECT_EQ(fills.back()[1] >> 16, 384);
    // frame: fx1 12, fy1 5, fx2 627, fy2 391
    EXPECT_EQ(corners, (std::vector<std::vector<int32_t>>{
                           {12, 5, 0}, {628, 5, 512}, {628, 392, 1024}, {12, 392, 1536}}));
    // The frame lies 4 pixels outside the window. It takes 6 pieces for each upright side and 10
    // for each level one, and the clip box cuts them off at the frame's own edges.
    EXPECT_EQ(edges.size(), 2u * 6 + 2u * 10);
    EXPECT_EQ(edges[0][8], 12);
    EXPECT_EQ(edges[0][11], 391);
}

// At size 8 the window leaves no band to fill. The request must still be cleared, or it would stay
// pending from frame to frame.
TEST_F(WindowTest, FullBarClearsTheRequestWithoutDrawing)
{
    config.screen_size = 8;
    border_redraw_pending = 1;
    scene_render_player(0, 65536);
    EXPECT_EQ(border_redraw_pending, 0);
    EXPECT_TRUE(scene_calls_of("draw_screen_tile").empty());
    EXPECT_TRUE(scene_calls_of("clear_permanent_tiles").empty());
}

// The clock advances by one unit per call, and a run is counted when the pan changes: 70 units
// give 10 runs of 32, so 320. The sector's own pan is that value divided by 64, which is 5.
TEST_F(WindowTest, CloudSkyPansOncePerSevenUnits)
{
    cloud_sky_count = 1;
    cloud_sky_sectors[0] = 0;
    cloud_sky_pan_x[0] = cloud_sky_pan_y[0] = 0;
    cloud_sky_pan_mark = 0;
    players[0].angle = 0;                 // cos 16384 >> 9 = 32 a step
    int32_t runs = 0;
    for (int32_t clock = 1; clock <= 70; clock++) {
        game_clock.store(clock);
        int16_t before = cloud_sky_pan_x[0];
        scene_pan_cloud_sky();
        runs += cloud_sky_pan_x[0] != before;
    }
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(cloud_sky_pan_x[0], 320);
    EXPECT_EQ(sectors[0].ceiling_pan_x, 5);
    EXPECT_EQ(cloud_sky_pan_y[0], 0);
    // a clock set back far enough pans again at once
    game_clock.store(10);
    // The clock falls from 70 to 10. Without this case the sky would stand still until the clock
    // caught up with the old mark.
    scene_pan_cloud_sky();
    EXPECT_EQ(cloud_sky_pan_x[0], 352);
    cloud_sky_count = 0;
}

// ---------------------------------------------------------------------------
// the chase camera, with the real ray, in a box room whose west wall runs
// from (-512, 2048) to (-512, -2048)

struct ChaseTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        WorldBuilder world;
        world.add({{{-512, -2048}, {4096, -2048}, {4096, 2048}, {-512, 2048}}}, 0, -8192);
        world.build();
        body = eng_alloc_sprite(0, STAT_PLAYER);
        sprites[body].size_y = 36;
        // The body can be hit by the camera's ray, which starts inside it. The first test checks
        // that these flags are unchanged after the call.
        sprites[body].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
        players[0].sprite = body;
        players[0].third_person = 1;
    }
    // The eye is at the origin facing east, so the camera moves along negative x and the result is
    // minus its distance from the player.
    int32_t camera_x(int32_t horizon = 100)
    {
        int32_t x = 0, y = 0, z = -4096;
        int16_t sector = 0;
        scene_chase_camera(0, &x, &y, &z, &sector, 0, int16_t(horizon));
        EXPECT_EQ(y, 0);
        EXPECT_EQ(sector, 0);
        return x;
    }
};

// A full distance of 65536 stands for 1024 units. The wall is 512 away and the camera stops 64
// short of it, at 448, which is stored as 448 * 65536 / 1024 = 28672.
TEST_F(ChaseTest, StopsInFrontOfTheWallAndGlidesBack)
{
    chase_distance = 65536;
    chase_clock = game_clock.load();
    EXPECT_EQ(camera_x(), -448);
    EXPECT_EQ(chase_distance, 28672);
    EXPECT_EQ(sprites[body].cstat, CSTAT_BLOCK | CSTAT_HITSCAN);

    // the wall moves away: the distance grows by 1024 a clock unit
    for (int w = 0; w < num_walls; w++)
        if (walls[w].x == -512)
            walls[w].x = -8192;
    game_clock.store(game_clock.load() + 10);
    camera_x();
    EXPECT_EQ(chase_distance, 28672 + 10 * 1024);
    // Another 100 units would add 102400, far past the full distance, so the value is held at
    // 65536.
    game_clock.store(game_clock.load() + 100);
    camera_x();
    EXPECT_EQ(chase_distance, 65536);
    EXPECT_EQ(camera_x(), -1024);
}

// The elapsed time is 100 - 500 = -400, and 1000 - 400 * 1024 is far below zero. A negative
// distance would move the camera ahead of the player, so it is held at 0.
TEST_F(ChaseTest, AClockSetBackNeverPutsTheCameraInFront)
{
    chase_distance = 1000;
    chase_clock = 500;
    game_clock.store(100);
    EXPECT_LE(camera_x(), 0);
    EXPECT_EQ(chase_distance, 0);
    EXPECT_EQ(camera_x(), 0);
}

TEST_F(ChaseTest, LookingDownTheRayFollowsTheCamerasOwnPath)
{
    // the path behind falls 3840 over 1024 units and stays above the floor,
    // so nothing may pull the camera in
    chase_distance = 65536;
    chase_clock = game_clock.load();
    int32_t x = 2048, y = 0, z = -4096;
    int16_t sector = 0;
    // A horizon of 130 is 30 from level, at 128 units of height each. The camera ends at z -256,
    // just above the floor at 0, so a ray steeper than this path would hit the floor and shorten
    // the distance.
    scene_chase_camera(0, &x, &y, &z, &sector, 0, 130);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(z, -4096 + 30 * 128);
    EXPECT_EQ(sector, 0);
}

// This runs the chase camera through the whole frame. The start clock of 0 does no harm, as the
// distance is already full, and the wall again stops the camera at -448.
TEST_F(ChaseTest, ChaseViewRendersFromBehindThePlayer)
{
    chase_distance = 65536;
    chase_clock = 0;
    scene_render_player(0, 65536);
    auto world = last_world();
    ASSERT_EQ(world.size(), 6u);
    EXPECT_EQ(world[0], -448);
    EXPECT_EQ(world[5], 0);
}

}  // namespace
