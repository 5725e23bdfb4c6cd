// The view's mirror and room-over-room passes through the real renderer:
// what shows on screen one frame after the marker pictures were seen.
#include "view_fixture.h"

#include "engine/tests/render_fixture.h"

namespace {

constexpr uint8_t FLOOR = 5, CEILING = 6, WALL = 40, MARK_A = 60, MARK_B = 61, LOWER_FLOOR = 90;

struct ViewRenderTest : ViewTest {
    RenderScreen *screen = nullptr;
    void SetUp() override
    {
        ViewTest::SetUp();
        scene_engine = scene_engine_real;
        config.detail = 1;
        config.tilt = 0;
        clear_tiles();
        set_tile(2, 8, 8, FLOOR);
        set_tile(3, 8, 8, CEILING);
        set_tile(1, 8, 8, WALL);
        set_tile(MARK_A, 8, 8, MARK_A);
        set_tile(MARK_B, 8, 8, MARK_B);
        set_tile(LOWER_FLOOR, 8, 8, LOWER_FLOOR);
        set_tile(TILE_MIRROR, 0, 0, 0);
        set_tile(TILE_ROR_MARKER, 0, 0, 0);
    }
    void TearDown() override
    {
        delete screen;
        clear_tiles();
        ViewTest::TearDown();
    }
    void make_screen()
    {
        screen = new RenderScreen(80, 50);
        visibility_restore_clock = 0;
        players[0].visibility = level_visibility = 0;
    }
    void place_player(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t angle)
    {
        body = eng_alloc_sprite(sector, STAT_PLAYER);
        sprites[body].size_y = 36;
        PlayerState &p = players[0];
        p.sprite = body;
        p.sector = sector;
        p.x = p.prev_x = x;
        p.y = p.prev_y = y;
        p.z = p.prev_z = z;
        p.angle = p.prev_angle = angle;
    }
};

// room R (0..2048 square) with a mirror on its east wall and a shallow
// mirror room behind it; R's west wall is split, north half A, south half B
TEST_F(ViewRenderTest, MirrorShowsTheWallBehindTheEyeFromTheNextFrame)
{
    RenderWorld w;
    w.add({{{0, 0}, {2048, 0}, {2048, 2048}, {0, 2048}, {0, 1024}}}, 0, -16384);
    w.add({rbox(2048, 0, 2112, 2048)}, 0, -16384);
    w.build();
    walls[find_wall(0, 0, 2048, 0, 1024)].tile = MARK_B;
    walls[find_wall(0, 0, 1024, 0, 0)].tile = MARK_A;
    int16_t mirror = find_wall(0, 2048, 0, 2048, 2048);
    walls[mirror].over_tile = TILE_MIRROR;
    walls[mirror].flags = WALL_ONE_WAY | WALL_MASKED;
    sectors[1].ceiling_tile = sectors[1].floor_tile = TILE_MIRROR;
    for (int16_t i = sectors[1].first_wall; i < sectors[1].first_wall + 4; i++)
        walls[i].tile = walls[i].over_tile = TILE_MIRROR;
    mirrors.count = 1;
    mirrors.wall[0] = mirror;
    mirrors.sector[0] = 1;
    place_player(0, 1024, 1024, -8192, 0);
    make_screen();

    scene_render_player(0, 65536);       // sees the mirror surface only
    EXPECT_NE(screen->at(30, 25), MARK_A);
    EXPECT_TRUE(is_drawn(TILE_MIRROR));
    scene_render_player(0, 65536);
    EXPECT_EQ(screen->at(30, 25), MARK_A);
    EXPECT_EQ(screen->at(50, 25), MARK_B);
}

// the player's room 0 over a lower room 1 built far away; the floor of room
// 0 is the marker picture, through which the lower room's floor shows
TEST_F(ViewRenderTest, RoomOverRoomShowsTheLowerRoomThroughTheFloor)
{
    RenderWorld w;
    w.add({rbox(0, 0, 4096, 4096)}, 0, -16384);
    w.add({rbox(20000, 0, 24096, 4096)}, 16384, 0);
    w.build();
    sectors[0].floor_tile = TILE_ROR_MARKER;
    sectors[1].floor_tile = LOWER_FLOOR;
    add_effector(0, STAT_ROOM_OVER_ROOM, 40, 3, 2048, 2048);
    add_effector(1, STAT_ROOM_OVER_ROOM, 41, 3, 22048, 2048);
    add_effector(0, STAT_EFFECTOR, 42, 3, 2048, 2048);
    add_effector(1, STAT_ROOM_OVER_ROOM, 43, 3, 22048, 2048);
    place_player(0, 1024, 2048, -8192, 0);
    players[0].horizon = players[0].prev_horizon = 40;   // looking down
    make_screen();
    std::vector<SectorRecord> before(sectors, sectors + num_sectors);

    scene_render_player(0, 65536);
    EXPECT_NE(screen->at(40, 45), LOWER_FLOOR);
    EXPECT_TRUE(is_drawn(TILE_ROR_MARKER));
    scene_render_player(0, 65536);
    EXPECT_EQ(screen->at(40, 45), LOWER_FLOOR);
    EXPECT_NE(screen->at(40, 2), LOWER_FLOOR);   // the upper room above the floor line
    for (int s = 0; s < num_sectors; s++) {
        EXPECT_EQ(sectors[s].ceiling_z, before[s].ceiling_z);
        EXPECT_EQ(sectors[s].ceiling_tile, before[s].ceiling_tile);
    }
}

}  // namespace
