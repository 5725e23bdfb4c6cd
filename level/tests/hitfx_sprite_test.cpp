// Sprites answering hits: breakable props, glass, and the pending hit that
// actors and players take later.
#include <gtest/gtest.h>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/tests/interp_fixture.h"
#include "shell/shell.h"

namespace {

// Hands a prepared projectile to hitfx_sprite and checks what the struck sprite becomes. SetUp
// makes one shot of tile 2595 with strength 10 and angle 300, owned by the body that InterpTest
// provides. Props answer at once by changing tile, clearing blocking bits or being freed, while
// actors and players get the hit stored in their actors entry. One test follows that stored hit
// further, through a compiled script that takes it off the enemy's strength. Debris is measured as
// growth of the STAT_EFFECT list, so sprites already there don't matter.
class HitSpriteTest : public InterpTest {
protected:
    int16_t shot = -1;

    void SetUp() override
    {
        InterpTest::SetUp();
        shot = make_actor(2595, STAT_PROJECTILE);
        // The expected damages below rest on this 10: a first hit gives -1 + 10 = 9 and a second
        // gives 19.
        sprites[shot].strength = 10;
        sprites[shot].parent_sprite = body;
        sprites[shot].angle = 300;
    }

    // a script header whose first word is the tile's damage
    static void give_damage(int16_t tile, int32_t damage)
    {
        // Static, so it keeps moving up through the last 64 words of the code array across all
        // tests of the process. It never wraps, so the calls together must fit in those words.
        static int32_t next = SCRIPT_CODE_WORDS - 64;
        script_code[next] = damage;
        actor_script_table[tile] = next;
        next += SCRIPT_HEADER_WORDS;
    }

    int32_t count(int16_t status)
    {
        // Follows the list links until a negative index, which also ends an empty list at once
        // with 0.
        int32_t n = 0;
        for (int16_t i = status_links.head[status]; i >= 0; i = status_links.next[i])
            n++;
        return n;
    }
};

TEST_F(HitSpriteTest, PropsChangeOrBreak)
{
    // The last row is the control: tile 3000 must come through the hit with its tile and blocking
    // bits untouched.
    struct Case {
        int16_t tile;
        int16_t after;       // -1: freed
        bool still_blocks;
    } cases[] = {
        {342, 341, false}, {595, 596, false}, {4099, 4100, false}, {556, 559, false},
        {765, -1, false}, {1025, -1, false}, {669, -1, false}, {971, -1, false},
        {969, 1003, true}, {1358, 1359, true}, {3000, 3000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tile);
        int16_t i = make_actor(c.tile, STAT_STATIC);
        // Both bits are set beforehand, so a cleared bit afterwards must be the work of
        // hitfx_sprite.
        sprites[i].cstat = 0x101;
        hitfx_sprite(i, shot);
        // A freed sprite has no tile left to compare, and skipping the rest also keeps it from
        // being freed a second time.
        if (c.after < 0) {
            EXPECT_TRUE(freed(i));
            continue;
        }
        EXPECT_EQ(sprites[i].tile, c.after);
        // Nonzero if either bit survives, so a false still_blocks demands that both are gone.
        EXPECT_EQ((sprites[i].cstat & 0x101) != 0, c.still_blocks);
        eng_free_sprite(i);
    }
    // a window prop throws its scrap
    int16_t win = make_actor(407, STAT_STATIC);
    int32_t before = count(STAT_EFFECT);
    hitfx_sprite(win, shot);
    EXPECT_EQ(sprites[win].tile, 411);
    EXPECT_EQ(count(STAT_EFFECT), before + 16);
}

TEST_F(HitSpriteTest, HeavyPropsShrugOffPlainRays)
{
    // The crate stands while the shot's strength merely equals this damage word, 10 against 10,
    // and breaks at 25. Hits don't add up: three of 10 make 30 and still leave it whole.
    give_damage(2595, 10);
    int16_t crate = make_actor(516, STAT_STATIC);
    for (int k = 0; k < 3; k++)
        hitfx_sprite(crate, shot);
    EXPECT_FALSE(freed(crate));
    int32_t before = count(STAT_EFFECT);
    sprites[shot].strength = 25;
    hitfx_sprite(crate, shot);
    EXPECT_TRUE(freed(crate));
    EXPECT_GE(count(STAT_EFFECT), before + 15);
}

TEST_F(HitSpriteTest, BreakableTakesHitsUntilItsStrengthIsGone)
{
    int16_t b = make_actor(1353, STAT_STANDABLE);
    // Here the hits do add up: 25 - 10 - 10 leaves 5, and the third hit takes more than that.
    sprites[b].strength = 25;
    hitfx_sprite(b, shot);
    hitfx_sprite(b, shot);
    EXPECT_FALSE(freed(b));
    EXPECT_EQ(sprites[b].strength, 5);
    hitfx_sprite(b, shot);
    EXPECT_TRUE(freed(b));
}

TEST_F(HitSpriteTest, ActorsCollectPendingHits)
{
    int16_t i = make_actor(TEST_TILE, STAT_ACTIVE);
    hitfx_sprite(i, shot);
    EXPECT_EQ(actors[i].hit_damage, 9);   // a first hit adds to the -1 of none pending
    EXPECT_EQ(actors[i].hit_tile, 2595);
    EXPECT_EQ(actors[i].hit_angle, 300);
    EXPECT_EQ(actors[i].hit_owner, body);
    hitfx_sprite(i, shot);
    EXPECT_EQ(actors[i].hit_damage, 19);

    // its own shot passes, projectiles and plain wall decals ignore hits
    int16_t own = make_actor(2595, STAT_PROJECTILE);
    // The shot now names the struck actor as its parent, so the hit is dropped: 19 stays, where 5
    // more would have made 24.
    sprites[own].parent_sprite = i;
    sprites[own].strength = 5;
    hitfx_sprite(i, own);
    EXPECT_EQ(actors[i].hit_damage, 19);
    hitfx_sprite(own, shot);
    // -1 means that no hit is pending, so this shows that nothing was recorded on the projectile.
    EXPECT_EQ(actors[own].hit_damage, -1);
    int16_t decal = make_actor(TEST_TILE, STAT_STATIC);
    sprites[decal].cstat = 0x10;
    hitfx_sprite(decal, shot);
    EXPECT_EQ(actors[decal].hit_damage, -1);

    // a part hands its hit to the body it belongs to
    int16_t part = make_actor(1420, STAT_ACTIVE);
    int16_t owner = make_actor(TEST_TILE, STAT_ACTIVE);
    // The owner is found through parent_sprite. The part itself stays at -1, so one shot isn't
    // counted on both sprites.
    sprites[part].parent_sprite = owner;
    hitfx_sprite(part, shot);
    EXPECT_EQ(actors[part].hit_damage, -1);
    EXPECT_EQ(actors[owner].hit_damage, 9);
}

TEST_F(HitSpriteTest, SleepingEnemyWakesAndIsPushedBack)
{
    int16_t e = make_actor(ENEMY_TILE, STAT_DORMANT);
    ASSERT_TRUE(actor_is_enemy(e));
    hitfx_sprite(e, shot);
    EXPECT_EQ(sprites[e].status, STAT_ACTIVE);
    EXPECT_EQ(actors[e].sleep_ticks, 1536);
    // A full circle is 2048, so adding 1024 turns the shot's angle around: 300 becomes 1324 and
    // the enemy faces the shot. The negative speed below then carries it backwards.
    EXPECT_EQ(sprites[e].angle, (300 + 1024) & 2047);
    EXPECT_EQ(sprites[e].vel_x, -40);
    EXPECT_EQ(actors[e].hit_damage, 9);
}

TEST_F(HitSpriteTest, PlayersShotHurtsTheEnemyThroughItsScript)
{
    compile("ifhitweapon { ifdead killit }", "", ENEMY_TILE);
    // With 9 here the stored hit is -1 + 9 = 8, and the script run brings the strength from 30 to
    // 22.
    give_damage(2595, 9);
    int16_t e = make_actor(ENEMY_TILE, STAT_ACTIVE);
    sprites[e].strength = 30;
    sprites[e].cstat = 0x101;
    sprites[e].radius = 32;
    tile_size_x[ENEMY_TILE] = tile_size_y[ENEMY_TILE] = 32;
    PlayerState &p = players[0];
    // Aims from the player's position at the enemy. The body sprite gets the same angle, so player
    // and body agree on the direction of the shot.
    p.angle = int16_t(eng_angle_of(sprites[e].x - p.x, sprites[e].y - p.y));
    sprites[body].angle = p.angle;
    p.horizon = 100;   // level view
    // Takes the fixture's projectile out of the world, since this test needs the hit to come from
    // game_shoot.
    eng_free_sprite(shot);
    game_shoot(body, 2595);
    EXPECT_EQ(actors[e].hit_tile, 2595);
    EXPECT_EQ(actors[e].hit_damage, 8);
    run(e);
    EXPECT_EQ(sprites[e].strength, 22);
    // Running the script uses up the pending hit, so the same damage isn't taken again on a later
    // run.
    EXPECT_EQ(actors[e].hit_damage, -1);
}

}  // namespace

namespace {

TEST_F(HitSpriteTest, AShrinkBlastLeavesTheSmallAlone)
{
    sprites[shot].tile = 1646;
    // The two sizes sit on either side of the limit: 23 ignores the blast, 24 records 9.
    for (uint8_t size : {23, 24}) {
        SCOPED_TRACE(int(size));
        int16_t e = make_actor(ENEMY_TILE, STAT_ACTIVE);
        sprites[e].size_x = size;
        sprites[e].cstat = 0x101;
        // Set by hand in both rounds, so a value left from the round before can't pass for a
        // result.
        actors[e].hit_damage = -1;
        hitfx_sprite(e, shot);
        EXPECT_EQ(actors[e].hit_damage, size < 24 ? -1 : 9);
        eng_free_sprite(e);
    }
}

TEST_F(HitSpriteTest, RollersFusesAndFrozenThings)
{
    // two rollers: the hitter slows and turns, the hit one rolls away
    int16_t a = make_actor(901, STAT_STANDABLE), b = make_actor(902, STAT_STANDABLE);
    sprites[a].vel_x = 100;
    sprites[a].angle = 100;
    sprites[b].angle = 1500;
    sprites[b].x += 200;
    hitfx_sprite(a, b);
    // Half plus a quarter of the 100 that a was moving at, which makes 75.
    EXPECT_EQ(sprites[b].vel_x, 50 + 25);
    // 1500 - 1224 is 276. The mask keeps the angle within 0 to 2047 when the subtraction goes
    // below zero.
    EXPECT_EQ(sprites[b].angle, (1500 - (200 + 1024)) & 2047);
    EXPECT_EQ(sprites[a].angle, (eng_angle_of(-200, 0) - 512) & 2047);

    // a fuse lights once, and only for the strong shots
    int16_t fuse = make_actor(908, STAT_STANDABLE);
    sprites[fuse].cstat = 0x101;
    hitfx_sprite(fuse, shot);
    EXPECT_EQ(actors[fuse].t[0], 0);
    // The same sprite now counts as a stronger shot. It keeps this tile for the rest of the test,
    // so the frozen thing and the switch part are struck by 1670 too.
    sprites[shot].tile = 1670;
    hitfx_sprite(fuse, shot);
    EXPECT_EQ(actors[fuse].t[0], 1);
    EXPECT_EQ(sprites[fuse].cstat & 0x101, 0);

    // something frozen shatters into 64 pieces
    int16_t ice = make_actor(911, STAT_ACTIVE);
    int32_t before = count(STAT_EFFECT);
    hitfx_sprite(ice, shot);
    EXPECT_EQ(sprites[ice].tile, 939);
    EXPECT_EQ(count(STAT_EFFECT), before + 64);
    EXPECT_EQ(sprites[status_links.head[STAT_EFFECT]].pal, 8);

    // a switch part with no body to act on touches nothing
    int16_t part = make_actor(2590, STAT_ACTIVE);
    // -1 stands for no parent. The unchanged size_x further down shows that the call left the part
    // alone, while with an owner it drops to 0 and the owner's t values are set.
    sprites[part].parent_sprite = -1;
    hitfx_sprite(part, shot);
    EXPECT_EQ(sprites[part].size_x, 32);
    int16_t owner = make_actor(TEST_TILE, STAT_ACTIVE);
    sprites[part].parent_sprite = owner;
    hitfx_sprite(part, shot);
    EXPECT_EQ(sprites[part].size_x, 0);
    EXPECT_EQ(actors[owner].t[0], 32);
    EXPECT_EQ(actors[owner].t[1], 1);
    EXPECT_EQ(actors[owner].t[2], 1);
}

TEST_F(HitSpriteTest, PlayerBodyLeavesTheCameraAndHardSkillsHitHarder)
{
    PlayerState &p = players[0];
    int16_t monster = make_actor(ENEMY_TILE, STAT_ACTIVE);
    sprites[shot].parent_sprite = monster;
    p.camera_sprite = 5;
    // The previous position is given values of its own, so finding them in x and y proves that the
    // hit moved the player back there.
    p.prev_x = 2000;
    p.prev_y = 3000;
    current_difficulty = 3;
    hitfx_sprite(body, shot);
    EXPECT_EQ(p.camera_sprite, -1);
    EXPECT_EQ(p.x, 2000);
    EXPECT_EQ(p.y, 3000);
    EXPECT_EQ(actors[body].hit_damage, 10);   // recorded before the raise
    // Half as much again: 10 becomes 15 when a monster owns the shot at difficulty 3.
    EXPECT_EQ(sprites[shot].strength, 15);
    // another player's shot is not raised
    int16_t other = eng_alloc_sprite(0, STAT_PLAYER);
    sprites[other] = sprites[body];
    // The copy carries player 0's number in vel_y, so it is changed to 1 to make this the body of
    // another player.
    sprites[other].vel_y = 1;
    sprites[shot].parent_sprite = other;
    // The hit before left 15 here, so the strength goes back to 10 for a fair comparison.
    sprites[shot].strength = 10;
    hitfx_sprite(body, shot);
    EXPECT_EQ(sprites[shot].strength, 10);
}

}  // namespace
