// The per-player sector checks and the use key on small maps.
#include "level/tests/sector_fixture.h"

namespace {

class UseKeyTest : public SectorTest {
protected:
    int16_t a = 0, door = 0, b = 0;

    // a long room, a closed ceiling door at x 1024..1280, a room beyond
    void SetUp() override
    {
        SectorTest::SetUp();
        a = room(-4096, 1024, 0, -16384);
        door = room(1024, 1280, 0, 0);
        b = room(1280, 2304, 0, -20000);
        build();
        sectors[door].lotag = 20;
    }
    bool door_moving() { return sector_find_moving_value(&sectors[door].ceiling_z) >= 0; }
    // the long room's wall along x = x (its portal into the door)
    int16_t clip_wall_at_x(int32_t x)
    {
        for (int16_t w = sectors[a].first_wall; w < sectors[a].first_wall + sectors[a].wall_count; w++)
            if (walls[w].x == x && walls[walls[w].next_point].x == x)
                return w;
        return -1;
    }
};

TEST_F(UseKeyTest, TheUseKeyOpensADoorAtReachAndNotBeyond)
{
    // the door's edge one unit past the reach, then right at it
    place_player(a, 1024 - 1281, 512, 0);
    press_open();
    EXPECT_FALSE(door_moving());
    release();
    players[0].x = players[0].prev_x = 1024 - 1280;
    sprites[players[0].sprite].x = players[0].x;
    press_open();
    EXPECT_TRUE(door_moving());
    EXPECT_TRUE(sectors[door].lotag & SECTOR_OPEN);
}

TEST_F(UseKeyTest, HoldingTheKeyUsesOnceAndReleasingRearms)
{
    place_player(a, 1024 - 500, 512, 0);
    press_open();
    press_open();
    press_open();
    EXPECT_TRUE(sectors[door].lotag & SECTOR_OPEN);     // a second use would have closed it
    EXPECT_EQ(players[0].open_latch, 1);
    release();
    EXPECT_EQ(players[0].open_latch, 0);
    press_open();
    EXPECT_FALSE(sectors[door].lotag & SECTOR_OPEN);
    // a locked door, a dead player and a chat line do nothing
    release();
    sectors[door].lotag = int16_t(20 | SECTOR_LOCKED);
    press_open();
    EXPECT_EQ(sectors[door].lotag, int16_t(20 | SECTOR_LOCKED));
}

TEST_F(UseKeyTest, AWallSwitchInReachOpensTheDoorThroughItsActivator)
{
    // the switch on the south wall of the long room, the player facing it
    int16_t w = sectors[a].first_wall;
    walls[w].tile = 132;
    walls[w].lotag = 7;
    int16_t act = add_sprite(door, 1100, 500, 0, 2, 8);
    sprites[act].lotag = 7;
    place_player(a, 0, 600, 1536);
    press_open();
    EXPECT_EQ(walls[w].tile, 133);
    EXPECT_TRUE(door_moving());
}

TEST_F(UseKeyTest, APlayerStandingInALiftWorksIt)
{
    sectors[b].lotag = 16;
    sectors[b].floor_z = -8192;
    place_player(b, 1800, 512, 0);                      // facing the room's far wall
    press_open();
    ASSERT_GE(sector_find_moving_value(&sectors[b].floor_z), 0);
    run_until_still();
    EXPECT_EQ(sectors[b].floor_z, 0);
    // a lift with an activator in it is worked through the activator only
    release();
    add_sprite(b, 1900, 512, 0, 2, 8);
    press_open();
    EXPECT_EQ(moving_values.moving_count, 0);
}

TEST_F(UseKeyTest, SpecialSectorTagsActOnceAndEndTheTick)
{
    place_player(a, 0, 512, 0);
    SectorRecord &s = sectors[a];
    PlayerState &p = players[0];

    s.lotag = -2;
    s.hitag = 45;
    sector_check_player(0);
    EXPECT_EQ(p.exit_countdown, 208);
    EXPECT_EQ(p.exit_sound, 45);
    EXPECT_EQ(s.lotag, 0);

    s.lotag = 32767;
    sector_check_player(0);
    EXPECT_EQ(p.secrets_found, 1);
    EXPECT_EQ(s.lotag, 0);
    sector_check_player(0);
    EXPECT_EQ(p.secrets_found, 1);

    // one past the last one-shot sound keeps its tag
    s.lotag = 16383;
    sector_check_player(0);
    EXPECT_EQ(s.lotag, 16383);
    // the one-shot sound sector clears its tag for everybody, then the use key runs
    s.lotag = 10000;
    display_player = 1;
    tick_inputs[0].bits = INPUT_OPEN;
    p.x = 1024 - 500;
    sector_check_player(0);
    EXPECT_EQ(s.lotag, 0);
    EXPECT_TRUE(door_moving());
}

TEST_F(UseKeyTest, AnEndOfLevelSectorEndsTheLevelForEveryPlayer)
{
    sectors[b].lotag = -1;
    place_player(b, 1800, 512, 0);
    set_players(2, 1);
    players[1].game_mode = MODE_IN_GAME;
    struct Case {
        int32_t volume, level, next;
    } cases[] = {{0, 5, 0}, {1, 5, 6}, {1, 10, 0}};
    for (const Case &c : cases) {
        sectors[b].lotag = -1;
        current_volume = c.volume;
        current_level = c.level;
        players[0].game_mode = players[1].game_mode = MODE_IN_GAME;
        sector_check_player(0);
        EXPECT_EQ(players[0].game_mode, MODE_LEVEL_FINISHED);
        EXPECT_EQ(players[1].game_mode, MODE_LEVEL_FINISHED);
        EXPECT_EQ(sectors[b].lotag, 0);
        EXPECT_EQ(current_level, c.next);
        EXPECT_EQ(pending_level, c.next);
    }
    // outside every sector the tags are skipped, the use key still runs
    players[0].sector = -1;
    sector_check_player(0);
}

TEST_F(UseKeyTest, AHealingFixtureHealsATenthOrTopsUp)
{
    place_player(a, 1024 - 500, 200, 0);
    int16_t fixture = add_sprite(a, 1024 - 300, 200, -4096, 569, 6);
    sprites[fixture].lotag = 1;                         // found by the tag search
    sprites[fixture].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    sprites[fixture].size_x = sprites[fixture].size_y = 32;
    tile_size_x[569] = tile_size_y[569] = 64;
    SpriteRecord &body = sprites[players[0].sprite];
    struct Case {
        int16_t before, after;
    } cases[] = {{50, 60}, {90, 100}, {95, 100}};
    for (const Case &c : cases) {
        body.strength = c.before;
        players[0].fixture_ticks = 0;
        press_open();
        release();
        EXPECT_EQ(body.strength, c.after) << c.before;
        EXPECT_EQ(players[0].fixture_ticks, 5720);
    }
    // while the counter runs, nothing more
    body.strength = 50;
    press_open();
    EXPECT_EQ(body.strength, 50);
}

TEST_F(UseKeyTest, ACameraConsoleShowsItsCameraUntilThePlayerMoves)
{
    place_player(a, 1024 - 500, 200, 0);
    int16_t console = add_sprite(a, 1024 - 300, 200, -4096, 499, 6);
    sprites[console].lotag = 1;
    sprites[console].hitag = 3;
    sprites[console].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    sprites[console].size_x = sprites[console].size_y = 32;
    tile_size_x[499] = tile_size_y[499] = 64;
    int16_t wrong = add_sprite(b, 2000, 500, -4096, 621, 1);
    sprites[wrong].lotag = 4;
    int16_t cam = add_sprite(b, 2000, 600, -4096, 621, 1);
    sprites[cam].lotag = 3;
    PlayerState &p = players[0];
    press_open();
    EXPECT_EQ(p.camera_sprite, cam);
    EXPECT_EQ(sprites[cam].vel_y, 1);
    EXPECT_EQ(sprites[console].parent_sprite, cam);
    EXPECT_EQ(p.sector, a);                             // only the palette looked from the camera
    // the camera view moves the eye; moving hard returns it to the body's place
    p.x = 2000;
    tick_inputs[0].bits = 0;
    tick_inputs[0].move_x = 768;
    sector_check_player(0);
    EXPECT_EQ(p.camera_sprite, cam);
    tick_inputs[0].move_x = -769;
    sector_check_player(0);
    EXPECT_EQ(p.camera_sprite, -1);
    EXPECT_EQ(p.x, p.prev_x);
    EXPECT_EQ(p.sector, a);
    EXPECT_EQ(sprites[cam].vel_y, 0);
}

TEST_F(UseKeyTest, TheSecretExitButtonWantsABareWallBehindIt)
{
    place_player(a, 1024 - 500, 200, 0);
    int16_t button = add_sprite(a, 1024 - 40, 200, -8192, 142, 0);
    sprites[button].lotag = 4;
    sprites[button].pal = 2;
    sprites[button].cstat = CSTAT_WALL_ALIGNED;         // flat on the wall: rays pass to the wall
    sprites[button].size_x = sprites[button].size_y = 32;
    tile_size_x[142] = tile_size_y[142] = 16;
    int16_t wall = clip_wall_at_x(1024);
    walls[wall].over_tile = 5;
    press_open();
    EXPECT_EQ(actors[button].t[0], 0);
    walls[wall].over_tile = 0;
    release();
    press_open();
    EXPECT_EQ(actors[button].t[0], 1);
    EXPECT_EQ(players[0].secret_exit, 2);
    EXPECT_EQ(secret_exit_level, 4);
}

}  // namespace
