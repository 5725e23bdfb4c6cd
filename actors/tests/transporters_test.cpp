// Transporters on small maps: pads, a shaft, and diving into water and out.
#include "actors/tests/move_fixture.h"
#include "level/level.h"

namespace {

// Builds three-room maps, runs the transporter tick on them and checks where players and objects
// end up. The fixture puts player 0 on the floor of sector 0; the tests link transporters through
// parent_sprite, choose pad or shaft with t[4] and water with the sector lotags, then call
// actor_tick_transporters once per step. The rooms' pads lie 8192 apart in x, so a crossing from
// sector 0 to 1 adds 8192. Counters left by one tick carry into the next, so a test that wants a
// second crossing clears them by hand.
class TransporterTest : public MoveTest {
protected:
    void SetUp() override
    {
        rooms(3);
        players[0].sector = 0;
        players[0].standing_on_floor = 1;
        display_player = 0;
        tick_inputs[0] = PlayerInput{};
    }

    int16_t transporter(int16_t sector, int32_t x, int16_t angle, int32_t z = 0)
    {
        int16_t t = actor(1, x, 4096, STAT_TRANSPORTER, sector);
        sprites[t].lotag = 7;
        sprites[t].angle = angle;
        sprites[t].pal = 1;             // no flashes
        sprites[t].z = z;
        // 1 makes it a pad; the shaft test sets it back to 0.
        actors[t].t[4] = 1;
        return t;
    }

    std::pair<int16_t, int16_t> pair(int16_t from, int16_t to)
    {
        int16_t a = transporter(from, 4096 + from * 8192, 0);
        int16_t b = transporter(to, 4096 + to * 8192, 1536);
        // Each is the other's parent, so both can send and a crossing starts the cooldown.
        sprites[a].parent_sprite = b;
        sprites[b].parent_sprite = a;
        return {a, b};
    }

    int16_t second_player(int16_t sector)
    {
        int16_t b2 = actor(1405, 4096 + sector * 8192, 2000, STAT_PLAYER, sector);
        // On a player sprite vel_y is the index into players, which move_player checks against
        // players[].sprite.
        sprites[b2].vel_y = 1;
        sprites[b2].strength = 100;
        players[1] = PlayerState{};
        players[1].sprite = b2;
        players[1].sector = sector;
        players[1].x = sprites[b2].x;
        players[1].y = 2000;
        // Starts at -1 so that a kill credited to player 0 can be told from none.
        players[1].last_hurt_by = -1;
        players_in_game = 2;
        // The pad finds its victims by walking this chain, so player 1 has to hang on it.
        player_chain_next[0] = 1;
        player_chain_next[1] = -1;
        return b2;
    }

    int count_tile(int16_t tile)
    {
        int n = 0;
        for (int j = 0; j < ENG_MAX_SPRITES; j++)
            n += sprites[j].status != ENG_FREE_LIST && sprites[j].tile == tile;
        return n;
    }
};

TEST_F(TransporterTest, PadSendsThePlayerAndKillsWhoeverStandsThere)
{
    auto [a, b] = pair(0, 1);
    int16_t other = second_player(1);
    actor_tick_transporters();
    const PlayerState &p = players[0];
    EXPECT_EQ(p.x, sprites[b].x);
    EXPECT_EQ(p.y, 4096);
    EXPECT_EQ(p.z, -9728);
    EXPECT_EQ(p.prev_x, p.x);
    EXPECT_EQ(p.angle, 1536);
    EXPECT_EQ(p.sector, 1);
    EXPECT_EQ(sprites[body].sector, 1);
    EXPECT_EQ(p.transport_ticks, 13);
    // Both ends still read 13: a turn taken after the arrival would have counted one of them down
    // to 12.
    EXPECT_EQ(actors[a].t[0], 13);
    EXPECT_EQ(actors[b].t[0], 13);
    EXPECT_EQ(sprites[other].strength, 0);
    EXPECT_EQ(players[1].last_hurt_by, 0);
    EXPECT_EQ(sprites[body].strength, 100);

    // the counters keep it from going straight back
    actor_tick_transporters();
    // What holds the player is its own transport_ticks, still nonzero, which move_player tests.
    EXPECT_EQ(players[0].sector, 1);
}

TEST_F(TransporterTest, PadPartnerInTheSameSectorSparesTheArrivingPlayer)
{
    int16_t a = transporter(0, 1000, 0), b = transporter(0, 7000, 0);
    sprites[a].parent_sprite = b;
    sprites[b].parent_sprite = a;
    // Whichever transporter comes first takes the player, to 1000 or 7000, and the player's
    // counter stops the other. The arriving player is already in the target sector, so the kill
    // loop has to pass over it by index.
    actor_tick_transporters();
    EXPECT_EQ(sprites[body].strength, 100);
    EXPECT_NE(players[0].x, 4096);
}

TEST_F(TransporterTest, ObjectsCrossAPadOnlyWithNoPlayerNearButProjectilesAlways)
{
    auto [a, b] = pair(0, 1);
    place_player(4096 + 2 * 8192, 4096);
    players[0].sector = 2;
    sectors[1].floor_z = 2048;
    int16_t monster = actor(ENEMY, 5000, 4096, STAT_ACTIVE, 0);
    sprites[monster].z = -1000;
    actor_tick_transporters();
    EXPECT_EQ(sprites[monster].sector, 1);
    EXPECT_EQ(sprites[monster].x, 5000 + 8192);
    // Height is carried over relative to the far floor: -1000 - (0 - 2048) = 1048.
    EXPECT_EQ(sprites[monster].z, -1000 + 2048);
    EXPECT_EQ(sprites[monster].angle, 1536);
    EXPECT_EQ(actors[monster].prev_x, sprites[monster].x);

    // cooling down, the partner keeps it; afterwards it goes back
    actor_tick_transporters();
    EXPECT_EQ(sprites[monster].sector, 1);
    // A waiting object adds back what the partner's turn takes off, so that counter would not run
    // out by itself.
    actors[a].t[0] = actors[b].t[0] = 0;
    actor_tick_transporters();
    EXPECT_EQ(sprites[monster].sector, 0);
    EXPECT_EQ(sprites[monster].x, 5000);

    // a player in the partner's sector holds objects but not projectiles
    actors[a].t[0] = actors[b].t[0] = 0;
    place_player(4096 + 8192, 1000);
    // A nonzero count keeps the pad in the player's sector from sending the player too.
    players[0].transport_ticks = 5;
    int16_t shot = actor(PROP, 4500, 4096, STAT_PROJECTILE, 0);
    actor_tick_transporters();
    EXPECT_EQ(sprites[monster].sector, 0);
    EXPECT_EQ(sprites[shot].sector, 1);
}

TEST_F(TransporterTest, OnlyPartnersThatAreTransportersSend)
{
    // a destination only, and an effector whose parent is its spawner
    int16_t only = transporter(0, 4096, 0);
    sprites[only].lotag = 23;
    // Its own parent: lotag 23 would do for a partner, but run_transporter returns when a
    // transporter names itself.
    sprites[only].parent_sprite = only;
    int16_t spawner = actor(PROP, 12000, 4096, STAT_ACTIVE, 1);
    int16_t orphan = transporter(0, 3000, 0);
    sprites[orphan].parent_sprite = spawner;
    int16_t fx = actor(PROP, 4000, 4096, STAT_EFFECT, 0);
    actor_tick_transporters();
    EXPECT_EQ(players[0].sector, 0);
    EXPECT_EQ(sprites[body].sector, 0);
    EXPECT_EQ(sprites[fx].sector, 0);
}

TEST_F(TransporterTest, EffectsCrossWaterButNotAGroundPad)
{
    auto [a, b] = pair(0, 1);
    place_player(4096 + 2 * 8192, 4096);
    players[0].sector = 2;
    int16_t fx = actor(PROP, 5000, 4096, STAT_EFFECT, 0);
    actor_tick_transporters();
    EXPECT_EQ(sprites[fx].sector, 0);

    sectors[0].lotag = 1;
    sectors[1].lotag = 2;
    sprites[fx].z = -100;
    sprites[fx].vel_z = 300;            // going under the surface
    actor_tick_transporters();
    EXPECT_EQ(sprites[fx].sector, 1);
    EXPECT_EQ(sprites[fx].z, sectors[1].ceiling_z + 300);
    (void)a;
    (void)b;
}

TEST_F(TransporterTest, DivingAndSurfacing)
{
    auto [a, b] = pair(0, 1);
    sectors[0].lotag = 1;
    sectors[1].lotag = 2;
    players[0].z = -2048;
    tick_inputs[0].bits = INPUT_CROUCH;
    random_seed = 4242;
    int32_t push_x = eng_rand(), push_y = eng_rand();
    // The same seed again makes the dive's first two draws repeat the pair above, x before y.
    random_seed = 4242;
    int bubbles = count_tile(661);
    actor_tick_transporters();
    const PlayerState &p = players[0];
    EXPECT_EQ(p.z, -32768 + 1792);
    EXPECT_EQ(p.prev_z, p.z);
    EXPECT_EQ(p.vel_x, 4096 - (push_x & 8192));
    EXPECT_EQ(p.vel_y, 4096 - (push_y & 8192));
    EXPECT_EQ(p.x, 4096 + 8192);
    EXPECT_EQ(p.sector, 1);
    EXPECT_EQ(sprites[body].z, p.z + 9728);
    EXPECT_EQ(p.transport_ticks, -2);
    EXPECT_EQ(count_tile(661) - bubbles, 9);

    // near the top of the water, once the counter has run out, it climbs out
    players[0].transport_ticks = 0;
    players[0].z = -32768 + 1000;
    // Crouch must be up: a player on the floor at a water surface may dive even while its counter
    // is nonzero, so it could go straight under again.
    tick_inputs[0].bits = 0;
    actor_tick_transporters();
    EXPECT_EQ(p.sector, 0);
    EXPECT_EQ(p.z, -1792);
    EXPECT_EQ(p.jump_held, 1);
    (void)a;
}

TEST_F(TransporterTest, AShaftLiftsAJetpackPlayerOnlyWhileJumpOrCrouchIsHeld)
{
    int16_t low = transporter(0, 4096, 0, -16384), high = transporter(1, 4096 + 8192, 0, -20000);
    actors[low].t[4] = actors[high].t[4] = 0;
    sprites[low].parent_sprite = high;
    sprites[high].parent_sprite = low;
    players[0].standing_on_floor = 0;
    players[0].z = -16384 + 2000;
    players[0].jetpack_on = 20;
    actor_tick_transporters();
    EXPECT_EQ(players[0].sector, 0);
    tick_inputs[0].bits = INPUT_JUMP;
    actor_tick_transporters();
    EXPECT_EQ(players[0].sector, 1);
    // Arriving exactly 6144 from the partner is just out of its reach, so the partner does not
    // send the player back.
    EXPECT_EQ(players[0].z, -20000 - 6144);
    EXPECT_EQ(players[0].x, 4096 + 8192);
    EXPECT_EQ(actors[body].prev_z, players[0].z);
}

} // namespace
