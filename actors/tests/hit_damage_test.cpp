// Pending hits, radius damage and crushing on small worlds built in code.
#include <gtest/gtest.h>

#include "actors/actors.h"
#include "engine/tests/fixture.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "script/tests/interp_fixture.h"
#include "shell/shell.h"

namespace {

constexpr int16_t TARGET_TILE = 3001;   // no script, hurt through its blocking bits

class HitTest : public InterpTest {
protected:
    int16_t blast = -1;

    void SetUp() override
    {
        InterpTest::SetUp();
        friendly_fire = 0;
        cheat_pass_walls = 0;
        blast = make_actor(1670, STAT_EFFECT);
        sprites[blast].x = sprites[blast].y = 4096;
        sprites[blast].strength = 0;
    }

    int16_t target(int32_t x, int32_t y, int16_t sector = 0)
    {
        int16_t t = make_actor(TARGET_TILE, STAT_ACTIVE, sector);
        sprites[t].x = x;
        sprites[t].y = y;
        sprites[t].cstat = 0x0101;
        sprites[t].strength = 100;
        return t;
    }
};

TEST_F(HitTest, ScriptTakesThePendingHitAndLosesHealth)
{
    compile("ifhitweapon { ifdead killit }");
    int16_t i = make_actor();
    sprites[i].strength = 30;
    actors[i].hit_tile = 2595;
    actors[i].hit_damage = 12;
    run(i);
    EXPECT_EQ(sprites[i].strength, 18);
    EXPECT_EQ(actors[i].hit_damage, -1);
    EXPECT_FALSE(freed(i));
    actors[i].hit_damage = 19;   // below zero is dead
    run(i);
    EXPECT_TRUE(freed(i));
    // nothing pending: no hit to take, health untouched
    int16_t k = make_actor();
    run(k);
    EXPECT_EQ(sprites[k].strength, 10);
}

TEST_F(HitTest, DamageFallsOffByBandAndStopsAtReach)
{
    const int32_t r = 3000;
    struct Case {
        int32_t dx;
        int32_t lo, hi;   // damage dealt lies in [lo, hi)
    } cases[] = {
        {0 + 1, 30, 40},           // inner band
        {r / 3 - 1, 30, 40},
        {r / 3, 20, 30},           // exactly a third falls in the middle band
        {2 * r / 3 - 1, 20, 30},
        {2 * r / 3, 10, 20},
        {r - 1, 10, 20},
        {r, -1, -1},               // at the reach nothing is dealt
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dx);
        int16_t t = target(4096 + c.dx, 4096);
        ASSERT_EQ(game_sprite_dist3d(blast, t), c.dx);
        actor_radius_damage(blast, r, 10, 20, 30, 40);
        if (c.lo < 0) {
            EXPECT_EQ(actors[t].hit_damage, -1);
        } else {
            EXPECT_GE(actors[t].hit_damage, c.lo);
            EXPECT_LT(actors[t].hit_damage, c.hi);
            EXPECT_EQ(actors[t].hit_tile, 1670);
            EXPECT_EQ(actors[t].hit_angle, 0);
        }
        eng_free_sprite(t);
    }
    // equal bounds deal exactly the value in every band
    for (int32_t dx : {10, r / 2, r - 10}) {
        int16_t t = target(4096, 4096 + dx);
        actor_radius_damage(blast, r, 10, 10, 10, 10);
        EXPECT_EQ(actors[t].hit_damage, 10);
        EXPECT_EQ(actors[t].hit_angle, 512);
        eng_free_sprite(t);
    }
}

TEST_F(HitTest, BlastRecordsOwnerAndKnocksBack)
{
    int16_t shooter = make_actor(TEST_TILE, STAT_ACTIVE);
    sprites[blast].parent_sprite = shooter;
    sprites[blast].strength = 25;
    int16_t t = target(4596, 4096);
    sprites[t].vel_x = -50;
    actor_radius_damage(blast, 2048, 5, 5, 5, 5);
    EXPECT_EQ(actors[t].hit_owner, shooter);
    EXPECT_EQ(sprites[t].vel_x, 100);   // backward speed dropped first
    // a sprite that blocks nothing and is no enemy is out of reach of harm
    int16_t prop = target(4196, 4096);
    sprites[prop].cstat = 0;
    actor_radius_damage(blast, 2048, 5, 5, 5, 5);
    EXPECT_EQ(actors[prop].hit_damage, -1);
}

TEST_F(HitTest, APlayersBodyIsMeasuredFromItsEyes)
{
    // 1000 across; the eyes 9728 over the feet count 608 in height
    sprites[blast].z = -9728;
    sprites[body].cstat = 0x0101;
    for (int32_t body_z : {0, -9728}) {
        SCOPED_TRACE(body_z);
        eng_place_sprite(body, 5096, 4096, body_z);
        actors[body].hit_damage = -1;
        actor_radius_damage(blast, 1100, 10, 10, 10, 10);
        // eyes level with the blast: 1000 away; feet level with it: 1170
        EXPECT_EQ(actors[body].hit_damage, body_z == 0 ? 10 : -1);
    }
}

TEST_F(HitTest, WallBlocksTheBlast)
{
    // two rooms touching at no opening: the second is out of sight
    WorldBuilder world;
    world.add({box(0, 0, 8192, 8192)}, 0, -32768);
    world.add({box(8256, 0, 16384, 8192)}, 0, -32768);
    world.build();
    blast = make_actor(1670, STAT_EFFECT);
    sprites[blast].x = 7800;
    sprites[blast].y = 4096;
    int16_t near = target(7000, 4096, 0);
    int16_t far = target(8600, 4096, 1);
    actor_radius_damage(blast, 4000, 10, 10, 10, 10);
    EXPECT_EQ(actors[near].hit_damage, 10);
    EXPECT_EQ(actors[far].hit_damage, -1);
}

TEST_F(HitTest, ShrinkBlastMarksWithoutDamage)
{
    sprites[blast].tile = 1646;
    sprites[blast].strength = 5;
    int16_t t = target(4096, 5096);
    actors[t].hit_damage = 7;
    actor_radius_damage(blast, 2048, 10, 20, 30, 40);
    EXPECT_EQ(actors[t].hit_tile, 1646);
    EXPECT_EQ(actors[t].hit_angle, 512);
    EXPECT_EQ(actors[t].hit_damage, 7);
    sprites[blast].strength = 0;
    actor_radius_damage(blast, 2048, 10, 20, 30, 40);
    EXPECT_EQ(actors[t].hit_damage, 0);
    // a small sprite keeps a harmless shrink hit pending
    sprites[t].size_x = 20;
    EXPECT_EQ(actor_take_hit(t), -1);
    EXPECT_EQ(actors[t].hit_damage, 0);
    sprites[t].size_x = 32;
    EXPECT_EQ(actor_take_hit(t), 1646);
}

TEST_F(HitTest, PlayerHitRules)
{
    PlayerState &p = players[0];
    ActorExtraRecord &a = actors[body];
    a.hit_tile = 1670;
    a.hit_damage = 10;
    a.hit_angle = 1664;                    // off every axis: each push shows its sign
    a.hit_owner = -1;
    EXPECT_EQ(actor_take_hit(body), 1670);
    EXPECT_EQ(sprites[body].strength, 90);
    EXPECT_EQ(p.vel_x, 4 * 10 * eng_cos(1664));   // blasts push twice as hard as shots
    EXPECT_EQ(p.vel_y, 4 * 10 * eng_sin(1664));
    EXPECT_GT(p.vel_x, 0);
    EXPECT_LT(p.vel_y, p.vel_x * -2);

    // co-op without friendly fire: another player's hit waits, and is retried
    int16_t other = eng_alloc_sprite(0, STAT_PLAYER);
    sprites[other] = sprites[body];
    sprites[other].vel_y = 1;
    game_type = 1;
    a.hit_tile = 2595;
    a.hit_damage = 10;
    a.hit_owner = other;
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(actor_take_hit(body), -1);
        EXPECT_EQ(a.hit_damage, 10);
    }
    friendly_fire = 1;
    sprites[body].strength = 5;
    EXPECT_EQ(actor_take_hit(body), 2595);
    EXPECT_EQ(sprites[body].strength, 0);   // killed: health held at zero
    EXPECT_EQ(p.attacker_sprite, other);
    EXPECT_EQ(p.last_hurt_by, 1);
    EXPECT_EQ(a.hit_owner, body);

    cheat_invulnerable = 1;
    sprites[body].strength = 50;
    a.hit_damage = 10;
    EXPECT_EQ(actor_take_hit(body), -1);
    a.hit_tile = 1646;
    EXPECT_EQ(actor_take_hit(body), 1646);
    EXPECT_EQ(sprites[body].strength, 40);
}

TEST_F(HitTest, Squishing)
{
    struct Case {
        int32_t height;
        uint8_t pal;
        int16_t lotag;
        int32_t result;
        bool hit_pending;
    } cases[] = {
        {3072, 0, 0, 0, false},
        {3071, 0, 0, 1, false},
        {1000, 0, 23, 0, false},
        {8191, 1, 0, 0, true},                  // gets a small hit instead
        {8191, 1, int16_t(0x8000), 0, false},
        {8192, 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        sectors[0].ceiling_z = -c.height;
        sectors[0].lotag = c.lotag;
        int16_t i = make_actor();
        sprites[i].pal = c.pal;
        EXPECT_EQ(actor_check_squished(i, 0), c.result);
        EXPECT_EQ(actors[i].hit_damage, c.hit_pending ? 1 : -1);
        eng_free_sprite(i);
    }
    sectors[0].ceiling_z = -100;
    sectors[0].lotag = 0;
    EXPECT_EQ(actor_check_squished(body, 0), 1);
    cheat_pass_walls = 1;
    EXPECT_EQ(actor_check_squished(body, 0), 0);
}

}  // namespace
