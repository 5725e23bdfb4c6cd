// Computer players: the path search over sectors, range keeping, sidesteps
// and the blocked counter, each in a small world built for it.
#include "player/tests/player_fixture.h"

namespace {

struct BotTest : PlayerWorld {
    void SetUp() override
    {
        PlayerWorld::SetUp();
        std::memset(bot_states, 0, sizeof bot_states);
        bot_random_seed = 7;
        eng_frames_shown = 1;           // no periodic sight check unless a test asks
        game_clock.store(0);
    }
    // player 0 is the bot, player 1 its target
    void two_players(int16_t bot_sector, int32_t bx, int32_t by, int16_t target_sector, int32_t tx, int32_t ty)
    {
        add_player(0, bot_sector, bx, by);
        add_player(1, target_sector, tx, ty);
        player_chain_next[0] = 1;
        players_in_game = 2;
    }
    PlayerInput run(int16_t p = 0)
    {
        PlayerInput in;
        bot_build_input(p, &in);
        return in;
    }
    int64_t toward_target(const PlayerInput &in) const
    {
        const SpriteRecord &b = sprites[players[0].sprite], &t = sprites[players[1].sprite];
        return int64_t(in.move_x) * (t.x - b.x) + int64_t(in.move_y) * (t.y - b.y);
    }
    int64_t across_target(const PlayerInput &in) const
    {
        const SpriteRecord &b = sprites[players[0].sprite], &t = sprites[players[1].sprite];
        return int64_t(in.move_x) * (t.y - b.y) - int64_t(in.move_y) * (t.x - b.x);
    }
};

// an L of three rooms: A, then B to its right, then C above B; from A the
// target in C is round the corner
struct CorridorTest : BotTest {
    int16_t A, B, C;
    void build(int32_t b_ceiling = -16384, bool c_joined = true)
    {
        A = world.add({box(0, 0, 1024, 1024)});
        B = world.add({box(1024, 0, 2048, 1024)}, 0, b_ceiling);
        C = world.add({c_joined ? box(1024, 1024, 2048, 2048) : box(5000, 5000, 6000, 6000)});
        world.build();
        two_players(A, 200, 200, C, c_joined ? 1300 : 5500, c_joined ? 1900 : 5500);
    }
    int16_t wall_into(int16_t from, int16_t to) const
    {
        for (int16_t w = sectors[from].first_wall; w < sectors[from].first_wall + sectors[from].wall_count; w++)
            if (walls[w].other_sector == to)
                return w;
        return -1;
    }
};

TEST_F(CorridorTest, PathGoesThroughTheMiddleRoomTo64UnitsPastItsWall)
{
    build();
    PlayerInput in = run();
    const BotState &b = bot_states[0];
    EXPECT_EQ(b.target_player, 1);
    EXPECT_EQ(b.goal_sector, B);
    EXPECT_EQ(b.goal_wall, wall_into(A, B));
    // the A-B wall runs along x = 1024 from y 0 to 1024; the point lies 64 off its middle
    EXPECT_EQ(b.goal_y, 512);
    EXPECT_EQ(std::abs(b.goal_x - 1024), 64);
    EXPECT_EQ(b.goal_sprite, -1);
    EXPECT_EQ(in.bits & INPUT_FIRE, 0u);    // out of sight
    EXPECT_GT(in.move_x, 0);                // off toward the way out
}

TEST_F(CorridorTest, ALowCeilingClosesTheWay)
{
    build(-7168 + 1);                   // one unit short of the opening it needs
    run();
    EXPECT_EQ(bot_states[0].goal_sector, -1);
    EXPECT_EQ(bot_states[0].goal_wall, -1);
    SetUp();
    world = WorldBuilder{};
    build(-7168);                       // just tall enough
    run();
    EXPECT_EQ(bot_states[0].goal_sector, B);
}

TEST_F(CorridorTest, TransporterPairLeadsToARoomNoWallReaches)
{
    build(-16384, false);
    int16_t there = eng_alloc_sprite(C, 9);
    sprites[there] = SpriteRecord{};
    sprites[there].x = sprites[there].y = 5200;
    sprites[there].sector = C;
    sprites[there].lotag = 7;
    int16_t here = eng_alloc_sprite(A, 9);
    sprites[here] = SpriteRecord{};
    sprites[here].x = sprites[here].y = 800;
    sprites[here].sector = A;
    sprites[here].lotag = 7;
    sprites[here].parent_sprite = -1;   // a broken partner first: nothing, and no harm
    run();
    EXPECT_EQ(bot_states[0].goal_sector, -1);
    sprites[here].parent_sprite = there;
    run();
    EXPECT_EQ(bot_states[0].goal_sector, C);
    EXPECT_EQ(bot_states[0].goal_wall, sectors[A].first_wall);  // A has no wall into C
}

TEST_F(BotTest, RangeKeepingWeaveAndHeldFire)
{
    int16_t room = world.add({box(-20000, -20000, 20000, 20000)}, 0, -65536);
    world.build();
    struct Case {
        int32_t distance;
        bool shrunk;
        bool closer;
    };
    for (Case c : {Case{3000, false, true}, Case{500, false, false}, Case{3000, true, true},
                   Case{200, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.shrunk ? " shrunk" : ""));
        SetUp();
        world.build();
        two_players(room, 0, 0, room, c.distance * 3 / 5, c.distance * 4 / 5);
        players[0].weapon = 1;
        players[1].weapon = 0;          // keep 1024
        if (c.shrunk)
            sprites[players[1].sprite].size_y = 20;
        game_clock.store(333);
        PlayerInput in = run();
        EXPECT_EQ(in.bits & INPUT_FIRE ? 1 : 0, c.shrunk ? 0 : 1);
        EXPECT_EQ(toward_target(in) > 0, c.closer);
        EXPECT_NE(in.bits & INPUT_MOUSE_AIMING, 0u);
        if (c.shrunk) {
            EXPECT_LE(std::abs(across_target(in)), int64_t(c.distance) * 2);   // no weave
            EXPECT_EQ((in.bits & INPUT_QUICK_KICK) != 0, c.distance < 256);
        } else {
            EXPECT_GT(std::abs(across_target(in)), int64_t(c.distance) * 100);  // it weaves
        }
    }
}

TEST_F(BotTest, NearTargetsAreNotOverflowedIntoTheWrongDirection)
{
    int16_t room = world.add({box(-20000, -20000, 20000, 20000)}, 0, -65536 * 8);
    world.build();
    two_players(room, 0, 0, room, 3, 0);
    players[0].weapon = 4;                          // keep 2560
    sprites[players[1].sprite].z -= 65536 * 4;      // far above: keep |dz| >> 4
    PlayerInput in = run();
    EXPECT_LT(in.move_x, 0);                        // away, clamped rather than wrapped
    EXPECT_EQ(in.move_x, -32768);
}

// the target dead and the goal at the bot's own place: only the sidestep moves it
struct SidestepTest : BotTest {
    int16_t room;
    void SetUp() override
    {
        BotTest::SetUp();
        room = world.add({box(-2000, -20000, 20000, 20000)}, 0, -65536);
        world.build();
        two_players(room, 0, 0, room, 15000, 15000);
        players[1].death_angle = 512;
        bot_states[0].goal_sprite = 99;             // no pickup hunt
    }
    int16_t rocket(int32_t x, int32_t y, int16_t vel)
    {
        int16_t r = eng_alloc_sprite(room, 4);
        sprites[r] = SpriteRecord{};
        sprites[r].x = x;
        sprites[r].y = y;
        sprites[r].z = sprites[players[0].sprite].z - 4096;
        sprites[r].sector = room;
        sprites[r].tile = 2605;
        sprites[r].angle = 1024;        // toward -x, at the bot
        sprites[r].vel_x = vel;
        sprites[r].status = 4;
        return r;
    }
};

TEST_F(SidestepTest, ARocketPushesAcrossItsFlightAndHarderWhenItPassesClose)
{
    EXPECT_EQ(run().move_y, 0);         // nothing flying: no move at all
    int16_t r = rocket(1200, 100, 400);
    PlayerInput above = run();
    EXPECT_EQ(above.move_x, 0);
    EXPECT_NE(above.move_y, 0);
    sprites[r].y = -100;
    PlayerInput below = run();
    EXPECT_EQ(below.move_y, -above.move_y);

    // far away and slow: only where its flight ends (the wall behind the bot) is near
    sprites[r].x = 15000;
    sprites[r].vel_x = 16;
    PlayerInput ending = run();
    EXPECT_NE(ending.move_y, 0);
    EXPECT_LT(std::abs(ending.move_y), std::abs(below.move_y));
}

TEST_F(BotTest, BlockedByAHighStepJumpsOpensKicksAndForgets)
{
    int16_t low = world.add({box(-1024, -1024, 1024, 1024)}, 0, -65536);
    int16_t high = world.add({box(1024, -1024, 3072, 1024)}, -20000, -65536);
    world.build();
    two_players(low, 900, 0, high, 2500, 0);
    players[1].death_angle = 1;         // dead: no attack
    players[0].vel_x = 400 << 14;       // 400 units a tick, into the step
    BotState &b = bot_states[0];
    b.goal_x = -900;                    // the pickup goal, well away from the bot
    uint32_t seed = random_seed;
    std::vector<uint32_t> bits;
    for (int call = 1; call <= 34; call++) {
        b.goal_sprite = 99;
        bits.push_back(run().bits);
    }
    EXPECT_EQ(random_seed, seed);       // the world's sequence untouched
    for (int call = 1; call <= 33; call++) {
        SCOPED_TRACE(call);
        uint32_t in = bits[size_t(call - 1)];
        EXPECT_EQ((in & INPUT_JUMP) != 0, call == 4);
        EXPECT_EQ((in & INPUT_CROUCH) != 0, false);
        EXPECT_EQ((in & INPUT_OPEN) != 0, call == 2);
        EXPECT_EQ((in & INPUT_QUICK_KICK) != 0, call == 17);
    }
    EXPECT_EQ(b.stuck_count, 1);        // reset on the 33rd, counting again on the 34th
    EXPECT_EQ(b.goal_sprite, -1);
}

TEST_F(BotTest, PickupWorth)
{
    int16_t room = world.add({box(-1024, -1024, 1024, 1024)});
    world.build();
    add_player(0, room, 0, 0);
    max_ammo_table[2] = 200;
    players[0].ammo[2] = 200;
    sprites[players[0].sprite].strength = 100;
    max_player_health = 150;
    EXPECT_EQ(bot_pickup_value(0, 23), 200);
    EXPECT_EQ(bot_pickup_value(0, 40), 0);      // full of that ammunition
    players[0].ammo[2] = 199;
    EXPECT_EQ(bot_pickup_value(0, 40), 10);
    EXPECT_EQ(bot_pickup_value(0, 51), 0);      // health 100 is not below 100
    EXPECT_EQ(bot_pickup_value(0, 100), 50);    // but below the maximum
    EXPECT_EQ(bot_pickup_value(0, 30), 0);
    players[0].medkit_amount = 100;
    EXPECT_EQ(bot_pickup_value(0, 53), 0);
}

} // namespace
