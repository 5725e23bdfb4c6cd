// Tripwires, flammable groups, linked detonators and the explosion chain they
// share, on small maps.
#include <vector>

#include "actors/tests/move_fixture.h"
#include "screen/screen.h"

namespace {

class BlastTest : public MoveTest {
protected:
    void SetUp() override
    {
        rooms(2);
        place_player(12000, 7000);      // far from everything
        players[0].sector = 1;
        tripwire_beam_mode = 0;
        earthquake_ticks = 0;
    }

    int16_t prop(int16_t tile, int32_t x, int32_t y = 4096)
    {
        int16_t i = actor(tile, x, y, STAT_STANDABLE, 0);
        sprites[i].z = -4096;
        sprites[i].shade = 0;
        return i;
    }

    void hit(int16_t i, int16_t tile)
    {
        actors[i].hit_tile = tile;
        actors[i].hit_damage = 5;
        actors[i].hit_owner = body;
    }

    // ticks until the sprite is gone, -1 when it stays past the limit
    int ticks_until_gone(int16_t i, int limit = 40)
    {
        for (int k = 1; k <= limit; k++) {
            actor_tick_props();
            if (sprites[i].status == ENG_FREE_LIST)
                return k;
        }
        return -1;
    }

    int16_t tripwire(int32_t x)
    {
        int16_t t = prop(2566, x);
        sprites[t].z = -512;            // low enough for the ray to meet a crate
        sprites[t].hitag = 4;
        sprites[t].strength = 20;
        actors[t].t[0] = 17;
        actors[t].t[5] = 0;             // the beam runs east
        return t;
    }

    std::vector<int16_t> beam(int16_t hitag)
    {
        std::vector<int16_t> out;
        for (int16_t j = status_links.head[STAT_EFFECT]; j >= 0; j = status_links.next[j])
            if (sprites[j].tile == 2567 && sprites[j].hitag == hitag)
                out.push_back(j);
        return out;
    }
};

TEST_F(BlastTest, TripwireLaysOneSegmentPerStretchOfItsRay)
{
    int16_t t = tripwire(1000);
    for (int k = 0; k < 15; k++)
        actor_tick_props();
    ASSERT_EQ(actors[t].t[0], 33);
    int32_t length = actors[t].seen_x;
    EXPECT_EQ(length, 2 * 8192 - 1000 - 32);   // from just ahead of it to the far wall
    std::vector<int16_t> segments = beam(4);
    EXPECT_EQ(int32_t(segments.size()), (length + 1023) / 1024);
    // the segment laid last sits at the list's head and is cut to what is left
    EXPECT_EQ(sprites[segments.front()].size_x, (length % 1024) >> 5);
    EXPECT_EQ(sprites[t].x, 1000);
    EXPECT_EQ(sprites[t].z, -512);
    EXPECT_EQ(actors[t].t[3], 0);
    EXPECT_EQ(actors[t].t[2], 0);

    // armed: a hit lights the fuse at 16, it goes at 8
    hit(t, 1000);
    EXPECT_EQ(ticks_until_gone(t), 9);
    for (int16_t j : segments)
        EXPECT_EQ(sprites[j].size_x, 0);
}

TEST_F(BlastTest, TripwireFuseTimes)
{
    // laid across something already there: five ticks after the laying
    int16_t t = tripwire(1000);
    int16_t crate = actor(PROP, 4000, 4096, STAT_STATIC, 0);
    sprites[crate].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    sprites[crate].z = 0;
    for (int k = 0; k < 15; k++)
        actor_tick_props();
    EXPECT_EQ(actors[t].t[2], 13);
    EXPECT_EQ(ticks_until_gone(t), 5);
    eng_free_sprite(crate);

    // armed over a clear floor, then something steps into the beam
    t = tripwire(1000);
    for (int k = 0; k < 15; k++)
        actor_tick_props();
    actor_tick_props();
    ASSERT_EQ(actors[t].t[2], 0);
    crate = actor(PROP, 4000, 4096, STAT_STATIC, 0);
    sprites[crate].cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
    actor_tick_props();
    EXPECT_EQ(actors[t].t[2], 13);
    EXPECT_EQ(ticks_until_gone(t), 5);
}

TEST_F(BlastTest, ShootingOneFlammableLightsItsGroupAndTheChainStartsItsEffectors)
{
    int16_t shot = prop(1079, 2000), near = prop(1079, 3000), apart = prop(1079, 5000);
    for (int16_t f : {shot, near, apart}) {
        sprites[f].hitag = 7;
        sprites[f].lotag = 6;
        sprites[f].strength = 40;
    }
    sprites[apart].hitag = 8;
    auto effector = [&](int16_t type, int16_t hitag, int32_t t0, int32_t t2) {
        int16_t e = actor(1, 6000, 1000, STAT_EFFECTOR, 0);
        sprites[e].lotag = type;
        sprites[e].hitag = hitag;
        actors[e].t[0] = t0;
        actors[e].t[2] = t2;
        return e;
    };
    int16_t quake = effector(13, 7, 0, 0), quake_busy = effector(13, 7, 0, 5), burst = effector(8, 7, 0, 0),
            lift = effector(18, 7, 3, 0), light = effector(21, 7, 0, 0), other = effector(21, 9, 0, 0);

    hit(shot, 1000);
    actor_tick_props();
    EXPECT_EQ(sprites[shot].shade, -32);
    EXPECT_EQ(sprites[near].shade, -32);
    EXPECT_EQ(sprites[apart].shade, 0);
    EXPECT_EQ(actors[shot].t[3], 1);
    EXPECT_EQ(actors[near].t[3], 0);
    EXPECT_EQ(sprites[shot].lotag, 0);

    // the shot one is burnt at once and goes on the third count after
    actor_tick_props();
    EXPECT_EQ(sprites[shot].shade, -33);
    EXPECT_EQ(sprites[near].lotag, 3);
    EXPECT_EQ(ticks_until_gone(shot), 3);
    EXPECT_EQ(earthquake_ticks, 16);
    EXPECT_EQ(actors[quake].t[2], 1);
    EXPECT_EQ(actors[quake_busy].t[2], 5);
    EXPECT_EQ(actors[burst].t[4], 1);
    EXPECT_EQ(actors[lift].t[0], 3);
    EXPECT_EQ(actors[light].t[0], 1);
    EXPECT_EQ(actors[other].t[0], 0);
    // the other one burnt down by itself and marks it
    EXPECT_EQ(sprites[near].lotag, -99);
    EXPECT_EQ(sprites[apart].status, STAT_STANDABLE);
}

TEST_F(BlastTest, BurntTilesStepBeforeTheyGo)
{
    int16_t f = prop(1247, 2000);
    sprites[f].shade = -33;
    std::vector<int16_t> tiles;
    for (int k = 0; k < 9 && sprites[f].status != ENG_FREE_LIST; k++) {
        actor_tick_props();
        if (sprites[f].status != ENG_FREE_LIST)
            tiles.push_back(sprites[f].tile);
    }
    EXPECT_EQ(tiles, (std::vector<int16_t>{1247, 1247, 1248, 1248, 1248, 1249, 1249, 1249}));
    EXPECT_EQ(sprites[f].status, ENG_FREE_LIST);
}

TEST_F(BlastTest, DetonatorIgnoresOrdinaryShotsAndGoesOnABlast)
{
    int16_t det = prop(546, 2000), barrel = prop(1247, 3000);
    sprites[det].hitag = sprites[barrel].hitag = 3;
    sprites[det].cstat = 0x11;
    sprites[det].angle = 300;
    sprites[det].strength = 1;
    hit(det, 1000);
    actor_tick_props();
    EXPECT_EQ(sprites[det].status, STAT_STANDABLE);
    EXPECT_EQ(sprites[det].cstat, 0x11);
    EXPECT_EQ(sprites[det].angle, 300);
    EXPECT_EQ(sprites[det].strength, 0);
    EXPECT_EQ(sprites[barrel].shade, 0);

    hit(det, 2605);
    actor_tick_props();
    EXPECT_EQ(sprites[det].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[barrel].shade, -32);
    EXPECT_EQ(earthquake_ticks, 16);
}

} // namespace
