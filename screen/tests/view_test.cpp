// The view's eye, its corrections and its passes, seen through a recording
// renderer.
#include "view_fixture.h"

#include <functional>

namespace {

// Each row prepares the shared globals, renders one frame and compares the recorded world pass
// with six numbers. A row with an empty list expects last_world() to come back empty, so a skipped
// frame must record no world pass at all.
TEST_F(ViewTest, ViewpointTable)
{
    struct Case {
        const char *name;
        std::function<void(ViewTest &)> setup;
        // The fraction of the tick that has passed, in 1/65536: 0 shows the prev_ values, 32768
        // the middle and 65536 the current ones.
        int32_t fraction;
        // expected world pass: x, y, z, angle, horizon, sector; empty = no pass
        std::vector<int32_t> world;
    } cases[] = {
        {"half way, angles the short way",
         [](ViewTest &) {
             // Half of 0 to 1024 is 512. Angles wrap at 2048, so 2040 to 8 is a step of +16, and
             // half of it gives 2048, which is 0. Plain averaging would give 1024 and face the
             // opposite way.
             players[0].prev_x = 0;
             players[0].x = 1024;
             players[0].prev_angle = 2040;
             players[0].angle = 8;
         },
         32768, {512, 0, -4096, 0, 100, 0}},
        {"paused shows the end of the tick",
         [](ViewTest &) {
             // Same motion and fraction as the row above, but a pause must ignore the fraction: x
             // is 1024 and the angle 8, not 512 and 0.
             players[0].x = 1024;
             players[0].prev_angle = 2040;
             players[0].angle = 8;
             paused = 1;
         },
         32768, {1024, 0, -4096, 8, 100, 0}},
        {"head turn after the interpolation",
         [](ViewTest &) {
             // The fraction is 0, yet the whole head turn counts: 100 - 200 = -100, which wraps to
             // 1948.
             players[0].angle = players[0].prev_angle = 100;
             players[0].head_turn = -200;
         },
         0, {0, 0, -4096, 1948, 100, 0}},
        {"horizon with its offset, bob added",
         [](ViewTest &) {
             // The horizon and its offset add up to 140 + 20 = 160. Z grows downwards, so a bob of
             // 512 lowers the eye from -4096 to -3584.
             players[0].horizon = 140;
             players[0].horizon_offset = 20;
             players[0].prev_horizon = 100;
             players[0].bob_z = 512;
         },
         65536, {0, 0, -3584, 0, 160, 0}},
        {"through a camera: current place, camera's sector and shade",
         [](ViewTest &t) {
             // Halfway between -2000 and 1000 would be -500. The expected 1000 shows that this
             // path skips interpolation, and the camera's shade of 20 is added to the horizon of
             // 100.
             int16_t c = t.add_effector(0, STAT_STATIC, 0, 0, 100, 100);
             sprites[c].tile = 621;
             sprites[c].shade = 20;
             players[0].camera_sprite = c;
             players[0].prev_x = -2000;
             players[0].x = 1000;
         },
         32768, {1000, 0, -4096, 0, 120, 0}},
        {"viewing effector",
         [](ViewTest &t) {
             // The view comes from the effector, not the player: z is -2048 - 1024 = -3072, and
             // the angle runs from temp_word 2040 to the sprite's 8, which is 0 halfway. The
             // negative vel_y of -5 becomes a horizon of -100.
             int16_t s = t.add_effector(0, STAT_EFFECTOR, 27, 0, 300, 400, 8);
             sprites[s].z = -2048;
             sprites[s].vel_y = -5;
             actors[s].temp_word = 2040;
             effector_camera_sprite = s;
         },
         32768, {300, 400, -3072, 0, -100, 0}},
        {"several machines: the local player's predicted place",
         [](ViewTest &) {
             // With two machines the predict_ values replace the player's own: x is halfway to
             // 2048, and the horizon is 90 + 5 = 95. The sector must be set as well, since it is
             // passed on with the place.
             connection_count = 2;
             predict_prev_x = 0;
             predict_x = 2048;
             predict_prev_y = predict_y = 64;
             predict_prev_z = predict_z = -2048;
             predict_prev_angle = predict_angle = 300;
             predict_prev_horizon = predict_horizon = 90;
             predict_prev_horizon_offset = predict_horizon_offset = 5;
             predict_sector = 0;
         },
         32768, {1024, 64, -2048, 300, 95, 0}},
        {"no sector, no view",
         [](ViewTest &) { players[0].sector = -1; }, 65536, {}},
        {"full map, no view", [](ViewTest &) { map_mode = 2; }, 65536, {}},
        {"eye kept below the ceiling of the player's heights",
         [](ViewTest &) {
             // The ceiling held in the actor record is lower than the sector's, so it decides:
             // -7000 + 1024 = -5976.
             players[0].on_sprite_floor = 0;
             players[0].z = players[0].prev_z = -7800;
             actors[players[0].sprite].ceiling_z = -7000;
         },
         65536, {0, 0, -5976, 0, 100, 0}},
        {"eye 1024 above the floor",
         [](ViewTest &) { players[0].z = players[0].prev_z = -500; }, 65536,
         {0, 0, -1024, 0, 100, 0}},
        {"thin sector: the floor wins",
         [](ViewTest &) {
             // The ceiling limit alone would put the eye at -1500 + 1024 = -476, closer to the
             // floor than 1024. The floor limit, 0 - 1024, has the last word.
             sectors[0].ceiling_z = -1500;
             players[0].z = players[0].prev_z = -500;
         },
         65536, {0, 0, -1024, 0, 100, 0}},
        {"horizon clamped",
         [](ViewTest &) { players[0].horizon = players[0].prev_horizon = 350; }, 65536,
         {0, 0, -4096, 0, 299, 0}},
        {"quake, odd count",
         [](ViewTest &) {
             // A count of 3 raises the eye by 256 and leaves the angle alone. The count of 4 in
             // the next row lowers it by 256 and turns the view by 8. Both rows put the player on
             // the floor first.
             earthquake_ticks = 3;
             players[0].standing_on_floor = 1;
         },
         65536, {0, 0, -4352, 0, 100, 0}},
        {"quake, even count",
         [](ViewTest &) {
             earthquake_ticks = 4;
             players[0].standing_on_floor = 1;
         },
         65536, {0, 0, -3840, 8, 100, 0}},
        {"shrunk body",
         [](ViewTest &) { sprites[players[0].sprite].pal = 1; }, 65536,
         {0, 0, -8192 + 1024, 0, 100, 0}},
    };
    // The rows change globals, so the loop calls SetUp again before each one, without a TearDown
    // between. SetUp must therefore be able to start over from whatever the last row left behind.
    for (Case &c : cases) {
        SetUp();
        c.setup(*this);
        scene_render_player(0, c.fraction);
        EXPECT_EQ(last_world(), c.world) << c.name;
    }
}

// Rendering to a picture has to redirect the output first and restore it last, or later drawing
// would land in the tile. The test compares the complete list of recorded calls, so an extra pass
// fails it too.
TEST_F(ViewTest, CameraViewIsDrawnIntoItsPicture)
{
    uint8_t pixels[64 * 64];
    tile_pixels[500] = pixels;
    tile_size_x[500] = tile_size_y[500] = 64;
    int16_t c = add_effector(0, STAT_STATIC, 0, 0, 10, 20, 2100);
    sprites[c].tile = 621;
    sprites[c].z = -3000;
    sprites[c].shade = -10;
    game_render_camera_to_tile(c, 500);
    std::vector<std::string> order;
    for (const SceneCall &call : scene_calls)
        order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"draw_into_tile", "render_world", "render_masked",
                                               "restore_target"}));
    EXPECT_EQ(scene_calls[0].args, (std::vector<int32_t>{500, 64, 64}));
    // The camera's own place is used unchanged. Its angle of 2100 wraps to 52, and its shade of
    // -10 lowers the horizon from 100 to 90.
    EXPECT_EQ(scene_calls[1].args, (std::vector<int32_t>{10, 20, -3000, 52, 90, 0}));
    EXPECT_EQ(drawing_mirror_or_camera, 0);
    // The pixels live on this test's stack, so the global pointer must be dropped before the test
    // returns.
    tile_pixels[500] = nullptr;
}

// The correction is written back to the sprite as well as used for the frame: 250 becomes 300 in
// both places. Code that reads vel_y afterwards sees the corrected value.
TEST_F(ViewTest, ViewingEffectorHorizonIsClampedInPlace)
{
    int16_t s = add_effector(0, STAT_EFFECTOR, 27, 0, 0, 0, 0);
    sprites[s].vel_y = 250;
    effector_camera_sprite = s;
    scene_render_player(0, 65536);
    EXPECT_EQ(sprites[s].vel_y, 300);
    EXPECT_EQ(last_world()[4], 300);
}

// The second frame must not repeat the zoom call, which is why two frames still give one record.
TEST_F(ViewTest, ViewingRangeFollowsTheBodySizeAndIsSetOnlyWhenItChanges)
{
    scene_render_player(0, 65536);
    scene_render_player(0, 65536);
    auto zooms = scene_calls_of("set_zoom_aspect");
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms[0].args[0], 65536);
    sprites[body].size_y = 8;
    scene_render_player(0, 65536);
    zooms = scene_calls_of("set_zoom_aspect");
    ASSERT_EQ(zooms.size(), 2u);
    // The divisor is the body's size_y plus 28: a size of 8 gives 36 and a zoom of 116508, while a
    // size of 36 gives 64 and the plain 65536.
    EXPECT_EQ(zooms[1].args[0], (1 << 22) / 36);
}

// The old floor height has to be saved before the new one is stored, as the blend runs between the
// two. A quarter of the tick, 16384, puts the floor at 250 during the world pass, and the real
// 1000 must be back afterwards.
TEST_F(ViewTest, InterpolatedWorldValuesAreDrawnAndRestored)
{
    int32_t &floor = sectors[0].floor_z;
    interp_add(&floor);
    interp_save_old();
    floor = 1000;
    int32_t seen = 0;
    // The replacement pass records the floor height at the moment of drawing, which can't be seen
    // once the frame has ended.
    scene_engine.render_world = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
        scene_record("render_world", {sectors[0].floor_z});
    };
    scene_render_player(0, 16384);
    seen = scene_calls_of("render_world").back().args[0];
    EXPECT_EQ(seen, 250);
    EXPECT_EQ(floor, 1000);
}

// The frame is drawn with the old visibility, and the easing comes after it: a quarter of the gap
// of 512 gives 128. Once the clock reaches visibility_restore_clock, the level's value is taken
// whole, even from within 8.
TEST_F(ViewTest, VisibilityEasesBackThenSnaps)
{
    PlayerState &p = players[0];
    p.visibility = 0;
    level_visibility = 512;
    visibility_restore_clock = 100;
    game_clock.store(10);
    scene_render_player(0, 65536);
    EXPECT_EQ(scene_calls_of("render_world").back().visibility, 0);
    EXPECT_EQ(p.visibility, 128);
    p.visibility = 508;
    scene_render_player(0, 65536);
    EXPECT_EQ(p.visibility, 508);   // within 8: left alone
    game_clock.store(100);
    scene_render_player(0, 65536);
    EXPECT_EQ(p.visibility, 512);
}

// Low detail halves the tile to 100 by 160 and doubles the zoom on screen. A tilt needs a square
// tile and is added to the base angle of 512, so 256 gives 768. With both, the square is 160 by
// 160.
TEST_F(ViewTest, TiltedAndLowDetailViewsGoThroughTheViewTile)
{
    uint8_t pixels[VIEW_TILE_BYTES];
    tile_pixels[ENG_VIEW_TILE] = pixels;   // present, so nothing is allocated
    struct Case {
        int32_t detail, tilt;
        std::vector<int32_t> target;       // tile, rows, columns
        int32_t zoom_in_tile, zoom_on_screen, angle_on_screen;
    } cases[] = {
        {0, 0, {ENG_VIEW_TILE, 100, 160}, 65536, 131072, 512},
        {1, 256, {ENG_VIEW_TILE, 320, 320}, 75302, 75302, 768},
        {1, 512, {ENG_VIEW_TILE, 320, 320}, 65536, 65536, 1024},
        {0, 512, {ENG_VIEW_TILE, 160, 160}, 65536, 131072, 1024},
    };
    for (const Case &c : cases) {
        // The calls and the zoom carry over between cases. The last check of the loop allows
        // exactly two calls ahead of the world pass, the redirection and the zoom.
        scene_calls.clear();
        scene_zoom = 65536;
        config.detail = c.detail;
        players[0].screen_tilt = int16_t(c.tilt);
        scene_render_player(0, 65536);
        auto into = scene_calls_of("draw_into_tile");
        ASSERT_EQ(into.size(), 1u);
        EXPECT_EQ(into[0].args, c.target);
        EXPECT_EQ(scene_calls_of("set_zoom_aspect").at(0).args[0], c.zoom_in_tile);
        ASSERT_EQ(scene_calls_of("restore_target").size(), 1u);
        auto shown = scene_calls_of("draw_screen_tile");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].args[2], c.zoom_on_screen);
        EXPECT_EQ(shown[0].args[3], c.angle_on_screen);
        EXPECT_EQ(shown[0].args[4], ENG_VIEW_TILE);
        EXPECT_EQ(shown[0].args[7], 70);
        EXPECT_EQ(tile_lock[ENG_VIEW_TILE], 199);
        // the world pass comes between the two
        EXPECT_EQ(scene_calls.at(2).what, "render_world");
    }
    // a quarter turn blanks the side strips of the square tile
    EXPECT_EQ(eng_clip_top[0], 1);
    // These values are left by the last case, whose tile is 160 wide. The picture needs 100 of
    // those columns, so 30 are blank on each side: 29 is the last of the left strip and 130 the
    // first of the right. A top of 1 over a bottom of 0 makes a column empty.
    EXPECT_EQ(eng_clip_bottom[29], 0);
    EXPECT_EQ(eng_clip_bottom[130], 0);
    tile_pixels[ENG_VIEW_TILE] = nullptr;
}

// The tilt is set on purpose and must have no effect: the view goes into the thumbnail tile and is
// not copied to the screen. The request has to end with this frame, or the next one would be
// diverted too.
TEST_F(ViewTest, ThumbnailSkipsTheTiltAndEndsTheRequest)
{
    uint8_t pixels[THUMB_TILE_BYTES];
    tile_pixels[ENG_THUMB_TILE] = pixels;
    players[0].screen_tilt = 512;
    save_thumbnail_request = 1;
    scene_render_player(0, 65536);
    auto into = scene_calls_of("draw_into_tile");
    ASSERT_EQ(into.size(), 1u);
    EXPECT_EQ(into[0].args, (std::vector<int32_t>{ENG_THUMB_TILE, 100, 160}));
    EXPECT_TRUE(scene_calls_of("draw_screen_tile").empty());
    EXPECT_EQ(scene_calls_of("restore_target").size(), 1u);
    EXPECT_EQ(save_thumbnail_request, 0);
    EXPECT_EQ(tile_lock[ENG_THUMB_TILE], 1);
    tile_pixels[ENG_THUMB_TILE] = nullptr;
}

// ---------------------------------------------------------------------------
// mirrors

struct MirrorTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        // walls 0 (-4096,-4096) and 1 (4096,-4096) of the room act as mirrors
        mirrors.count = 2;
        // The mirror list holds wall and sector numbers in parallel arrays. A pass also needs the
        // wall to carry the mirror picture and that picture to be marked as drawn, so SetUp
        // provides both.
        mirrors.wall[0] = 0;
        mirrors.sector[0] = 0;
        mirrors.wall[1] = 1;
        mirrors.sector[1] = 0;
        walls[0].over_tile = walls[1].over_tile = TILE_MIRROR;
        set_drawn(TILE_MIRROR);
    }
};

// From x 2000 the distance to wall 0 is 6096 + 4096 = 10192 and to wall 1 it is 2096 + 4096 =
// 6192, so wall 1 is chosen.
TEST_F(MirrorTest, NearestMirrorIsDrawnDimmedBeforeTheWorld)
{
    players[0].x = players[0].prev_x = 2000;
    scene_render_player(0, 65536);
    auto begin = scene_calls_of("mirror_begin");
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].args[5], 1);       // the wall nearer by |dx| + |dy|
    EXPECT_EQ(begin[0].args[6], 0);
    auto worlds = scene_calls_of("render_world");
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0].args, (std::vector<int32_t>{FAKE_MIRROR_X, FAKE_MIRROR_Y, -4096,
                                                    FAKE_MIRROR_ANGLE, 100, 1024}));
    // The mirror pass gets three quarters of the visibility, 384 of 512, and the main pass must
    // have the full value back.
    EXPECT_EQ(worlds[0].visibility, 384);
    EXPECT_EQ(worlds[1].visibility, 512);
    EXPECT_EQ(scene_calls_of("mirror_finish").size(), 1u);
    // The mark is used up by the pass, so another mirror pass needs the picture to be drawn again.
    EXPECT_FALSE(is_drawn(TILE_MIRROR));
}

TEST_F(MirrorTest, NoPassWithoutAShowingMirror)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
    } cases[] = {
        {"mirror not drawn last frame", [] { drawn_tiles[TILE_MIRROR >> 3] = 0; }},
        {"nearest no longer a mirror", [] { walls[0].over_tile = 70; }},
        {"empty list", [] { mirrors.count = 0; }},
    };
    // In the second case both walls are equally far from the player, and the first in the list is
    // taken. Wall 1 is still a mirror but does not step in when wall 0 fails the check. The mark
    // is cleared even when no pass runs.
    for (const Case &c : cases) {
        SetUp();
        c.setup();
        scene_render_player(0, 65536);
        EXPECT_TRUE(scene_calls_of("mirror_begin").empty()) << c.name;
        EXPECT_EQ(scene_calls_of("render_world").size(), 1u) << c.name;
        EXPECT_FALSE(is_drawn(TILE_MIRROR)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// room over room: the player's room 0 above a lower room 1 drawn far away

struct RoomOverRoomTest : ViewTest {
    int16_t viewer = -1, upper = -1, lower = -1, marker = -1;
    void SetUp() override
    {
        ViewTest::SetUp();
        WorldBuilder world;
        world.add({{{-4096, -4096}, {4096, -4096}, {4096, 4096}, {-4096, 4096}}}, 0, -8192);
        world.add({{{20000, -4096}, {28192, -4096}, {28192, 4096}, {20000, 4096}}}, 32768, 0);
        world.build();
        // The base SetUp placed its body in another map, so the player gets a new one after this
        // build.
        body = eng_alloc_sprite(0, STAT_PLAYER);
        sprites[body].size_y = 36;
        players[0].sprite = body;
        sectors[0].floor_tile = 5;
        sectors[1].ceiling_tile = 6;
        // the partners 40 (above) and 41 (below) line the rooms up; 42 marks
        // the upper room's floor and looks down, 43 the lower room's ceiling
        upper = add_effector(0, STAT_ROOM_OVER_ROOM, 40, 7, 0, 0);
        lower = add_effector(1, STAT_ROOM_OVER_ROOM, 41, 7, 24096, 0);
        viewer = add_effector(0, STAT_EFFECTOR, 42, 7, 100, 100);
        // The marker lies 24096 east of the viewer, the same shift as between the partners, since
        // the second room is a copy of the first moved by that much.
        marker = add_effector(1, STAT_ROOM_OVER_ROOM, 43, 7, 24196, 100);
        set_drawn(TILE_ROR_MARKER);
    }
};

// The changed heights must hold for the lower room's pass and be undone before the main one. A
// stacked change would move the ceiling twice, to -65536.
TEST_F(RoomOverRoomTest, PassSeesTheOpenedCeilingAndTheMapIsRestored)
{
    // a second marker in the same room must not stack the change
    add_effector(1, STAT_ROOM_OVER_ROOM, 43, 7, 24296, 200);
    std::vector<SectorRecord> before(sectors, sectors + num_sectors);
    players[0].x = players[0].prev_x = 500;
    scene_render_player(0, 65536);
    auto worlds = scene_calls_of("render_world");
    ASSERT_EQ(worlds.size(), 2u);
    // The eye keeps its height of -4096, which is above the lower room's ceiling at 0. Raising
    // that ceiling to -32768 puts the eye inside the room.
    EXPECT_EQ(worlds[0].args, (std::vector<int32_t>{24096 + 500, 0, -4096, 0, 100, 1}));
    EXPECT_EQ(worlds[0].sectors[1].ceiling_z, -32768);
    EXPECT_EQ(worlds[0].sectors[1].ceiling_tile, TILE_ROR_MARKER);
    EXPECT_EQ(worlds[1].args[5], 0);
    EXPECT_EQ(worlds[1].sectors[1].ceiling_z, 0);
    for (int s = 0; s < num_sectors; s++) {
        EXPECT_EQ(sectors[s].floor_z, before[s].floor_z);
        EXPECT_EQ(sectors[s].floor_tile, before[s].floor_tile);
        EXPECT_EQ(sectors[s].ceiling_z, before[s].ceiling_z);
        EXPECT_EQ(sectors[s].ceiling_tile, before[s].ceiling_tile);
    }
    EXPECT_FALSE(is_drawn(TILE_ROR_MARKER));
}

TEST_F(RoomOverRoomTest, NoPassWhenTurnedUnseenOrAlone)
{
    struct Case {
        const char *name;
        std::function<void(RoomOverRoomTest &)> setup;
    } cases[] = {
        {"angle not 512", [](RoomOverRoomTest &t) { sprites[t.viewer].angle = 0; }},
        {"marker not drawn", [](RoomOverRoomTest &) { drawn_tiles[TILE_ROR_MARKER >> 3] = 0; }},
        {"no partner below", [](RoomOverRoomTest &t) { sprites[t.lower].hitag = 8; }},
        {"partner slot freed", [](RoomOverRoomTest &t) { eng_free_sprite(t.lower); }},
    };
    // A case that finds no pair must also leave the map alone, hence the check of the ceiling next
    // to the count of passes.
    for (Case &c : cases) {
        SetUp();
        c.setup(*this);
        scene_render_player(0, 65536);
        EXPECT_EQ(scene_calls_of("render_world").size(), 1u) << c.name;
        EXPECT_EQ(sectors[1].ceiling_z, 0) << c.name;
    }
}

TEST_F(RoomOverRoomTest, MarkersOfTheirOwnListStartPassesToo)
{
    // from the lower room a 43 looks up: the upper room's floor opens below the eye
    players[0].sector = 1;
    // The shift now runs the other way: 24096 - 24096 = 0. The eye at 16384 is below the upper
    // room's floor at 0, so that floor drops to 32768 to let it in.
    players[0].x = players[0].prev_x = 24096;
    players[0].z = players[0].prev_z = 16384;
    scene_render_player(0, 65536);
    auto worlds = scene_calls_of("render_world");
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0].args, (std::vector<int32_t>{0, 0, 16384, 0, 100, 0}));
    EXPECT_EQ(worlds[0].sectors[0].floor_z, 32768);
    EXPECT_EQ(worlds[0].sectors[0].floor_tile, TILE_ROR_MARKER);
    EXPECT_EQ(sectors[0].floor_z, 0);
    EXPECT_EQ(sectors[0].floor_tile, 5);
}

}  // namespace
