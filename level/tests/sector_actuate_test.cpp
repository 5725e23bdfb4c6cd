// Working sectors by type: doors open to their neighbours and close back,
// lifts and elevators go to the next floor, and the mechanism sounds.
#include "level/tests/sector_fixture.h"

namespace {

constexpr int16_t OPEN = SECTOR_OPEN;

// two rooms with a closed door sector between them
struct DoorMap {
    int16_t a, door, b;
};

class ActuateTest : public SectorTest {
protected:
    DoorMap door_map(int16_t type, int32_t door_floor = 0, int32_t door_ceiling = 0)
    {
        DoorMap m;
        m.a = room(0, 1024, 0, -16384);
        m.door = room(1024, 1280, door_floor, door_ceiling);
        m.b = room(1280, 2304, 0, -20000);
        build();
        sectors[m.door].lotag = type;
        return m;
    }
};

TEST_F(ActuateTest, ACeilingDoorOpensToItsNeighboursCeilingAndClosesBack)
{
    DoorMap m = door_map(20);
    int16_t e = add_emitter(m.door);
    SectorRecord &d = sectors[m.door];
    sector_actuate(m.door, -1);
    EXPECT_TRUE(d.lotag & OPEN);
    EXPECT_EQ(actors[e].t[0], 1);                   // opening sound, the closing one next
    run_until_still();
    EXPECT_EQ(d.ceiling_z, -16384);                 // the lower of the two neighbour ceilings
    EXPECT_EQ(actors[e].t[0], 0);                   // the stop sound on arrival
    sector_actuate(m.door, -1);
    EXPECT_FALSE(d.lotag & OPEN);
    run_until_still();
    EXPECT_EQ(d.ceiling_z, 0);
    // a stop marker sets where it closes, and a use in mid-motion reverses it
    int16_t marker = add_sprite(m.door, 1100, 500, -2048, 1, 3);
    sprites[marker].lotag = 9;
    sector_actuate(m.door, -1);
    sector_run_moving_values();
    sector_actuate(m.door, -1);
    EXPECT_EQ(moving_values.moving_count, 1);
    EXPECT_EQ(moving_values.moving_goal[0], -2048);
    run_until_still();
    EXPECT_EQ(d.ceiling_z, -2048);
}

TEST_F(ActuateTest, ACeilingDoorWithNoHigherCeilingClosesInstead)
{
    DoorMap m = door_map(20, 0, -30000);
    sector_actuate(m.door, -1);
    EXPECT_FALSE(sectors[m.door].lotag & OPEN);
    run_until_still();
    EXPECT_EQ(sectors[m.door].ceiling_z, 0);
}

TEST_F(ActuateTest, ALiftGoesDownToTheNextFloorAndBack)
{
    int16_t a = room(0, 1024, 0, -32768);
    int16_t lift = room(1024, 2048, -8192, -32768);
    int16_t b = room(2048, 3072, -8192, -32768);
    build();
    (void)a;
    (void)b;
    sectors[lift].lotag = 16;
    sector_actuate(lift, -1);
    // uses while the floor moves are ignored
    sector_run_moving_values();
    sector_actuate(lift, -1);
    EXPECT_EQ(moving_values.moving_goal[0], 0);
    run_until_still();
    EXPECT_EQ(sectors[lift].floor_z, 0);
    sector_actuate(lift, -1);                       // nothing lower: up again
    run_until_still();
    EXPECT_EQ(sectors[lift].floor_z, -8192);
}

TEST_F(ActuateTest, AnElevatorKeepsItsHeightAndSoundsOnce)
{
    int16_t a = room(0, 1024, 0, -32768);
    int16_t lift = room(1024, 2048, 0, -16384);
    int16_t b = room(2048, 3072, -8192, -32768);
    build();
    (void)a;
    (void)b;
    sectors[lift].lotag = 18;
    int16_t e = add_emitter(lift);
    sector_actuate(lift, -1);
    EXPECT_EQ(actors[e].t[0], 1);
    int ticks = run_until_still();
    EXPECT_EQ(sectors[lift].floor_z, -8192);
    EXPECT_EQ(sectors[lift].ceiling_z, -8192 - 16384);
    EXPECT_EQ(ticks, 9);                            // 8 steps of 1024, then both end together
    EXPECT_EQ(actors[e].t[0], 0);                   // one stop sound, from the floor entry
}

TEST_F(ActuateTest, AFloorDoorUsedWhileMovingJumpsSilentlyToTheOtherEnd)
{
    DoorMap m = door_map(21, 0, -8192);
    sectors[m.door].floor_z = -8192;                // closed: floor at the ceiling
    int16_t e = add_emitter(m.door);
    sector_actuate(m.door, -1);
    EXPECT_TRUE(sectors[m.door].lotag & OPEN);
    EXPECT_EQ(moving_values.moving_goal[0], 0);     // the next floor below the ceiling
    sector_run_moving_values();
    sector_actuate(m.door, -1);
    EXPECT_TRUE(sectors[m.door].lotag & OPEN);      // no flip, no sound
    EXPECT_EQ(actors[e].t[0], 1);
    sector_run_moving_values();
    EXPECT_EQ(sectors[m.door].floor_z, -8192);      // the speed kept its sign: there at once
}

TEST_F(ActuateTest, ASplitDoorOpensBothWaysAndClosesToTheMiddle)
{
    DoorMap m = door_map(22, -4096, -4096);
    sectors[m.a].floor_z = 0;
    sector_actuate(m.door, -1);
    run_until_still();
    EXPECT_EQ(sectors[m.door].floor_z, 0);
    EXPECT_EQ(sectors[m.door].ceiling_z, -16384);
    sector_actuate(m.door, -1);
    run_until_still();
    EXPECT_EQ(sectors[m.door].floor_z, -8192);
    EXPECT_EQ(sectors[m.door].ceiling_z, -8192);
    EXPECT_FALSE(sectors[m.door].lotag & OPEN);
}

TEST_F(ActuateTest, TypesWithoutWorkAndIncompleteMapsChangeNothing)
{
    DoorMap m = door_map(0);
    for (int16_t type : {10, 11, 12, 13, 14, 24, 32, 100}) {
        sectors[m.door].lotag = type;
        sector_actuate(m.door, -1);
        EXPECT_EQ(moving_values.moving_count, 0) << type;
        EXPECT_EQ(sectors[m.door].lotag, type);
    }
    // a transport call from a sprite that is not a player does nothing
    sectors[m.door].lotag = 15;
    int16_t monster = add_sprite(m.door, 1100, 500, 0, 1680, 1);
    sector_actuate(m.door, monster);
    // split door and floor door with no neighbour that answers
    int16_t lone = room(5000, 6000, 0, -8192);
    build();
    for (int16_t type : {21, 22, 29}) {
        sectors[lone].lotag = type;
        sectors[lone].floor_z = sectors[lone].ceiling_z = -8192;
        sector_actuate(lone, -1);
        EXPECT_EQ(moving_values.moving_count, 0) << type;
        EXPECT_EQ(sectors[lone].lotag, type) << type;
    }
    sector_actuate(-1, -1);
    sector_actuate(int16_t(num_sectors), -1);
}

TEST_F(ActuateTest, EffectorDrivenDoorsSetTheirEffectorsWords)
{
    DoorMap m = door_map(23);
    auto effector = [&](int16_t sector, int16_t type, int16_t group) {
        int16_t e = add_sprite(sector, 1100, 500, 0, 1, 3);
        sprites[e].lotag = type;
        sprites[e].hitag = group;
        return e;
    };
    // swinging doors: the group starts, each sector once; a swinging group ignores uses
    int16_t s1 = effector(m.door, 11, 4), s2 = effector(m.b, 11, 4), s3 = effector(m.b, 11, 4);
    actors[s1].t[3] = actors[s2].t[3] = actors[s3].t[3] = 512;
    sector_actuate(m.door, -1);
    EXPECT_EQ(actors[s1].t[4], 1);
    EXPECT_EQ(actors[s1].t[3], -512);
    EXPECT_TRUE(sectors[m.door].lotag & OPEN);
    EXPECT_EQ(actors[s2].t[4] + actors[s3].t[4], 1);  // the second in sector b sees the flipped bit
    EXPECT_EQ(sector_activator_busy(0), 0);
    int16_t act = add_sprite(m.door, 1100, 600, 0, 2, 8);
    sprites[act].lotag = 6;
    EXPECT_EQ(sector_activator_busy(6), 1);           // a swinging effector in the activator's sector
    sector_actuate(m.door, -1);
    EXPECT_EQ(actors[s1].t[3], -512);

    // sliding doors: every effector of the group reverses
    sectors[m.a].lotag = 25;
    int16_t d1 = effector(m.a, 15, 8), d2 = effector(m.a, 15, 8);
    sprites[d1].angle = 100;
    sector_actuate(m.a, -1);
    EXPECT_EQ(sprites[d1].angle, 1124);
    // both flip sector a; each takes the bit as its own flip left it (the newest first)
    EXPECT_EQ(actors[d2].t[4], 1);
    EXPECT_EQ(actors[d1].t[4], 2);

    // 27 and 28 hand the order to type 20 and 21 effectors; 30 and 31 to the sector's own
    sectors[m.b].lotag = 27;
    int16_t e20 = effector(m.b, 20, 0);
    sector_actuate(m.b, -1);
    EXPECT_EQ(actors[e20].t[0], 1);
    sectors[m.b].lotag = 28;
    int16_t e21a = effector(m.b, 21, 3), e21b = effector(m.a, 21, 3), e21c = effector(m.a, 21, 5);
    sector_actuate(m.b, -1);
    EXPECT_EQ(actors[e21a].t[0] + actors[e21b].t[0] + actors[e21c].t[0], 2);
    EXPECT_EQ(actors[e21c].t[0], 0);
    int16_t rot = effector(m.a, 0, 0);
    sectors[m.door].lotag = 30;
    sectors[m.door].hitag = rot;
    sprites[rot].strength = 1;
    sector_actuate(m.door, -1);
    EXPECT_EQ(sprites[rot].strength, 3);
    sectors[m.door].lotag = 31;
    sector_actuate(m.door, -1);
    EXPECT_EQ(actors[rot].t[4], 1);
    sectors[m.door].hitag = -5;                       // a broken map's effector number
    sector_actuate(m.door, -1);
}

TEST_F(ActuateTest, TheEmitterSoundRules)
{
    int16_t a = room(0, 1024, 0, -16384);
    build();
    int16_t e = add_emitter(a);
    // suppressed: one trigger does nothing and clears the flag
    sector_sound_suppressed = 1;
    EXPECT_EQ(sector_trigger_sound(a, -1), -1);
    EXPECT_EQ(sector_sound_suppressed, 0);
    EXPECT_EQ(actors[e].t[0], 0);
    EXPECT_EQ(sector_trigger_sound(a, -1), 32);
    EXPECT_EQ(actors[e].t[0], 1);
    // a close sound of 450 or more sticks in state 1
    sprites[e].hitag = 450;
    EXPECT_EQ(sector_trigger_sound(a, -1), 32);
    EXPECT_EQ(actors[e].t[0], 1);
    // an open sound with flag 16 never changes state
    actors[e].t[0] = 0;
    sound_flags[32] = 16;
    EXPECT_EQ(sector_trigger_sound(a, -1), 32);
    EXPECT_EQ(actors[e].t[0], 0);
    sound_flags[32] = 0;
    // split doors stay in state 0
    sectors[a].lotag = 22;
    sector_trigger_sound(a, -1);
    EXPECT_EQ(actors[e].t[0], 0);
    // track emitters (lotag 1000 and up) are no sector's emitter
    sprites[e].lotag = 1000;
    EXPECT_EQ(sector_trigger_sound(a, -1), -1);
    EXPECT_EQ(sector_trigger_sound(-1, -1), -1);
}

TEST_F(ActuateTest, TheSpriteDistancesAndTheNearestPlayer)
{
    int16_t a = room(0, 4096, 0, -16384);
    build();
    int16_t s = add_sprite(a, 100, 100, 0, 40, 1);
    EXPECT_EQ(game_sprite_dist2d(s, s), 1);
    // one player: the local one, alive or not
    place_player(a, 1000, 100, 0);
    sprites[players[0].sprite].strength = 0;
    int32_t d = 0;
    EXPECT_EQ(game_find_nearest_player(s, &d), 0);
    EXPECT_EQ(d, 900 + (eng_abs(players[0].prev_z + 7168) >> 4));
    // several players, all dead: player 0 at the largest distance
    set_players(2, 0);
    players[1] = players[0];
    EXPECT_EQ(game_find_nearest_player(s, &d), 0);
    EXPECT_EQ(d, 2147483647);
    EXPECT_EQ(game_find_nearest_other_player(0, &d), 0);
    EXPECT_EQ(d, 2147483647);
}

}  // namespace

TEST(SectorUtil, DoorTilesAreOneRunAndAFewMore)
{
    const struct { int16_t tile; bool door; } cases[] = {
        {149, false}, {150, true}, {159, true}, {160, false}, {395, true}, {396, false}, {4391, true},
    };
    for (auto c : cases)
        EXPECT_EQ(sector_is_door_tile(c.tile), c.door) << c.tile;
}
