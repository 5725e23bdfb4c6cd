// Projectiles in flight: speed, hits on walls, planes and sprites, mirrors,
// the rocket's fuse, water and replaying a run.
#include "actors/tests/projectile_fixture.h"

namespace {

constexpr int32_t MID = -8192;       // well between floor and ceiling

TEST_F(ProjectileTest, FliesAlongItsAngleAtItsSpeedAndSavesTheOldPosition)
{
    int16_t k = shot(1646, 1000, 2000, MID, 512, 768, 400);
    actor_tick_projectiles();
    // the clipped move goes half the step each tick
    EXPECT_EQ(sprites[k].x, 1000);
    EXPECT_EQ(sprites[k].y, 2384);
    EXPECT_EQ(sprites[k].z, MID + 200);
    EXPECT_EQ(actors[k].prev_y, 2000);
    actor_tick_projectiles();
    EXPECT_EQ(sprites[k].y, 2768);
    EXPECT_EQ(actors[k].prev_y, 2384);
}

TEST_F(ProjectileTest, WallHitReactsAndLeavesTheImpactOfItsKind)
{
    struct Case {
        int16_t tile;
        int16_t impact;              // -1: none of its own
    } cases[] = {{1646, 1656}, {2605, 1890}, {1625, -1}, {1636, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tile);
        SetUp();
        int16_t w = wall_at(1, 16384, 0);
        walls[w].tile = 297;
        int16_t k = shot(c.tile, 15000, 4096, MID, 0, 644);
        EXPECT_LT(run_until_gone(k), 20);
        EXPECT_EQ(walls[w].tile, 362) << "the wall's hit reaction";
        if (c.impact >= 0) {
            int16_t e = find_tile(c.impact);
            ASSERT_GE(e, 0);
            EXPECT_LT(sprites[e].x, 16384);
        }
        EXPECT_EQ(count_tile(1656) + count_tile(1890), c.impact >= 0 ? 1 : 0);
    }
}

TEST_F(ProjectileTest, FastShotNeverPassesAWall)
{
    int16_t w = wall_at(1, 16384, 0);
    walls[w].tile = 297;
    int16_t k = shot(2605, 500, 2000, MID, 0, 32767);
    for (int t = 0; t < 10 && !gone(k); t++) {
        actor_tick_projectiles();
        if (!gone(k)) {
            ASSERT_LT(sprites[k].x, 16384);
        }
    }
    EXPECT_TRUE(gone(k));
    EXPECT_EQ(walls[w].tile, 362);
    int16_t e = find_tile(1890);
    ASSERT_GE(e, 0);
    EXPECT_LT(sprites[e].x, 16384);
}

TEST_F(ProjectileTest, RocketOnFloorAndCeiling)
{
    // down onto the floor: explosion and the scorch under it
    int16_t k = shot(2605, 2000, 2000, -3000, 0, 0, 4000);
    run_until_gone(k, 5);
    ASSERT_TRUE(gone(k));
    int16_t e = find_tile(1890);
    ASSERT_GE(e, 0);
    EXPECT_EQ(sprites[e].cstat & CSTAT_YFLIP, 0);
    EXPECT_EQ(count_tile(2219), 1);

    // up into a light: the light breaks, the explosion hangs flipped
    SetUp();
    sectors[0].ceiling_tile = 120;
    k = shot(2605, 2000, 2000, -30000, 0, 0, -4000);
    run_until_gone(k, 5);
    ASSERT_TRUE(gone(k));
    EXPECT_EQ(sectors[0].ceiling_tile, 121);
    e = find_tile(1890);
    ASSERT_GE(e, 0);
    EXPECT_NE(sprites[e].cstat & CSTAT_YFLIP, 0);
    EXPECT_EQ(count_tile(2219), 0);

    // up into open sky of palette 0: gone without a trace; a tinted sky explodes
    for (uint8_t pal : {0, 3}) {
        SetUp();
        sectors[0].ceiling_flags = SURF_SKY;
        sectors[0].ceiling_pal = pal;
        k = shot(2605, 2000, 2000, -30000, 0, 0, -4000);
        run_until_gone(k, 5);
        EXPECT_TRUE(gone(k));
        EXPECT_EQ(count_tile(1890), pal == 0 ? 0 : 1);
    }
}

TEST_F(ProjectileTest, SpriteHitsAndTheGlobThatOnlyStopsOnPlayers)
{
    int16_t enemy = actor(ENEMY, 3000, 2000);
    sprites[enemy].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    actors[enemy].hit_damage = -1;
    int16_t k = shot(1625, 1000, 2000, -2048, 0, 840);
    EXPECT_LT(run_until_gone(k), 10);
    EXPECT_EQ(actors[enemy].hit_tile, 1625);
    EXPECT_EQ(actors[enemy].hit_damage, 39);   // the 40 of the shot added to the -1 of none pending
    EXPECT_EQ(actors[enemy].hit_owner, body);

    // the glob does not hurt the enemy in its way: it waits there, whole
    SetUp();
    enemy = actor(ENEMY, 3000, 2000);
    sprites[enemy].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    actors[enemy].hit_damage = -1;
    int16_t owner = actor(ENEMY, 500, 6000);
    k = shot(1360, 1000, 2000, -2048, 0, 348);
    sprites[k].parent_sprite = owner;
    for (int t = 0; t < 20; t++)
        actor_tick_projectiles();
    EXPECT_EQ(actors[enemy].hit_damage, -1);
    EXPECT_EQ(sprites[k].vel_x, 348);
    int8_t shade = sprites[k].shade;
    actor_tick_projectiles();
    EXPECT_EQ(sprites[k].shade, shade) << "only a glob in free flight fades";

    // on the player it stops, hits and fades away where it stopped
    SetUp();
    place_player(3000, 2000);
    owner = actor(ENEMY, 500, 6000);
    k = shot(1360, 1000, 2000, -2048, 0, 348);
    sprites[k].parent_sprite = owner;
    actors[body].hit_damage = -1;
    for (int t = 0; t < 30 && sprites[k].vel_x != 0; t++)
        actor_tick_projectiles();
    EXPECT_EQ(sprites[k].vel_x, 0);
    EXPECT_EQ(actors[body].hit_tile, 1360);
    int32_t x = sprites[k].x;
    EXPECT_LT(run_until_gone(k, 60), 45);
    EXPECT_TRUE(gone(k));
    EXPECT_LT(x, 3000);
}

TEST_F(ProjectileTest, MirrorSendsTheShotBackAtItsShooter)
{
    int16_t w = wall_at(0, 0, 8192);      // the west wall, running north to south
    walls[w].over_tile = 560;
    // fired obliquely at the mirror: it leaves at the mirrored angle, where a
    // reflection of the wrong sign would send it on along the wall
    place_player(4096, 3127);
    int16_t k = shot(1646, 2500, 6000, -2048, 1152, 768);
    actors[body].hit_damage = -1;
    for (int t = 0; t < 10 && sprites[k].angle == 1152; t++)
        actor_tick_projectiles();
    ASSERT_FALSE(gone(k));
    EXPECT_EQ(sprites[k].angle, 1920);
    EXPECT_EQ(sprites[k].parent_sprite, k) << "it may now hit its shooter";
    EXPECT_EQ(count_tile(1630), 1);
    EXPECT_EQ(walls[w].over_tile, 560) << "a small shot does not break the mirror";
    EXPECT_LT(run_until_gone(k), 20);
    EXPECT_EQ(actors[body].hit_tile, 1646);
}

TEST_F(ProjectileTest, RocketFuseGoesOffNearItsTarget)
{
    int16_t target = actor(ENEMY, 5000, 2200);
    sprites[target].cstat = 0;               // nothing a move could touch
    actors[target].hit_damage = -1;
    int16_t k = shot(2605, 1000, 2000, MID, 0, 644);
    sprites[k].vel_y = target;
    EXPECT_LT(run_until_gone(k), 20);
    EXPECT_EQ(actors[target].hit_tile, 2605);
    int16_t e = find_tile(1890);
    ASSERT_GE(e, 0);
    EXPECT_LT(sprites[e].x, 5000);
    EXPECT_GT(sprites[e].x, 4400);

    // a target that has left the world sets off nothing
    SetUp();
    target = actor(ENEMY, 5000, 2200);
    k = shot(2605, 1000, 2000, MID, 0, 644);
    sprites[k].vel_y = target;
    eng_free_sprite(target);
    for (int t = 0; t < 20; t++)
        actor_tick_projectiles();
    EXPECT_FALSE(gone(k));
    EXPECT_GT(sprites[k].x, 5500);
}

TEST_F(ProjectileTest, RocketUnderWaterGoesAtHalfSpeedAndBubbles)
{
    sectors[0].lotag = 2;
    int16_t k = shot(2605, 1000, 2000, MID, 0, 644, 0, 14);
    for (int t = 0; t < 10; t++)
        actor_tick_projectiles();
    EXPECT_EQ(sprites[k].x, 1000 + 10 * 161);
    EXPECT_EQ(count_tile(2329), 0) << "no smoke trail";
    EXPECT_GT(count_tile(661), 0);

    // in dry air the same rocket trails smoke at full speed
    SetUp();
    k = shot(2605, 1000, 2000, MID, 0, 644, 0, 14);
    actor_tick_projectiles();
    EXPECT_EQ(sprites[k].x, 1322);
    EXPECT_EQ(count_tile(2329), 1);
    EXPECT_EQ(count_tile(661), 0);
}

TEST_F(ProjectileTest, SpitBlindsThePlayerItHits)
{
    eng_screen_width = 320;
    eng_screen_height = 200;
    place_player(3000, 2000);
    int16_t owner = actor(ENEMY, 500, 6000);
    int16_t k = shot(1636, 1000, 2000, -3000, 0, 292, -200);
    sprites[k].parent_sprite = owner;
    EXPECT_LT(run_until_gone(k), 20);
    const PlayerState &p = players[0];
    EXPECT_EQ(p.spit_ticks, 96);
    EXPECT_GE(p.spit_count, 3);
    EXPECT_LE(p.spit_count, 6);
    EXPECT_EQ(p.horizon, 32);
    EXPECT_EQ(p.recentre_ticks, 8);
    for (int b = 0; b < p.spit_count; b++) {
        EXPECT_LT(p.spit_x[b], 320);
        EXPECT_LT(p.spit_y[b], 200);
    }
}

TEST_F(ProjectileTest, SameStartSameRun)
{
    auto run = [this]() {
        SetUp();
        random_seed = 99;
        walls[wall_at(1, 16384, 0)].tile = 297;
        int16_t enemy = actor(ENEMY, 9000, 5000);
        sprites[enemy].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
        shot(2605, 1000, 1000, MID, 100, 644, 300, 30);
        shot(1641, 2000, 6000, MID, 300, 644, 500);
        sprites[find_tile(1641)].vel_y = 6;
        shot(1625, 3000, 3000, MID, 1900, 840, -600);
        shot(1636, 4000, 7000, MID, 200, 292, -400);
        uint64_t first = game_state_hash();
        for (int t = 0; t < 80; t++)
            actor_tick_projectiles();
        EXPECT_NE(game_state_hash(), first);
        return game_state_hash();
    };
    uint64_t a = run();
    EXPECT_EQ(run(), a);
}

TEST_F(ProjectileTest, KindsWithoutFlight)
{
    int16_t gone_at_once = shot(2521, 1000, 1000, MID, 0, 600);
    int16_t other = shot(1670, 1000, 1400, MID, 0, 600);
    int16_t still = shot(3000, 1000, 1800, MID, 0, 600);
    actor_tick_projectiles();
    EXPECT_TRUE(gone(gone_at_once));
    EXPECT_TRUE(gone(other));
    EXPECT_EQ(sprites[still].x, 1000) << "a tile of no kind is left alone";

    // the tongue reaches out from its owner, its tip biting in the middle of its life
    int16_t owner = actor(ENEMY, 2000, 2000);
    sprites[owner].angle = 512;
    sprites[owner].z = -4000;
    int16_t t = shot(1647, 0, 0, -4000, 0, 0);
    sprites[t].parent_sprite = owner;
    actors[t].t[1] = 512;
    actor_tick_projectiles();
    EXPECT_EQ(actors[t].t[0], 32);
    EXPECT_EQ(sprites[t].x, 2000);
    EXPECT_EQ(count_tile(1647), 33) << "32 segments beside the tongue";
    int16_t tip = find_tile(1861);
    ASSERT_GE(tip, 0);
    EXPECT_EQ(sprites[tip].y, 2000 + (32 * 16384 >> 9));
    EXPECT_EQ(sprites[tip].status, STAT_EFFECT);
    for (int k = 0; k < 60 && !gone(t); k++)
        actor_tick_projectiles();
    EXPECT_TRUE(gone(t));
}

} // namespace
