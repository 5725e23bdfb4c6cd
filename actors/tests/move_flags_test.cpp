// The move after the script: turning, the throttle, the push of large
// enemies, the free-room fan and dodging shots.
#include "actors/tests/move_fixture.h"

namespace {


class MoveFlagsTest : public MoveTest {
protected:
    void player_at_angle(int16_t i, int32_t angle)
    {
        const SpriteRecord &s = sprites[i];
        place_player(s.x + (eng_cos(angle) >> 2), s.y + (eng_sin(angle) >> 2));
    }
};

TEST_F(MoveFlagsTest, TurningByTheFlags)
{
    rooms(1);
    struct Case {
        int16_t flags;
        int32_t angle, toward;
        int32_t vel_x;                   // the player's speed ahead of it
        int32_t want;
    };
    const Case cases[] = {
        {0x0001, 1000, 984, 0, 1000},    // a quarter of -16 is too small to take
        {0x0001, 1000, 1016, 0, 1004},
        {0x0001, 1000, 960, 0, 990},
        {0x0001, 10, 2038, 0, 10},       // across angle 0 the short way
        {0x0010, 1000, 1200, 0, 1032},
        {0x0010, 1000, 800, 0, 968},
        {0x0010, 0, 1900, 0, 2016},      // kept within 0..2047
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " angle " << c.angle << " to " << c.toward);
        int16_t i = actor(PROP, 4000, 4000);
        sprites[i].angle = int16_t(c.angle);
        sprites[i].hitag = c.flags;
        player_at_angle(i, c.toward);
        int32_t exact = eng_angle_of(players[0].x - 4000, players[0].y - 4000);
        ASSERT_EQ(exact, c.toward);
        move_after_script(i);
        EXPECT_EQ(sprites[i].angle, c.want);
        EXPECT_EQ(actors[i].t[0], 1);
        eng_free_sprite(i);
    }

    // facing where the player will be: its speed shifts the point by 1/768
    int16_t i = actor(PROP, 4000, 4000);
    sprites[i].angle = 0;
    sprites[i].hitag = 0x0040;
    place_player(8000, 4000);
    players[0].vel_y = 4000 * 768;
    move_after_script(i);
    int32_t ahead = eng_angle_of(4000, 4000);
    EXPECT_EQ(sprites[i].angle, game_angle_diff(0, ahead) >> 2);
}

TEST_F(MoveFlagsTest, SpeedsEaseTowardTheMoveRecord)
{
    // every move eases by a fifth toward the record's speeds (its vertical one
    // counts 16 height units), the easing flags by a half first; the vertical
    // speed eases only below 648, and a speed that ends under 6 stops
    rooms(1);
    struct Case {
        int16_t flags;
        int32_t horizontal;
        int16_t vel_x, vel_z;
        int16_t want_x, want_z;
    } cases[] = {
        {0x0008, 140, 40, 0, 60, 32},
        {0x0002, 140, 40, 0, 100, 32},
        {0x0004, 140, 40, 0, 60, 96},
        {0x0008, 140, 40, 647, 60, 550},
        {0x0008, 140, 40, 648, 60, 648},
        {0x0008, 0, 7, 0, 6, 32},
        {0x0008, 0, 6, 0, 0, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " vel " << c.vel_x << "," << c.vel_z);
        int16_t i = actor(PROP, 4000, 4000);
        sprites[i].z = -16384;
        give_move(i, c.horizontal, 10, c.flags);
        sprites[i].vel_x = c.vel_x;
        sprites[i].vel_z = c.vel_z;
        move_after_script(i);
        EXPECT_EQ(sprites[i].vel_x, c.want_x);
        EXPECT_EQ(sprites[i].vel_z, c.want_z);
        eng_free_sprite(i);
    }
}

TEST_F(MoveFlagsTest, OrdinaryEnemiesMoveEverySecondOrFourthTickAsFar)
{
    rooms(1);
    struct Case {
        const char *what;
        int32_t players, skill;
        bool falling;
        int every;
    };
    const Case cases[] = {
        {"single player, low skill", 1, 1, false, 2},
        {"several players, skill 2", 2, 2, false, 4},
        {"several players, falling", 2, 2, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        players_in_game = c.players;
        current_difficulty = c.skill;
        int16_t i = actor(ENEMY, 1000, 4000);
        sprites[i].angle = 0;
        sprites[i].vel_x = 100;
        give_move(i, 100, 0, 0x0002);
        for (int tick = 1; tick <= 8; tick++) {
            int32_t before = sprites[i].x;
            actors[i].prev_z = c.falling ? sprites[i].z - 1 : sprites[i].z;
            move_after_script(i);
            // the step is doubled or quadrupled, and the engine takes half of it
            int32_t want = tick % c.every == 0 ? 100 * c.every / 2 : 0;
            EXPECT_EQ(sprites[i].x - before, want) << "tick " << tick;
        }
        eng_free_sprite(i);
    }
    // the player standing on it holds it
    players_in_game = 1;
    int16_t i = actor(ENEMY, 1000, 4000);
    sprites[i].vel_x = 100;
    give_move(i, 100, 0, 0x0002);
    players[0].stomp_target = i;
    for (int tick = 0; tick < 4; tick++)
        move_after_script(i);
    EXPECT_EQ(sprites[i].x, 1000);
}

TEST_F(MoveFlagsTest, ALargeEnemyStopsThePlayerAndBacksOff)
{
    rooms(1);
    for (int32_t distance : {300, 700}) {
        SCOPED_TRACE(distance);
        int16_t i = actor(ENEMY, 4000, 4000);
        sprites[i].size_x = 40;
        sprites[i].vel_x = 100;
        give_move(i, 100, 0, 0x0002);
        place_player(4000 + distance, 4000);
        players[0].vel_x = 100000;
        players[0].vel_y = -100000;
        move_after_script(i, distance);
        if (distance < 512) {
            EXPECT_EQ(players[0].vel_x, 0);
            EXPECT_EQ(players[0].vel_y, 0);
        } else {
            EXPECT_EQ(players[0].vel_x, (100000LL * (52224 - 8192)) >> 16);
            EXPECT_EQ(players[0].vel_y, (-100000LL * (52224 - 8192)) >> 16);
        }
        EXPECT_EQ(sprites[i].x, 4000 + ((distance - 1024) >> 1));
        eng_free_sprite(i);
    }
}

TEST_F(MoveFlagsTest, StandingEnemiesStillShadeAndDieOnTheKillingFloor)
{
    rooms(1);
    sectors[0].floor_shade = 20;
    int16_t i = actor(ENEMY, 4000, 4000);
    give_move(i, 0, 0, 0x0002);
    sprites[i].shade = 0;
    move_after_script(i);
    EXPECT_EQ(sprites[i].shade, 10);
    sectors[0].floor_tile = 560;
    move_after_script(i);
    EXPECT_EQ(sprites[i].status, ENG_FREE_LIST);

    // no flags: only a sprite that was moved behind the mover's back is relinked
    sectors[0].floor_tile = 0;
    int16_t still = actor(PROP, 4000, 4000);
    sprites[still].hitag = -1;
    actors[still].t[1] = MOVE_REF;
    sprites[still].vel_x = 300;
    move_after_script(still);
    EXPECT_EQ(sprites[still].x, 4000);
    EXPECT_EQ(sprites[still].vel_x, 300);
}

TEST_F(MoveFlagsTest, TheFreeRoomFanFindsTheFarWall)
{
    WorldBuilder world;
    world.add({box(0, 0, 4096, 512)}, 0, -32768);
    build(world);
    int16_t i = actor(ENEMY, 300, 256);
    sprites[i].z = -100;
    sprites[i].angle = 1024;       // facing the near short wall
    current_actor = i;
    actors[i].t[0] = 64;
    EXPECT_EQ(actor_farthest_free_angle(i, 2), 0);
    EXPECT_EQ(actor_farthest_free_angle(i, 4), 0);

    // off its free ticks the actor just turns around, without looking
    sprites[i].angle = 0;
    actors[i].t[0] = 3;
    EXPECT_EQ(actor_farthest_free_angle(i, 2), 1024);
    sprites[i].angle = 1500;
    EXPECT_EQ(actor_farthest_free_angle(i, 2), 2524);
    // the player's body always looks, whatever the running actor's count
    sprites[body].x = 300;
    sprites[body].y = 256;
    sprites[body].z = -100;
    sprites[body].angle = 1024;
    eng_place_sprite(body, 300, 256, -100);
    EXPECT_EQ(actor_farthest_free_angle(body, 2), 0);

    // fleeing every 32nd tick turns the actor to the open end and away from the player
    actors[i].t[0] = 63;
    sprites[i].angle = 1024;
    give_move(i, 0, 0, 0x0400);
    move_after_script(i);
    EXPECT_EQ(sprites[i].angle, 0);
    EXPECT_EQ(sprites[i].parent_sprite, body);
}

TEST_F(MoveFlagsTest, ShotsComingAtAnActorAreDodged)
{
    rooms(2);
    struct Case {
        const char *what;
        int32_t x, y;
        int16_t angle, sector;
        int want;
    };
    const Case cases[] = {
        {"coming straight at it", 5000, 4000, 1024, 0, 1},
        {"coming at it slightly off", 5000, 4100, 1024, 0, 1},
        {"passing wide", 5000, 7000, 1024, 0, 0},
        {"going away", 5000, 4000, 0, 0, 0},
        {"behind it", 3000, 4000, 0, 0, 0},
        {"in another room", 9000, 4000, 1024, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int16_t i = actor(ENEMY, 4000, 4000);
        sprites[i].angle = 0;
        int16_t q = actor(PROP, c.x, c.y, STAT_PROJECTILE, c.sector);
        sprites[q].angle = c.angle;
        sprites[q].parent_sprite = body;
        uint32_t seed = random_seed;
        EXPECT_EQ(actor_evade_projectile(i), c.want);
        if (c.want) {
            EXPECT_TRUE(sprites[i].angle == 2048 - 512 || sprites[i].angle == 2048 - 1536);
            EXPECT_NE(random_seed, seed);
        } else {
            EXPECT_EQ(sprites[i].angle, 0);
            EXPECT_EQ(random_seed, seed);
        }
        eng_free_sprite(i);
        eng_free_sprite(q);
    }
}

TEST_F(MoveFlagsTest, SeekingWalksTowardThePlayerAroundAPillar)
{
    // a room with a pillar between the actor and the player
    WorldBuilder world;
    world.add({box(0, 0, 16384, 16384), hole(7000, 6000, 9000, 10000)}, 0, -32768);
    build(world);
    place_player(14000, 8000);
    int16_t i = actor(ENEMY, 2000, 8000);
    sprites[i].angle = 0;
    give_move(i, 200, 0, 0x0201 | 0x0002);
    int32_t start = std::abs(sprites[i].x - 14000) + std::abs(sprites[i].y - 8000);
    for (int tick = 0; tick < 1200; tick++) {
        // the script's sight test: the player when in view, else a point nearer it in view
        current_actor = i;
        const SpriteRecord &s = sprites[i], &b = sprites[body];
        if (eng_line_of_sight(s.x, s.y, s.z - 4096, s.sector, b.x, b.y, b.z - 4096, b.sector)) {
            actors[i].seen_x = b.x;
            actors[i].seen_y = b.y;
        } else {
            actor_find_seek_point(i, body, &actors[i].seen_x, &actors[i].seen_y);
        }
        int32_t d = std::abs(sprites[i].x - players[0].x) + std::abs(sprites[i].y - players[0].y);
        move_after_script(i, d);
        ASSERT_EQ(sprites[i].sector, 0);
        ASSERT_FALSE(sprites[i].x > 7000 - 100 && sprites[i].x < 9000 + 100 && sprites[i].y > 6000 - 100 &&
                     sprites[i].y < 10000 + 100);
    }
    int32_t end = std::abs(sprites[i].x - 14000) + std::abs(sprites[i].y - 8000);
    EXPECT_LT(end, start / 2);
}

TEST_F(MoveFlagsTest, WalkersFollowStepsAndFallOffLedgesOntoTheFloor)
{
    struct Case {
        const char *what;
        int32_t floors[3];
    };
    const Case cases[] = {
        {"down a step and off a ledge", {0, 1024, 9216}},
        {"up two steps", {0, -768, -1536}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WorldBuilder world;
        for (int k = 0; k < 3; k++)
            world.add({box(k * 4096, 0, (k + 1) * 4096, 4096)}, c.floors[k], -32768);
        build(world);
        int16_t i = actor(ENEMY, 1000, 2048);
        sprites[i].z = -256;
        sprites[i].angle = 0;
        sprites[i].vel_x = 200;
        give_move(i, 200, 0, 0x0002);
        // a step up is climbed by the fall of the tick after the move onto it
        // 100 a tick on average: into the last room, short of its far wall
        for (int tick = 0; tick < 100; tick++) {
            move_after_script(i);
            actor_fall(i);
            const SpriteRecord &s = sprites[i];
            ASSERT_GE(s.sector, 0);
            ASSERT_LE(s.z, eng_floor_z_at(s.sector, s.x, s.y)) << "below the floor at tick " << tick;
        }
        actor_fall(i);
        EXPECT_EQ(sprites[i].sector, 2);
        EXPECT_EQ(sprites[i].z, c.floors[2] - 256);
        EXPECT_EQ(sprites[i].vel_z, 0);
    }
}

} // namespace
