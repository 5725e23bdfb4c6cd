// The clinger, the path drone, the charges and the shock core on small maps.
#include <vector>

#include "actors/tests/move_fixture.h"
#include "level/level.h"

namespace {

// These tests build a row of four rooms with one player, set the sprite fields and globals a case
// needs, run actor_tick_active once or many times and check the state it leaves. Most cases set
// counters close to their limit instead of waiting for them. The fixtures stack: the base one
// resets the shared globals and makes hits and clingers, and the drone and charge fixtures add
// their own sprites. Random results are checked by replaying the seed or by counting pieces.
constexpr int16_t CLINGER = 2370;

// The rooms are 8192 wide along x, which is why helpers find a sprite's sector by dividing x:
// 20000 gives sector 2.
class ActiveKindsTest : public MoveTest {
protected:
    // The globals outlive a test, so whatever an earlier one may have changed is set back here.
    // The player starts in sector 0.
    void SetUp() override
    {
        rooms(4);
        players[0].sector = 0;
        tick_inputs[0] = PlayerInput{};
        tick_counter = 0;
        tick_random = 0;
        game_type = 0;
        respawn_items = 0;
        my_player = 0;
        players[0].clinging_actor = -1;
        put_player(4096, 4096);
    }

    // distances to players are taken from where they began the tick
    void put_player(int32_t x, int32_t y)
    {
        // The sector is not set here, so a test that moves the player to another room must set
        // players[0].sector itself.
        place_player(x, y);
        players[0].prev_x = x;
        players[0].prev_y = y;
        players[0].prev_z = players[0].z;
    }

    // Leaves a pending hit for the next tick to take up. The owner is the player's sprite, so a
    // kill counts for players[0].
    void hit(int16_t i, int16_t tile, int16_t damage = 5)
    {
        actors[i].hit_tile = tile;
        actors[i].hit_damage = damage;
        actors[i].hit_owner = body;
    }

    // Both tile limits are included, and one list is searched, so pieces must be looked for under
    // the status they are created with.
    int count(int16_t first_tile, int16_t last_tile, int16_t status)
    {
        int n = 0;
        for (int16_t j = status_links.head[status]; j >= 0; j = status_links.next[j])
            n += sprites[j].tile >= first_tile && sprites[j].tile <= last_tile;
        return n;
    }

    // Counts sprites of any status, unlike count, so pieces and torn away sprites show up in the
    // same number.
    int in_sector(int16_t sector)
    {
        int n = 0;
        for (int16_t j = sector_links.head[sector]; j >= 0; j = sector_links.next[j])
            n++;
        return n;
    }

    int16_t clinger(int32_t x, int32_t y)
    {
        int16_t c = actor(CLINGER, x, y, STAT_ACTIVE, int16_t(x / 8192));
        sprites[c].z = 0;
        // An index of -1 means it has no body to eat yet; 0 would name a real sprite.
        actors[c].t[5] = -1;
        return c;
    }
};

TEST_F(ActiveKindsTest, ClingerFreezesThawsAndShatters)
{
    int16_t c = clinger(7000, 4096);
    hit(c, 1641);
    actor_tick_active();
    // -5 is the frozen state. The colour and the tile follow on the next tick, so two ticks are
    // run before they are checked.
    EXPECT_EQ(actors[c].t[0], -5);
    actor_tick_active();
    EXPECT_EQ(sprites[c].pal, 1);
    EXPECT_EQ(sprites[c].tile, 2372);

    // a freezing hit again keeps it frozen; it thaws once the count passes 280
    hit(c, 1641);
    actor_tick_active();
    EXPECT_EQ(actors[c].t[0], -5);
    // Set to the limit itself, so that a single further tick passes it and thaws the clinger.
    actors[c].t[3] = 280;
    actor_tick_active();
    EXPECT_EQ(actors[c].t[0], 0);
    EXPECT_EQ(sprites[c].pal, 0);

    // frozen and hit by anything else it leaves pale glass and goes
    actors[c].t[0] = -5;
    actors[c].t[3] = 0;
    hit(c, 1000);
    actor_tick_active();
    EXPECT_EQ(sprites[c].status, ENG_FREE_LIST);
    // The exact number also shows that the clinger broke just once.
    EXPECT_EQ(count(1031, 1033, STAT_EFFECT), 17);
    for (int16_t j = status_links.head[STAT_EFFECT]; j >= 0; j = status_links.next[j])
        EXPECT_EQ(sprites[j].pal, 1);
}

TEST_F(ActiveKindsTest, ClingerLatchesOnceBitesAndLetsGo)
{
    // Both are 500 from the player, one on either side, so either could latch and the order of the
    // list decides.
    int16_t first = clinger(4096 + 500, 4096), second = clinger(4096 - 500, 4096);
    sprites[first].vel_x = sprites[second].vel_x = 10;
    actor_tick_active();
    PlayerState &p = players[0];
    // the one walked first takes the face; the other finds it taken
    int16_t on = p.clinging_actor;
    ASSERT_TRUE(on == first || on == second);
    int16_t off = on == first ? second : first;
    EXPECT_EQ(actors[on].t[0], -4);
    // The second must not enter the latched state too, or two clingers would share one face.
    EXPECT_NE(actors[off].t[0], -4);

    // Put at the count where the next tick bites, which saves running the ticks before it.
    actors[on].t[3] = 5;
    random_seed = 777;
    // Draws the number the bite will use, then the seed is set back so that the tick draws it
    // again. The other clinger is freed first, as its draws could come before the bite's.
    int32_t bite_draw = eng_rand();
    random_seed = 777;
    eng_free_sprite(off);
    actor_tick_active();
    // The damage is 5 to 8, so a strength of 100 ends between 92 and 95.
    EXPECT_EQ(sprites[body].strength, 100 - ((bite_draw & 3) + 5));
    EXPECT_EQ(actors[on].t[3], 6);
    // A latched clinger is placed in front of the player from the player's own angle, not moved by
    // its speed.
    EXPECT_EQ(sprites[on].x, p.x + (eng_cos(p.angle) >> 7));

    // the player dies: it lets go on its next tick
    sprites[body].strength = 0;
    actor_tick_active();
    EXPECT_EQ(actors[on].t[0], 0);
}

TEST_F(ActiveKindsTest, AFaceFreedByAnotherPathCanBeTakenAgain)
{
    int16_t gone = clinger(4096 + 300, 4096);
    actor_tick_active();
    ASSERT_EQ(players[0].clinging_actor, gone);
    // Freeing it directly leaves players[0].clinging_actor pointing at the old slot, which is the
    // stale state under test.
    eng_free_sprite(gone);              // blown away by something else
    actor(PROP, 100, 100, STAT_STATIC, 0);   // and its slot taken by another kind
    int16_t next = clinger(4096 - 300, 4096);
    actor_tick_active();
    // A check that the old slot is merely in use would not be enough, since the prop is live
    // there; the clinger must see that it is no clinger.
    EXPECT_EQ(players[0].clinging_actor, next);
    EXPECT_EQ(actors[next].t[0], -4);
}

TEST_F(ActiveKindsTest, AKickThrowsTheClingerOff)
{
    int16_t c = clinger(4096 + 300, 4096);
    actor_tick_active();
    ASSERT_EQ(players[0].clinging_actor, c);
    // A kick in progress when the tick runs is enough; no hit is placed on the clinger.
    players[0].kick_ticks = 3;
    actor_tick_active();
    EXPECT_EQ(sprites[c].status, ENG_FREE_LIST);
    // The player must be let go along with the sprite, or the face would still count as taken.
    EXPECT_EQ(players[0].clinging_actor, -1);
    EXPECT_EQ(players[0].enemies_killed, 1);
    EXPECT_EQ(count(2408, 2411, STAT_EFFECT), 8);
}

TEST_F(ActiveKindsTest, ClingerLeavesSkyFloorsAndSleepsFarAway)
{
    // 12288 lies in sector 1, whose floor is made sky on the next line, so the clinger in sector 3
    // is not affected.
    int16_t sky = clinger(12288, 4096);
    sectors[1].floor_flags = SURF_SKY;
    int16_t far = clinger(30000, 4096);
    // One tick short of sleep: the first tick leaves it active and the second puts it on the
    // dormant list with its count back at 0.
    actors[far].sleep_ticks = 1535;
    actor_tick_active();
    EXPECT_EQ(sprites[sky].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[far].status, STAT_ACTIVE);
    actor_tick_active();
    EXPECT_EQ(sprites[far].status, STAT_DORMANT);
    EXPECT_EQ(actors[far].sleep_ticks, 0);
}

TEST_F(ActiveKindsTest, ClingerEatsABodyThatStaysAndStopsForOneThatGoes)
{
    // Far from the player at 4096, so that eating is not cut short by an attack.
    int16_t c = clinger(20000, 4096);
    int16_t b = actor(2000, 20300, 4096, STAT_STATIC, 2);
    // Starts in the middle of eating, with t[5] naming the body, instead of letting it find one.
    actors[c].t[0] = -2;
    actors[c].t[5] = b;
    sprites[c].size_x = 32;
    // Two below the size at which it is done: the first tick grows it to 64, and the second ends
    // the meal and shrinks the body to nothing.
    sprites[c].size_y = 62;
    actor_tick_active();
    EXPECT_EQ(sprites[c].size_y, 64);
    actor_tick_active();
    EXPECT_EQ(actors[c].t[0], -1);
    EXPECT_EQ(sprites[b].size_x, 0);

    // a body whose slot went to something else is left alone
    int16_t other = actor(PROP, 20300, 4096, STAT_STATIC, 2);
    actors[c].t[0] = -2;
    actors[c].t[5] = other;
    actor_tick_active();
    EXPECT_EQ(actors[c].t[0], -1);
    // The prop keeps its width of 32, so the clinger gave up without touching it.
    EXPECT_EQ(sprites[other].size_x, 32);
}

class DroneTest : public ActiveKindsTest {
protected:
    // The lotag gives the place in the path. The height matches the one the tests give the drone,
    // so it flies level.
    int16_t locator(int16_t lotag, int32_t x)
    {
        int16_t l = actor(6, x, 4096, STAT_LOCATOR, int16_t(x / 8192));
        sprites[l].lotag = lotag;
        sprites[l].z = -16384;
        return l;
    }
};

TEST_F(DroneTest, FliesItsLocatorsInOrderAndStartsOver)
{
    // In the last room and off the path's line, so the player stays out of the drone's way.
    put_player(31000, 7800);
    players[0].sector = 3;
    std::vector<int16_t> stops{locator(0, 6000), locator(1, 14000), locator(2, 22000)};
    int16_t d = actor(1960, 2000, 4096);
    sprites[d].z = -16384;
    sprites[d].strength = 50;
    std::vector<int16_t> targets;
    // Five targets are enough to see the path wrap from the third stop to the first. The limit of
    // 1500 ticks ends the loop if the drone gets stuck, and the comparison then fails.
    for (int k = 0; k < 1500 && targets.size() < 5; k++) {
        actor_tick_active();
        ASSERT_EQ(sprites[d].status, STAT_ACTIVE);
        // parent_sprite holds the locator being flown to, so a new value marks a leg begun.
        if (targets.empty() || sprites[d].parent_sprite != targets.back())
            targets.push_back(sprites[d].parent_sprite);
    }
    EXPECT_EQ(targets, (std::vector<int16_t>{stops[0], stops[1], stops[2], stops[0], stops[1]}));
}

TEST_F(DroneTest, WithoutLocatorsItGoes)
{
    int16_t d = actor(1960, 2000, 4096);
    sprites[d].z = -16384;
    actor_tick_active();
    // It is freed on its first tick, which is why the other drone tests place a locator even when
    // the path does not matter.
    EXPECT_EQ(sprites[d].status, ENG_FREE_LIST);
}

TEST_F(DroneTest, ShotDownItSpiralsAndCrashes)
{
    locator(0, 6000);
    int16_t d = actor(1960, 12000, 4096, STAT_ACTIVE, 1);
    sprites[d].z = -16384;
    sprites[d].strength = 5;
    // Damage of 20 against a strength of 5 would leave -15; the check below wants it held at 0.
    hit(d, 1000, 20);
    actor_tick_active();
    EXPECT_EQ(actors[d].t[0], -1);
    EXPECT_EQ(sprites[d].strength, 0);
    // The length of the fall is not fixed here, just that it ends within 100 ticks.
    int ticks = 0;
    while (sprites[d].status != ENG_FREE_LIST && ticks < 100) {
        actor_tick_active();
        ticks++;
    }
    EXPECT_EQ(sprites[d].status, ENG_FREE_LIST);
    // A single kill is counted over the whole fall, from the hit to the crash.
    EXPECT_EQ(players[0].enemies_killed, 1);
}

class ChargeTest : public ActiveKindsTest {
protected:
    // A negative owner makes the charge its own parent, which is how one placed by the map is told
    // from one thrown by a player.
    int16_t charge(int16_t owner)
    {
        int16_t c = actor(26, 5000, 4096);
        sprites[c].z = -256;
        sprites[c].vel_y = 3;           // done bouncing
        sprites[c].strength = 40;
        sprites[c].size_y = 16;
        sprites[c].parent_sprite = owner < 0 ? c : owner;
        return c;
    }
};

TEST_F(ChargeTest, AThrownChargeWaitsForItsOwnerThenGoesOnTheSecondCount)
{
    // Three rooms' worth of distance is not needed, but sector 2 keeps the player away from both
    // the pick-up and the blast.
    put_player(20000, 4096);
    players[0].sector = 2;
    players[0].bomb_live = 1;
    int16_t c = charge(body);
    // Thirty ticks are more than the 21 a set off charge lasts, so a charge that did not wait
    // would be gone by now.
    for (int k = 0; k < 30; k++)
        actor_tick_active();
    EXPECT_EQ(actors[c].t[4], 0);
    EXPECT_EQ(sprites[c].size_y, 16);

    // Clearing the flag is the owner's signal to set it off.
    players[0].bomb_live = 0;
    actor_tick_active();
    EXPECT_EQ(actors[c].t[4], 1);
    EXPECT_EQ(sprites[c].size_y, 16);
    actor_tick_active();
    EXPECT_EQ(actors[c].t[4], 2);
    // The size drops to zero on the second count, when the charge goes off; the sprite itself
    // stays for the rest of the count.
    EXPECT_EQ(sprites[c].size_y, 0);
    // Two ticks have already run since the signal, so the total of 21 is counted from there.
    int ticks = 2;
    while (sprites[c].status != ENG_FREE_LIST && ticks < 40) {
        actor_tick_active();
        ticks++;
    }
    EXPECT_EQ(ticks, 21);
}

TEST_F(ChargeTest, AMapChargeIsTakenOncePerPlayerInCooperativePlay)
{
    // Room for more ammunition, so that the limit does not stop a pick-up and hide the result.
    max_ammo_table[5] = 50;
    put_player(5300, 4096);
    players[0].z = players[0].prev_z = -4096;
    game_type = 1;
    int16_t c = charge(-1);
    actors[c].t[0] = 8;
    actor_tick_active();
    EXPECT_EQ(players[0].ammo[5], 1);
    EXPECT_EQ(players[0].weapon_pickup_count, 1);
    // The charge's tile is noted with the player; that note is what keeps the next tick from
    // giving a second one while the charge stays for others.
    EXPECT_EQ(players[0].weapon_pickups[0], 26);
    EXPECT_EQ(sprites[c].status, STAT_ACTIVE);
    actor_tick_active();
    EXPECT_EQ(players[0].ammo[5], 1);

    game_type = 0;
    // Emptying the list makes the pick-up possible again. Outside cooperative play the charge is
    // then used up.
    players[0].weapon_pickup_count = 0;
    actor_tick_active();
    EXPECT_EQ(players[0].ammo[5], 2);
    EXPECT_EQ(sprites[c].status, ENG_FREE_LIST);
}

TEST_F(ChargeTest, ALandingChargeBouncesLowerEachTimeAndLessUnderWater)
{
    put_player(20000, 4096);
    players[0].sector = 2;
    for (int16_t kind : {0, 2}) {
        SCOPED_TRACE(kind);
        sectors[0].lotag = kind;
        int16_t c = charge(body);
        // Keeps the charge from being set off while it bounces, as it is owned by the player.
        players[0].bomb_live = 1;
        // Undoes the finished bouncing that charge() sets, and the height puts it just above the
        // floor.
        sprites[c].vel_y = 0;
        sprites[c].z = -300;
        std::vector<int32_t> bounces;
        // Up to four bounces are collected although three are expected, so one too many would show
        // in the comparison.
        for (int k = 0; k < 200 && bounces.size() < 4; k++) {
            int32_t before = sprites[c].vel_y;
            actor_tick_active();
            // vel_y counts the bounces, so a change marks the tick whose upward speed is to be
            // noted.
            if (sprites[c].vel_y != before)
                bounces.push_back(sprites[c].vel_z);
        }
        if (kind == 0)
            EXPECT_EQ(bounces, (std::vector<int32_t>{-1024, -768, -512}));
        else
            EXPECT_EQ(bounces, (std::vector<int32_t>{-256, -192, -128}));
        EXPECT_EQ(sprites[c].vel_y, 3);
        // The next round makes its own charge, so this one must not stay in the sector with it.
        eng_free_sprite(c);
    }
}

TEST_F(ChargeTest, AMapChargeSetOffWithRespawnOnComesBackWhole)
{
    put_player(20000, 4096);
    players[0].sector = 2;
    respawn_items = 1;
    item_respawn_time = 30;
    int16_t c = charge(-1);
    actors[c].t[3] = 1;                 // set off, as a contact charge is
    // The same 21 ticks after which a thrown charge is freed; this one is hidden and kept for its
    // return.
    for (int k = 0; k < 21; k++)
        actor_tick_active();
    ASSERT_TRUE(sprites[c].cstat & CSTAT_INVISIBLE);
    EXPECT_EQ(sprites[c].size_y, 9);
    // As many ticks as item_respawn_time asks for.
    for (int k = 0; k < 30; k++)
        actor_tick_active();
    EXPECT_EQ(sprites[c].cstat, 0x101);
    // A further 30 ticks show that it stays whole: had the set off mark survived, it would have
    // gone off again after 21.
    for (int k = 0; k < 30; k++)
        actor_tick_active();
    EXPECT_EQ(sprites[c].status, STAT_ACTIVE);
    EXPECT_FALSE(sprites[c].cstat & CSTAT_INVISIBLE);
    EXPECT_EQ(actors[c].t[3], 0);
}

TEST_F(ActiveKindsTest, ShockCoreBreaksApartOverTwentyCounts)
{
    int16_t core = actor(578, 20000, 4096, STAT_ACTIVE, 2);
    // The hitag ties the core to the switch below, which must carry the same number.
    sprites[core].hitag = 6;
    // Starts the count at 1, as the core does not break until it has been set going.
    actors[core].t[1] = 1;
    int16_t sw = actor(8, 100, 100, STAT_STANDABLE, 0);
    sprites[sw].hitag = 6;
    // In the core's own sector, where sprites are torn away; the last checks want it kept and
    // marked as finished.
    int16_t stopper = actor(1, 21000, 4096, STAT_EFFECTOR, 2);
    sprites[stopper].lotag = 1;
    int16_t lamp = actor(580, 21000, 5000, STAT_STATIC, 2);
    std::vector<int> gone;
    for (int count = 2; count <= 19; count++) {
        int before = in_sector(2);
        actor_tick_active();
        ASSERT_EQ(actors[core].t[1], count);
        // sixteen pieces a tick, one sprite torn away at some counts
        if (in_sector(2) - before == 15)
            gone.push_back(count);
        // The switch is armed at count 3 and stays armed; it does not fire here because the
        // standable list is not ticked.
        EXPECT_EQ(sprites[sw].vel_y, count >= 3 ? 1 : 0);
        EXPECT_EQ(sprites[core].z, 0);
    }
    EXPECT_EQ(gone, (std::vector<int>{4, 7, 10, 15}));
    // The player's sprite and effectors must outlast the tearing, or the game would lose a player
    // or a sector its workings.
    EXPECT_EQ(sprites[body].status, STAT_PLAYER);
    EXPECT_EQ(sprites[stopper].status, STAT_EFFECTOR);
    // The twentieth count ends the breaking, and the tick after it changes the core's tile and
    // hides the lamp.
    actor_tick_active();
    EXPECT_EQ(actors[core].t[4], 1);
    actor_tick_active();
    EXPECT_EQ(sprites[core].tile, 579);
    EXPECT_EQ(sprites[lamp].cstat, CSTAT_INVISIBLE);
    EXPECT_EQ(sprites[stopper].lotag, -1);
    EXPECT_EQ(sprites[stopper].hitag, -1);
}

TEST_F(ActiveKindsTest, ShockCoreInAShutSectorBreaksWithoutDividingByZero)
{
    // Ceiling and floor at the same height leave a gap of 0, which a random height between them
    // could not be divided by.
    sectors[2].ceiling_z = sectors[2].floor_z;
    int16_t core = actor(1088, 20000, 4096, STAT_ACTIVE, 2);
    actors[core].t[1] = 1;
    actor_tick_active();
    // Reaching the next count shows that the tick ran through to its end.
    EXPECT_EQ(actors[core].t[1], 2);
}

} // namespace
