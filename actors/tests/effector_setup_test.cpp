// Sector Effector set-up: what each type records and changes, the wall
// offsets and their limit, pivots and track sectors, the lists, and the
// effector walls moved from their offsets.
#include "actors/tests/effector_fixture.h"

namespace {

TEST_F(EffectorTest, TurningSectorFindsItsPivotAndStoresOffsetsFromWhereItStands)
{
    for (int16_t angle : {512, 0}) {
        room(0, 2048, 0, -16384);
        build();
        int16_t pivot = add_sprite(0, 300, 200, 0, 1, STAT_STATIC);
        sprites[pivot].lotag = 1;
        sprites[pivot].hitag = 4;
        effector_wall_offsets.count = 5;
        int16_t e = effector(0, 1000, 700, 0, 0, 4, angle);
        const SpriteRecord &s = sprites[e];
        EXPECT_EQ(s.parent_sprite, pivot);
        int32_t at_x = angle == 512 ? 300 : 1000, at_y = angle == 512 ? 200 : 700;
        EXPECT_EQ(s.x, at_x) << angle;
        EXPECT_EQ(s.y, at_y) << angle;
        EXPECT_EQ(actors[e].t[1], 5);
        EXPECT_EQ(effector_wall_offsets.count, 9);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(effector_wall_offsets.x[5 + k], walls[k].x - at_x);
            EXPECT_EQ(effector_wall_offsets.y[5 + k], walls[k].y - at_y);
        }
        EXPECT_EQ(s.status, STAT_EFFECTOR);
        EXPECT_TRUE(s.cstat & CSTAT_INVISIBLE);
        EXPECT_EQ(s.size_x, 0);
        EXPECT_EQ(s.vel_y, 256);
        world = WorldBuilder{};
    }
}

TEST_F(EffectorTest, SetUpErrorsEndTheGameWithTheirPlace)
{
    room(0, 2048, 0, -16384);
    build();
    int16_t pivot = add_sprite(0, 300, 200, 0, 1, STAT_STATIC);
    sprites[pivot].lotag = 1;
    sprites[pivot].hitag = 5;
    EXPECT_LEAVES(effector(0, 1000, 700, 0, 0, 4), 1, "Found lonely Sector Effector (lotag 0) at (1000,700)");
    // a track needs a neighbour with hitag 0 and lotag below 3
    EXPECT_LEAVES(effector(0, 1000, 700, 0, 6, 4), 1, "Subway found no zero'd sectors with locators");
}

TEST_F(EffectorTest, WallOffsetsHoldAtMost2047Slots)
{
    room(0, 2048, 0, -16384);
    build();
    effector_wall_offsets.count = 2043;
    effector(0, 1000, 500, 0, 11);
    EXPECT_EQ(effector_wall_offsets.count, 2047);
    // the next sector's first wall is one too many
    EXPECT_LEAVES(effector(0, 1000, 500, 0, 11), 1, "Too many moving sectors at (0,0).");
}

struct OpeningCase {
    int16_t angle;
    int32_t z;
    bool sky;
    int32_t floor, ceiling;
    bool sky_after;
    int32_t t3;
    int16_t ceiling_tile;
};

TEST_F(EffectorTest, OpeningCeilingClosesItsSectorAtTheEffector)
{
    // heights: floor 8192, ceiling -8192; the neighbour's ceiling tile is 77
    const OpeningCase cases[] = {
        {512, -6000, true, 8192, -6000, false, 1, 77},   // nearer the ceiling: the ceiling closes
        {512, 5000, true, 5000, -8192, true, 0, 77},     // nearer the floor: the sky stays
        {512, 5000, false, 5000, -8192, false, 0, 77},
        {0, -6000, true, -6000, -6000, false, 1, 9},     // both planes close at the effector
        {0, 5000, false, 5000, 5000, false, 0, 9},
    };
    for (const OpeningCase &c : cases) {
        world = WorldBuilder{};
        room(0, 1024, 8192, -8192);
        room(1024, 2048, 8192, -8192);
        build();
        sectors[0].ceiling_flags = c.sky ? SURF_SKY : 0;
        sectors[0].ceiling_tile = 9;
        sectors[0].floor_shade = 12;
        sectors[1].ceiling_tile = 77;
        sectors[1].ceiling_shade = 20;
        int16_t e = effector(0, 500, 500, c.z, 13, 0, c.angle);
        EXPECT_EQ(actors[e].t[0], -8192);
        EXPECT_EQ(actors[e].t[1], 8192);
        EXPECT_EQ(sectors[0].floor_z, c.floor) << c.angle << " " << c.z;
        EXPECT_EQ(sectors[0].ceiling_z, c.ceiling) << c.angle << " " << c.z;
        EXPECT_EQ((sectors[0].ceiling_flags & SURF_SKY) != 0, c.sky_after) << c.angle << " " << c.z;
        EXPECT_EQ(actors[e].t[3], c.sky ? c.t3 : 0);
        EXPECT_EQ(sectors[0].ceiling_tile, c.ceiling_tile);
        EXPECT_EQ(sectors[0].ceiling_shade, c.angle == 512 ? 20 : 12);
    }
}

TEST_F(EffectorTest, TrackSectorIsTheFirstUnnumberedNeighbour)
{
    // the car's room in the middle: a numbered neighbour first in wall order, a free one after
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    room(2048, 3072, 0, -16384);
    build();
    sectors[0].lotag = 2;
    sectors[2].hitag = 5;
    sectors[1].hitag = -1;
    int16_t e = effector(1, 1500, 500, 0, 6, 9);
    EXPECT_EQ(actors[e].t[0], 0);
    EXPECT_EQ(sprites[e].strength, 0);
    EXPECT_EQ(sectors[1].hitag, e);
    EXPECT_EQ(actors[e].t[3], 9);
    EXPECT_EQ(sprites[e].parent_sprite, -1);
    EXPECT_EQ(actors[e].seen_x, 75);           // no emitter: the default running sound
    // the shuttle keeps its locator number at 0
    sectors[0].lotag = 0;
    int16_t s = effector(1, 1500, 500, 0, 30, 9);
    EXPECT_EQ(actors[s].t[3], 0);
    EXPECT_EQ(sprites[s].strength, 1);
}

TEST_F(EffectorTest, ListsAndInterpolationByType)
{
    struct Case {
        int16_t type;
        int16_t connections;
        int16_t status;
        int32_t walls_registered;
    };
    // a lone room: 4 one-sided walls, 2 addresses each
    const Case cases[] = {
        {0, 2, STAT_EFFECTOR, 8}, {11, 2, STAT_EFFECTOR, 8}, {1, 2, STAT_EFFECTOR, 8},
        {30, 1, STAT_EFFECTOR, 8}, {30, 2, STAT_EFFECTOR, 0}, {29, 1, STAT_EFFECTOR, 0},
        {41, 1, STAT_ROOM_OVER_ROOM, 0}, {45, 1, STAT_ROOM_OVER_ROOM, 0}, {42, 1, STAT_EFFECTOR, 0},
        {7, 1, STAT_TRANSPORTER, 0}, {23, 1, STAT_TRANSPORTER, 0},
    };
    for (const Case &c : cases) {
        world = WorldBuilder{};
        room(0, 1024, 0, -16384);
        room(4096, 5120, 0, -16384);           // the track of the shuttle, out of reach
        build();
        // the shuttle needs a neighbour: give its room one across a pretend wall
        walls[1].other_sector = 1;
        interp_clear();
        effector_wall_offsets.count = 0;
        int16_t pivot = add_sprite(0, 10, 10, 0, 1, STAT_STATIC);
        sprites[pivot].lotag = 1;
        connection_count = c.connections;
        int16_t e = effector(0, 500, 500, 0, c.type);
        EXPECT_EQ(sprites[e].status, c.status) << c.type;
        EXPECT_EQ(interp_list.count, c.walls_registered) << c.type << " " << c.connections;
        if (c.type == 7 || c.type == 23) {
            EXPECT_EQ(sprites[e].cstat, 0);
            EXPECT_EQ(actors[e].t[4], 1);
            EXPECT_EQ(sprites[e].parent_sprite, e);  // no partner: still its own
        }
    }
}

TEST_F(EffectorTest, TransporterFindsItsPartnerBySlot)
{
    room(0, 1024, 0, -16384);
    build();
    int16_t a = effector(0, 500, 500, -4096, 23, 3);
    int16_t b = effector(0, 700, 500, 0, 7, 3);
    EXPECT_EQ(sprites[b].parent_sprite, a);
    EXPECT_EQ(actors[b].t[4], 1);
    EXPECT_EQ(actors[a].t[4], 0);
}

TEST_F(EffectorTest, ElevatorRecordsTheFloorsAboveAndBelow)
{
    room(0, 1024, 8192, -8192);
    room(1024, 2048, 40000, 20000);            // below
    room(-1024, 0, -20000, -40000);            // above
    build();
    int16_t e = effector(0, 500, 500, 0, 17);
    EXPECT_EQ(actors[e].t[2], 8192);
    EXPECT_EQ(actors[e].t[3], -40000);
    EXPECT_EQ(actors[e].t[4], 40000);
    EXPECT_EQ(interp_list.count, 2);
    // with no floor either way the elevator's own heights stand in
    world = WorldBuilder{};
    room(0, 1024, 8192, -8192);
    build();
    e = effector(0, 500, 500, 0, 17);
    EXPECT_EQ(actors[e].t[3], -8192);
    EXPECT_EQ(actors[e].t[4], 8192);
}

TEST_F(EffectorTest, HeightMoversSetTheirPlanes)
{
    struct Case {
        int16_t type, angle;
        uint8_t pal;
        int32_t floor, ceiling, t1;
    };
    const Case cases[] = {
        {18, 512, 1, 8192, -2000, -8192}, {18, 0, 1, 2000, -8192, 8192}, {18, 0, 0, 8192, -8192, 8192},
        {31, 0, 0, -2000, -8192, 8192},   {31, 1536, 0, 8192, -8192, 8192},
        {32, 0, 0, 8192, -2000, -8192},   {25, 0, 0, 8192, -2000, 0},
        {35, 0, 0, 8192, -2000, 0},
    };
    for (const Case &c : cases) {
        world = WorldBuilder{};
        room(0, 1024, 8192, -8192);
        build();
        int16_t e = add_sprite(0, 500, 500, c.type == 18 && c.angle == 0 ? 2000 : -2000, 1, STAT_STATIC);
        sprites[e].lotag = c.type;
        sprites[e].hitag = 3;
        sprites[e].angle = c.angle;
        sprites[e].pal = c.pal;
        actor_setup_effector(e);
        EXPECT_EQ(sectors[0].floor_z, c.floor) << c.type << " " << c.angle;
        EXPECT_EQ(sectors[0].ceiling_z, c.ceiling) << c.type << " " << c.angle;
        if (c.type != 25 && c.type != 35) {
            EXPECT_EQ(actors[e].t[1], c.t1) << c.type;
        }
        if (c.type == 18) {
            EXPECT_EQ(sprites[e].hitag, 12);
        }
        if (c.type == 31) {
            EXPECT_EQ(walls[0].hitag, 9999);
        }
    }
}

TEST_F(EffectorTest, WallsRebuildFromOffsetsAndTurnWithTheirNeighbours)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    int16_t e = effector(1, 1500, 500, 0, 11);
    const std::vector<Point> start = points(1);
    // drift is undone
    walls[sectors[1].first_wall + 2].x += 37;
    sector_effector_move_walls(e);
    for (size_t k = 0; k < start.size(); k++) {
        EXPECT_EQ(points(1)[k].x, start[k].x);
        EXPECT_EQ(points(1)[k].y, start[k].y);
    }
    // a quarter turn about (1500, 500): (1024, 0) goes to (2000, 24)
    actors[e].t[2] = 512;
    sector_effector_move_walls(e);
    EXPECT_EQ(walls[sectors[1].first_wall].x, 2000);
    EXPECT_EQ(walls[sectors[1].first_wall].y, 24);
    // the neighbour's copies of the shared points moved too
    EXPECT_EQ(walls[1].x, 2000);
    EXPECT_EQ(walls[1].y, 24);
    EXPECT_EQ(walls[2].x, 976);
    EXPECT_EQ(walls[2].y, 24);
    // moving along the angle by vel_x
    actors[e].t[2] = 0;
    sprites[e].vel_x = 100;
    sprites[e].angle = 512;
    sector_effector_move_walls(e);
    EXPECT_EQ(sprites[e].y, 600);
    EXPECT_EQ(walls[sectors[1].first_wall].y, 100);
}

TEST_F(EffectorTest, WallRegistrationCoversBothSidesOnce)
{
    room(0, 1024, 0, -16384);
    room(1024, 2048, 0, -16384);
    build();
    int16_t e = add_sprite(1, 1500, 500, 0, 1, STAT_EFFECTOR);
    interp_add_sector_walls(e);
    // three one-sided walls (2 each) and one shared wall (6)
    EXPECT_EQ(interp_list.count, 12);
    interp_add_sector_walls(e);
    EXPECT_EQ(interp_list.count, 12);
}

} // namespace
