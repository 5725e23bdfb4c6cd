// The bouncing shard and the reflection off sloped planes.
#include "actors/tests/projectile_fixture.h"

namespace {

// the velocity in the units the reflection works in
int64_t energy(int16_t i)
{
    const SpriteRecord &s = sprites[i];
    // The shift by 10 rather than 14 leaves the horizontal speed 16 times finer, the scale of
    // vel_z: with a sine peak of 16384, a vel_x of 500 at angle 0 becomes 8000. The squares
    // outgrow 32 bits at high speeds, hence int64_t.
    int64_t vx = (int64_t(s.vel_x) * eng_cos(s.angle)) >> 10;
    int64_t vy = (int64_t(s.vel_x) * eng_sin(s.angle)) >> 10;
    return vx * vx + vy * vy + int64_t(s.vel_z) * s.vel_z;
}

TEST_F(ProjectileTest, FlatPlaneTurnsOnlyTheVerticalSpeed)
{
    // Positive z points down, so a fall of 3000 from z -1000 heads for the floor.
    int16_t k = shot(1641, 2000, 2000, -1000, 0, 500, 3000);
    actor_get_floor_ceiling(k);
    actor_bounce_off_slope(k);
    EXPECT_EQ(sprites[k].vel_z, -3000);
    EXPECT_EQ(sprites[k].vel_x, 500);
    EXPECT_EQ(sprites[k].angle, 0);
}

TEST_F(ProjectileTest, SlopeReflectsLikeAMirror)
{
    // The second case also tilts the ceiling, by a larger amount, to show that a shard in the
    // lower half reflects off the floor alone.
    struct Case {
        int32_t z;                    // which half of the room the shard is in
        int16_t floor_slope, ceiling_slope;
    } cases[] = {{-1000, 2048, 0}, {-1000, -1024, 9000}, {-30000, 0, 3000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.z);
        SetUp();
        sectors[0].floor_slope = c.floor_slope;
        sectors[0].ceiling_slope = c.ceiling_slope;
        // With no horizontal speed going in, any vel_x afterwards comes from the slope, and the
        // energy before the bounce is just 3000 * 3000 = 9000000.
        int16_t k = shot(1641, 2000, 2000, c.z, 0, 0, c.z < -16000 ? -3000 : 3000);
        actor_get_floor_ceiling(k);
        int64_t before = energy(k);
        actor_bounce_off_slope(k);
        // falling straight onto a slope sends it off sideways, away from the plane
        EXPECT_GT(sprites[k].vel_x, 0);
        // Integer rounding may shift the energy a little; one percent here is 90000.
        EXPECT_NEAR(double(energy(k)), double(before), before * 0.01);
        EXPECT_EQ(sprites[k].vel_z < 0, c.z > -16000);
        // the first wall runs along x: the slope tips the shard along y
        EXPECT_TRUE(sprites[k].angle == 512 || sprites[k].angle == 1536) << sprites[k].angle;
    }
}

TEST_F(ProjectileTest, ShardBouncesOffWallsUntilItsBouncesRunOut)
{
    walls[wall_at(1, 16384, 0)].tile = 297;
    // obliquely into the east wall, off it into the south wall of the first room
    int16_t k = shot(1641, 12000, 2000, -8192, 128, 4000);
    // For a shard vel_y holds the bounces left, and each one also halves the strength: 40, 20, 10.
    sprites[k].vel_y = 2;
    int bounces = 0, ticks = 0;
    int16_t angle = 128;
    // The east wall mirrors the angle to 1024 - 128 = 896, and the south wall turns that into 2048
    // - 896 = 1152. The break at two bounces keeps the index inside this array.
    const int16_t bounced[] = {896, 1152};
    while (!gone(k) && ticks < 40) {
        actor_tick_projectiles();
        ticks++;
        if (!gone(k) && sprites[k].angle != angle) {
            angle = sprites[k].angle;
            EXPECT_EQ(angle, bounced[bounces]);
            bounces++;
            ASSERT_EQ(count_tile(1630), 0);
            if (bounces == 2) {
                EXPECT_EQ(sprites[k].vel_y, 0);
                EXPECT_EQ(sprites[k].strength, 10);
                actor_tick_projectiles();
                EXPECT_TRUE(gone(k)) << "poofs on the tick after its last bounce";
                break;
            }
        }
    }
    EXPECT_EQ(bounces, 2);
    EXPECT_EQ(walls[wall_at(1, 16384, 0)].tile, 362) << "each bounce is a hit on the wall";
    int16_t poof = find_tile(1630);
    ASSERT_GE(poof, 0);
    EXPECT_EQ(sprites[poof].pal, 1);
    EXPECT_EQ(sprites[poof].size_x, 32);
}

TEST_F(ProjectileTest, ShardOffAMirrorKeepsItsStrengthAndBounces)
{
    int16_t w = wall_at(1, 16384, 0);
    walls[w].over_tile = 560;
    int16_t k = shot(1641, 12000, 2000, -8192, 1920, 4000);
    sprites[k].vel_y = 2;
    // Stopping at the first change of angle leaves exactly one reflection to check: 1024 - 1920
    // wraps around 2048 to 1152.
    for (int t = 0; t < 10 && sprites[k].angle == 1920; t++)
        actor_tick_projectiles();
    ASSERT_FALSE(gone(k));
    EXPECT_EQ(sprites[k].angle, 1152);
    EXPECT_EQ(sprites[k].strength, 40);
    EXPECT_EQ(sprites[k].vel_y, 2);
    EXPECT_EQ(count_tile(1630), 0) << "a shard is not sent back like a shot";
    EXPECT_EQ(sprites[k].parent_sprite, body);
}

TEST_F(ProjectileTest, ShardOffTheFloorLosesStrengthAndSize)
{
    int16_t k = shot(1641, 2000, 2000, -1000, 0, 300, 4000, 14);
    sprites[k].vel_y = 5;
    // Half the fall is applied per tick, so 4000 carries the shard 2000 down from z -1000 and it
    // meets the floor on the first tick.
    for (int t = 0; t < 5 && sprites[k].vel_z > 0; t++)
        actor_tick_projectiles();
    ASSERT_FALSE(gone(k));
    EXPECT_LT(sprites[k].vel_z, 0);
    EXPECT_EQ(sprites[k].vel_y, 4);
    EXPECT_EQ(sprites[k].strength, 20);
    EXPECT_EQ(sprites[k].size_x, 12);
    EXPECT_LE(sprites[k].z, 0);
    EXPECT_EQ(count_tile(1890) + count_tile(2219), 0) << "no impact of its own";
}

TEST_F(ProjectileTest, ShardHittingAFrozenEnemyOnlyPoofs)
{
    int16_t enemy = actor(ENEMY, 3000, 2000);
    // Without these bits the move would pass through the enemy.
    sprites[enemy].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    sprites[enemy].pal = 1;
    actors[enemy].hit_damage = -1;
    int16_t k = shot(1641, 1000, 2000, -2048, 0, 644);
    // Bounces are still left, so the shard's end comes from the enemy and not from running out. A
    // hit_damage of -1 means no hit is pending, and it must stay so.
    sprites[k].vel_y = 3;
    EXPECT_LT(run_until_gone(k), 10);
    EXPECT_EQ(actors[enemy].hit_damage, -1);
    EXPECT_EQ(count_tile(1630), 1);
}

} // namespace
