// Player doubles, player bodies and holo doubles on small maps.
#include "actors/tests/move_fixture.h"
#include "level/level.h"

namespace {

constexpr int16_t TILE_DOUBLE = 1420;

class BodiesTest : public MoveTest {
protected:
    void SetUp() override
    {
        rooms(2);
        cheat_invulnerable = 0;
        max_player_health = 100;
    }

    // player 1 with a body of its own, in the chain after player 0
    int16_t second_player(int32_t x, int32_t y, uint8_t size_y)
    {
        // Built by hand, field by field, so that the body and the player record agree on position
        // and on each other's number.
        int16_t b = eng_alloc_sprite(0, STAT_PLAYER);
        SpriteRecord &s = sprites[b];
        s.tile = 1405;
        s.x = x;
        s.y = y;
        s.size_x = 42;
        s.size_y = size_y;
        s.strength = 100;
        s.vel_y = 1;
        PlayerState &p = players[1];
        p.sprite = b;
        p.x = p.prev_x = x;
        p.y = p.prev_y = y;
        p.z = p.prev_z = players[0].z;
        // Sprite numbers start at 0, so none has to be written as -1.
        p.holo_sprite = p.camera_sprite = p.stomp_target = -1;
        // The chain runs 0, 1, end. Both links and the player count must change together for the
        // second player to be found.
        player_chain_next[0] = 1;
        player_chain_next[1] = -1;
        players_in_game = 2;
        return b;
    }

    // Puts player 0 in sector 0 with tag 1 and its double in sector 1. The player's last step is
    // +100 in x and -100 in y, which is what the double should copy.
    int16_t wading_double()
    {
        sectors[0].lotag = 1;
        PlayerState &p = players[0];
        p.sector = 0;
        p.held_by_sprite = -1;
        p.x = 5000;
        p.prev_x = 4900;
        p.y = 3000;
        p.prev_y = 3100;
        int16_t d = eng_alloc_sprite(1, STAT_PLAYER_DOUBLE);
        sprites[d].tile = TILE_DOUBLE;
        sprites[d].x = 9000;
        sprites[d].y = 3000;
        sprites[d].parent_sprite = body;
        p.double_sprite = d;
        sectors[1].floor_z = 4096;
        sectors[1].ceiling_z = -20000;
        return d;
    }
};

TEST_F(BodiesTest, DoubleFollowsTheLastStepShownOnTheTransporterHiddenElsewhere)
{
    int16_t d = wading_double();
    PlayerState &p = players[0];
    p.standing_on_floor = 1;
    p.on_transporter = 1;
    p.angle = 300;
    // One below the last frame, so that the first tick shows 8 and the second shows the wrap to 0.
    actors[d].t[0] = 7;
    actor_tick_player_dummies();
    EXPECT_EQ(sprites[d].x, 9100);
    EXPECT_EQ(sprites[d].y, 2900);
    // z grows downward, so this is 6912 below the ceiling, at -13088.
    EXPECT_EQ(sprites[d].z, -20000 + 6912);
    EXPECT_EQ(sprites[d].cstat, 0x0101);
    EXPECT_EQ(sprites[d].angle, 300);
    EXPECT_EQ(actors[d].t[0], 8);
    actor_tick_player_dummies();
    EXPECT_EQ(actors[d].t[0], 0) << "the frame counter wraps after 8";

    p.on_transporter = 0;
    actor_tick_player_dummies();
    EXPECT_EQ(sprites[d].z, 4096);
    EXPECT_EQ(sprites[d].cstat, CSTAT_INVISIBLE);
    // The tick leaves the player's previous position alone, so the same step is added each time:
    // 9000 + 3 * 100.
    EXPECT_EQ(sprites[d].x, 9300);
    sectors[1].lotag = 2;   // under water it keeps its height
    sprites[d].z = 1000;
    actor_tick_player_dummies();
    EXPECT_EQ(sprites[d].z, 1000);
    EXPECT_EQ(sprites[d].sector, 1);
}

TEST_F(BodiesTest, DoubleGoesWhenThePlayerLeavesTheWaterDiesOrIsHeld)
{
    // Each row breaks one condition for keeping the double. The lambdas capture nothing, which
    // lets them convert to plain function pointers.
    struct Case {
        const char *what;
        void (*make)(PlayerState &p, SpriteRecord &body);
    } cases[] = {
        {"out of the water", [](PlayerState &p, SpriteRecord &) { sectors[0].lotag = 0; }},
        {"dead", [](PlayerState &, SpriteRecord &b) { b.strength = 0; }},
        {"held", [](PlayerState &p, SpriteRecord &) { p.held_by_sprite = 3; }},
        {"eye outside the map", [](PlayerState &p, SpriteRecord &) { p.sector = -1; }},
    };
    for (const Case &c : cases) {
        // The previous row left its change behind and lost its double, so the world is built anew.
        SetUp();
        int16_t d = wading_double();
        // This tick must keep the double, which ties its removal in the next one to the row's
        // change.
        actor_tick_player_dummies();
        ASSERT_EQ(sprites[d].status, STAT_PLAYER_DOUBLE) << c.what;
        c.make(players[0], sprites[body]);
        actor_tick_player_dummies();
        EXPECT_EQ(sprites[d].status, ENG_FREE_LIST) << c.what;
        EXPECT_EQ(players[0].double_sprite, -1) << c.what;
    }
}

TEST_F(BodiesTest, BodyScriptDistanceAndTheStomp)
{
    // alone: distance 0 and no stomp, however small anyone is
    sprites[body].size_y = 42;
    actor_tick_player_bodies();
    EXPECT_EQ(player_distance, 0);
    EXPECT_EQ(players[0].stomp_ticks, 0);

    // a shrunk living player close by is stomped
    int16_t other = second_player(4096 + 500, 4096, 20);
    // The other body is 500 away and 20 high against 42 here, so player 0 starts the stomp and
    // player 1 does not.
    actor_tick_player_bodies();
    EXPECT_EQ(players[0].stomp_ticks, 1);
    EXPECT_EQ(players[0].weapon_switch, -1);
    EXPECT_EQ(players[0].stomp_target, other);
    EXPECT_EQ(players[1].stomp_ticks, 0) << "the small one stomps nobody";

    // no other living player: the script gets the far distance, nobody is stomped
    players[0].stomp_ticks = 0;
    players[0].stomp_target = -1;
    // Player 1 stays in the chain with a dead body. That differs from playing alone: the distance
    // becomes the largest 32-bit value instead of 0.
    sprites[other].strength = 0;
    eng_free_sprite(other);
    actor_tick_player_bodies();
    EXPECT_EQ(player_distance, 2147483647);
    EXPECT_EQ(players[0].stomp_ticks, 0);
    EXPECT_EQ(players[0].stomp_target, -1);
}

TEST_F(BodiesTest, DeadViewStaysAtTheBodyAndTurnsHalfWayToALiveAttacker)
{
    SpriteRecord &b = sprites[body];
    b.strength = 0;
    b.z = -2000;
    int16_t attacker = actor(ENEMY, 4096, 4096 + 2000);   // straight along +y: angle 512
    PlayerState &p = players[0];
    p.attacker_sprite = attacker;
    p.angle = 0;
    actor_tick_player_bodies();
    EXPECT_EQ(p.x, b.x);
    EXPECT_EQ(p.y, b.y);
    // The eye sits 5120 above the body, at -7120.
    EXPECT_EQ(p.z, -2000 - 5120);
    EXPECT_EQ(p.angle, 256);
    EXPECT_EQ(b.angle, 256) << "the body takes the view's facing";
    actor_tick_player_bodies();
    // Each tick covers half of what is left to 512: 0 to 256, then 256 to 384.
    EXPECT_EQ(p.angle, 384);
    eng_free_sprite(attacker);
    actor_tick_player_bodies();
    EXPECT_EQ(p.angle, 384) << "the turn stops when the attacker is gone";
}

TEST_F(BodiesTest, BodyUnderOpenSpaceDiesUnlessInvulnerable)
{
    sectors[0].ceiling_flags = SURF_SKY;
    sectors[0].ceiling_tile = 80;
    cheat_invulnerable = 1;
    // Starts below the maximum of 100 set in SetUp, so that the refill can be seen.
    sprites[body].strength = 40;
    actor_tick_player_bodies();
    EXPECT_EQ(sprites[body].strength, 100) << "the cheat keeps full health";
    EXPECT_EQ(sprites[body].cstat, 0x0101);
    EXPECT_EQ(players[0].jetpack_amount, 1599);
    EXPECT_EQ(actors[body].hit_owner, body);
    cheat_invulnerable = 0;
    // Same sector and ceiling with the cheat off: one tick takes the strength from 100 to 0.
    actor_tick_player_bodies();
    EXPECT_EQ(sprites[body].strength, 0);
}

TEST_F(BodiesTest, BodyOfAPlayerAtACameraStandsWhereThePlayerWas)
{
    PlayerState &p = players[0];
    p.camera_sprite = 5;
    p.prev_x = 3000;
    p.prev_y = 2000;
    p.prev_z = -9728;
    p.prev_angle = 700;
    sectors[0].floor_shade = 20;
    sprites[body].shade = 0;
    // A marker value. The script's tick would overwrite the distance, so finding it unchanged
    // shows that no script ran.
    player_distance = 12345;
    actor_tick_player_bodies();
    EXPECT_EQ(sprites[body].x, 3000);
    EXPECT_EQ(sprites[body].y, 2000);
    EXPECT_EQ(sprites[body].z, 0);
    EXPECT_EQ(actors[body].prev_z, 0);
    EXPECT_EQ(sprites[body].angle, 700);
    EXPECT_EQ(sprites[body].shade, 10) << "half way to the floor's shade";
    actor_tick_player_bodies();
    // Halving the gap to 20 gives 10 first and then 15.
    EXPECT_EQ(sprites[body].shade, 15);
    EXPECT_EQ(player_distance, 12345) << "no script runs at a camera";
}

TEST_F(BodiesTest, HoloDoubleGrowsSlidesSettlesAndGoesWithTheKey)
{
    PlayerState &p = players[0];
    p.angle = 0;
    int16_t h = eng_alloc_sprite(0, STAT_PLAYER);
    SpriteRecord &s = sprites[h];
    s.tile = 1405;
    s.x = s.y = 2000;
    s.z = 0;
    s.parent_sprite = -1;
    s.vel_y = 0;
    s.radius = 32;
    s.size_x = s.size_y = 0;
    // This link keeps the double alive; without it the next tick frees the sprite.
    p.holo_sprite = h;
    std::vector<int> widths;
    for (int t = 0; t < 14; t++) {
        actor_tick_player_bodies();
        widths.push_back(s.size_x);
    }
    // The width grows by 4 a tick, overshoots to 44 on the eleventh and then settles at 42.
    EXPECT_EQ(widths, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 42, 42, 42}));
    EXPECT_EQ(s.size_y, 36);
    EXPECT_EQ(s.strength, 8);
    EXPECT_GT(s.x, 2000) << "it slid forward for eight ticks";
    p.angle = 100;
    int32_t x = s.x;
    actor_tick_player_bodies();
    // The double turns against the player: a view angle of 100 gives 1947.
    EXPECT_EQ(s.angle, 2047 - 100);
    EXPECT_EQ(s.x, x);
    // With the previous position equal to the current one, no step is left over once the double
    // has settled.
    EXPECT_EQ(actors[h].prev_x, x);
    p.holo_sprite = -1;
    actor_tick_player_bodies();
    EXPECT_EQ(s.status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[body].status, STAT_PLAYER) << "a player body is never freed";
}

} // namespace
