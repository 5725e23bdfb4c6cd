// The console screen through the real renderer: the picture its camera sees
// is painted into the screen's tile.
#include "screen/tests/view_fixture.h"

#include "engine/tests/render_fixture.h"

namespace {

// Draws a room through the real renderer into the picture of a console screen and counts pixels by
// colour. Each surface has a flat picture of its own colour, so a pixel's value tells which
// surface the camera saw. The test turns the camera to face one end wall and then the other,
// calling the refresh often enough for one redraw each time.
constexpr uint8_t FLOOR = 5, CEILING = 6, EAST = 60, WEST = 61;

struct CameraRenderTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        // Set after the base SetUp has run, so that this choice of renderer has the last word.
        scene_engine = scene_engine_real;
        clear_tiles();
        set_tile(2, 8, 8, FLOOR);
        set_tile(3, 8, 8, CEILING);
        set_tile(1, 8, 8, 40);
        set_tile(EAST, 8, 8, EAST);
        set_tile(WEST, 8, 8, WEST);
        set_tile(499, 32, 32, 0);
    }
    void TearDown() override
    {
        clear_tiles();
        camera_screen_sprite = -1;
        ViewTest::TearDown();
    }
    int count(uint8_t colour) const
    {
        int n = 0;
        for (int k = 0; k < 32 * 32; k++)
            n += tile_pixels[499][k] == colour;
        return n;
    }
};

TEST_F(CameraRenderTest, ScreenShowsWhatItsCameraFaces)
{
    RenderScreen display(80, 50);               // identity shading and a screen to come back to
    visibility_restore_clock = 0;
    players[0].visibility = level_visibility = 0;
    RenderWorld w;
    // The ceiling is at -16384 and the camera at -8192, halfway up, so floor and ceiling both come
    // into view.
    w.add({rbox(0, 0, 4096, 2048)}, 0, -16384);
    w.build();
    walls[find_wall(0, 4096, 0, 4096, 2048)].tile = EAST;
    walls[find_wall(0, 0, 2048, 0, 0)].tile = WEST;
    body = eng_alloc_sprite(0, STAT_PLAYER);
    sprites[body].x = 1000;
    sprites[body].y = 1000;
    players[0].sprite = body;
    players[0].camera_sprite = -1;
    int16_t camera = eng_alloc_sprite(0, STAT_ACTIVE);
    sprites[camera] = SpriteRecord{};
    sprites[camera].x = 2048;
    sprites[camera].y = 1024;
    sprites[camera].z = -8192;
    sprites[camera].sector = 0;
    sprites[camera].status = STAT_ACTIVE;
    sprites[camera].tile = 621;
    int16_t screen = eng_alloc_sprite(0, STAT_STANDABLE);
    sprites[screen] = SpriteRecord{};
    sprites[screen].x = 1200;
    sprites[screen].y = 1000;
    sprites[screen].sector = 0;
    sprites[screen].status = STAT_STANDABLE;
    sprites[screen].tile = 499;
    sprites[screen].parent_sprite = camera;
    camera_screen_sprite = screen;
    for (int16_t angle : {0, 1024}) {
        // Blanked with 0, a colour no surface has, so pixels of the first direction cannot count
        // for the second.
        set_tile(499, 32, 32, 0);
        sprites[camera].angle = angle;
        for (int k = 0; k < 12; k++)
            sector_refresh_camera_screen();
        const uint8_t seen = angle == 0 ? EAST : WEST, behind = angle == 0 ? WEST : EAST;
        // the far wall it faces in the middle, floor below and ceiling above
        EXPECT_GT(count(seen), 32) << angle;
        EXPECT_EQ(count(behind), 0) << angle;
        // A quarter of the picture at least: 32 * 8 is 256 of 1024 pixels.
        EXPECT_GT(count(FLOOR), 32 * 8) << angle;
        EXPECT_GT(count(CEILING), 32 * 8) << angle;
    }
}

} // namespace
