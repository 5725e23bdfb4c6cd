// Sound emitters, respawn markers and fallers on small maps.
#include "actors/tests/move_fixture.h"
#include "level/level.h"

// The tests set these two directly, which reaches the voice limit without starting that many
// sounds.
extern int32_t ambient_sounds_playing;
extern int32_t sound_voice_count;

namespace {

constexpr int16_t AMBIENT_SOUND = 40;
constexpr int16_t RANDOM_SOUND = 41;

class WorldMoversTest : public MoveTest {
protected:
    void SetUp() override
    {
        rooms(2);
        config.sound_toggle = 1;
        config.ambience_toggle = 1;
        display_player = my_player = 0;
        // The flags choose the emitter's behaviour: 2 plays while the player is in range, 16 plays
        // at random after a countdown.
        sound_flags[AMBIENT_SOUND] = 2;
        sound_flags[RANDOM_SOUND] = 16;
        ambient_sounds_playing = 0;
        sound_voice_count = 8;
        // Fixed at 0 so that countdowns can be predicted; the random sound test sets its own
        // values.
        tick_random = 0;
        players[0].sector = 0;
    }

    // The sound number goes in lotag and the range in hitag, which is where the tick reads them.
    int16_t emitter(int16_t sound, int16_t range, int32_t x, int16_t sector = 0)
    {
        int16_t e = eng_alloc_sprite(sector, STAT_EMITTER);
        SpriteRecord &s = sprites[e];
        s.tile = 5;
        s.x = x;
        s.y = 4096;
        s.lotag = sound;
        s.hitag = range;
        // Sprite slots are used again from case to case, so counters left by an earlier emitter
        // have to be cleared.
        actors[e] = ActorExtraRecord{};
        actors[e].t[1] = 1;
        return e;
    }

    // The group number goes in hitag. The one-sided flag is set so that a test can see it cleared
    // when the fall starts, and a strength of 20 outlasts one blast of 15 but not two.
    int16_t faller(int16_t group, int32_t x, int32_t z, int16_t tile = PROP)
    {
        int16_t f = actor(tile, x, 4096, STAT_FALLER);
        sprites[f].hitag = group;
        sprites[f].z = z;
        sprites[f].cstat = CSTAT_ONE_SIDED;
        sprites[f].strength = 20;
        return f;
    }

    // Writes a pending hit straight into the actor's record, for the next tick to take up.
    void hit(int16_t i, int16_t tile, int16_t damage)
    {
        actors[i].hit_tile = tile;
        actors[i].hit_damage = damage;
        actors[i].hit_owner = body;
    }
};

// A strength of 53 is the resting state. From 54 on each pass adds 1, so twelve passes reach 66
// and the next one spawns the tile held in hitag and frees the marker.
TEST_F(WorldMoversTest, RespawnMarkerSpawnsOnTheThirteenthPassAfterItsTrigger)
{
    int16_t marker = eng_alloc_sprite(0, STAT_EMITTER);
    sprites[marker].tile = 9;
    sprites[marker].strength = 53;
    sprites[marker].hitag = PROP;
    for (int t = 0; t < 50; t++)
        actor_tick_sound_emitters();
    EXPECT_EQ(sprites[marker].strength, 53) << "idle for ever";
    sprites[marker].strength = 54;
    for (int t = 0; t < 12; t++)
        actor_tick_sound_emitters();
    ASSERT_EQ(sprites[marker].status, STAT_EMITTER);
    EXPECT_EQ(sprites[marker].strength, 66);
    // Counted before and after, because the map may already hold props. The status check leaves
    // out free slots, which may still carry an old tile.
    int before = 0;
    for (int16_t i = 0; i < ENG_MAX_SPRITES; i++)
        before += sprites[i].status != ENG_FREE_LIST && sprites[i].tile == PROP;
    actor_tick_sound_emitters();
    EXPECT_EQ(sprites[marker].status, ENG_FREE_LIST);
    int after = 0;
    for (int16_t i = 0; i < ENG_MAX_SPRITES; i++)
        after += sprites[i].status != ENG_FREE_LIST && sprites[i].tile == PROP;
    EXPECT_EQ(after, before + 1);
}

TEST_F(WorldMoversTest, AmbientEmitterPlaysInRangeWithinTheVoiceLimit)
{
    int16_t e = emitter(AMBIENT_SOUND, 3000, 6000);   // 1904 from the player
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 1);
    // Now 5000 away, past the range of 3000.
    place_player(1000, 4096);
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 0) << "out of range it stops";

    // at the limit a newly reached emitter waits for a farther one to give way
    ambient_sounds_playing = sound_voice_count;
    place_player(4096, 4096);
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 0);
    // At 7904 from the player this one is farther than the 1904 of the first, and it is marked as
    // playing, so it is the one to give way.
    int16_t far = emitter(AMBIENT_SOUND, 30000, 12000, 1);
    actors[far].t[0] = 1;
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 1);
    EXPECT_EQ(actors[far].t[0], 1) << "the silenced one still counts as on";

    // switching sound off and on again restarts every emitter
    config.sound_toggle = 0;
    actor_tick_sound_emitters();
    // Clearing this mark is what makes the emitter start afresh once sound is back on.
    EXPECT_EQ(actors[e].t[1], 0);
    // Set back by hand so that the voice limit does not hold up the restart.
    ambient_sounds_playing = 0;
    config.sound_toggle = 1;
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 1);
    EXPECT_EQ(actors[e].t[1], 1);
}

TEST_F(WorldMoversTest, EmittersOutsideTheirRulesDoNothing)
{
    // Each row breaks one rule. The emitter stands 904 from the player with a range of 3000, so
    // distance cannot be the reason for its silence.
    struct Case {
        const char *what;
        int16_t sound, sector_lotag;
        int32_t ambience;
        bool closed;
    } cases[] = {
        {"a number past the sound table", 600, 0, 1, false},
        {"a negative number", -3, 0, 1, false},
        {"a sector tag above 8", AMBIENT_SOUND, 9, 1, false},
        {"a negative sector tag", AMBIENT_SOUND, -1, 1, false},
        {"ambience off", AMBIENT_SOUND, 0, 0, false},
        {"a closed sector", AMBIENT_SOUND, 0, 1, true},
    };
    for (const Case &c : cases) {
        SetUp();
        sectors[0].lotag = c.sector_lotag;
        config.ambience_toggle = c.ambience;
        if (c.closed)
            sectors[0].ceiling_z = sectors[0].floor_z;
        int16_t e = emitter(c.sound, 3000, 5000);
        actor_tick_sound_emitters();
        EXPECT_EQ(actors[e].t[0], 0) << c.what;
    }
}

TEST_F(WorldMoversTest, TrackEmitterKeepsWhetherTheDisplayPlayerIsInRange)
{
    // In range at 904 of 2000, then out of range at 7000. The flag follows the distance both ways.
    int16_t e = emitter(1003, 2000, 5000);
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 1);
    place_player(12000, 4096);
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[0], 0);
}

TEST_F(WorldMoversTest, RandomSoundWaitsItsCountdownAndPlaysOnlyWithTheLocalPlayerInItsSector)
{
    // The countdown is 1040 plus the remainder of tick_random by 1040. The remainder keeps the
    // sign in C++, so -1500 leaves -460 and gives 580. It lies within -1039 to 1039, hence the
    // limits of 1 and 2079 below.
    struct Case {
        int16_t tick_random;
        int32_t countdown;
    } cases[] = {{0, 1040}, {1000, 2040}, {-1, 1039}, {-1500, 580}, {32767, 1040 + 32767 % 1040},
                 {-32768, 1040 - 32768 % 1040}};
    for (const Case &c : cases) {
        SetUp();
        int16_t e = emitter(RANDOM_SOUND, 3, 5000);
        tick_random = c.tick_random;
        // The player starts in the other sector, where the countdown must not begin.
        players[0].sector = 1;
        actor_tick_sound_emitters();
        EXPECT_EQ(actors[e].t[4], 0) << "elsewhere the countdown stays";
        players[0].sector = 0;
        actor_tick_sound_emitters();
        EXPECT_EQ(actors[e].t[4], c.countdown) << c.tick_random;
        EXPECT_GE(actors[e].t[4], 1);
        EXPECT_LE(actors[e].t[4], 2079);
        actor_tick_sound_emitters();
        EXPECT_EQ(actors[e].t[4], c.countdown - 1);
    }
    // a range of -1 gives no choices to divide by
    SetUp();
    // The divisor is one more than hitag, so -1 would make it zero. The countdown must still be
    // set, to 1117.
    int16_t e = emitter(RANDOM_SOUND, -1, 5000);
    tick_random = 77;
    actor_tick_sound_emitters();
    EXPECT_EQ(actors[e].t[4], 1040 + 77);
}

TEST_F(WorldMoversTest, OnlyABlastWearsAFallerDownAndThenItsWholeGroupStarts)
{
    int16_t a = faller(3, 2000, -8000);
    int16_t b = faller(3, 6000, -8000, 1250);
    int16_t other = faller(4, 7000, -8000);
    // The same damage as the blasts below, so the tile of the hit alone makes the difference.
    hit(a, 1600, 15);                     // a bullet
    actor_tick_fallers();
    EXPECT_EQ(sprites[a].strength, 20);
    EXPECT_EQ(actors[a].t[0], 0);
    hit(a, 1247, 15);                     // a blast that leaves it standing
    actor_tick_fallers();
    EXPECT_EQ(sprites[a].strength, 5);
    EXPECT_EQ(actors[a].t[0], 0);
    // The second blast takes the remaining 5 below zero, which starts the fall for all of group 3.
    // The piece with tile 1250 turns invisible instead of just losing its flag.
    hit(a, 1247, 15);
    actor_tick_fallers();
    EXPECT_EQ(actors[a].t[0], 1);
    EXPECT_EQ(actors[b].t[0], 1) << "the group falls together, near or far";
    EXPECT_EQ(actors[other].t[0], 0);
    EXPECT_EQ(sprites[a].cstat & CSTAT_ONE_SIDED, 0);
    EXPECT_EQ(sprites[b].cstat, CSTAT_INVISIBLE);
    EXPECT_EQ(sprites[other].cstat, CSTAT_ONE_SIDED);
}

TEST_F(WorldMoversTest, FallerWaitsItsDelayGetsAKickFallsAndBurstsNearItsFloor)
{
    int16_t f = faller(1, 4000, -30000);
    actors[f].t[0] = 1;
    // The delay drops by 3 a tick: 5, 2, -1. The kick comes when it falls below zero.
    sprites[f].lotag = 5;
    actor_tick_fallers();
    EXPECT_EQ(sprites[f].lotag, 2);
    EXPECT_EQ(sprites[f].vel_z, 0);
    actor_tick_fallers();
    EXPECT_EQ(sprites[f].lotag, -1);
    EXPECT_GE(sprites[f].vel_x, 0);
    EXPECT_LT(sprites[f].vel_x, 64);
    // Negative is upward, so the faller hops up before it drops.
    EXPECT_LE(sprites[f].vel_z, -1024);
    EXPECT_GE(sprites[f].vel_z, -2047);
    int ticks = 0;
    int32_t fastest = 0;
    // The limit turns a faller that never bursts into a failed test instead of an endless loop.
    while (sprites[f].status == STAT_FALLER && ticks < 500) {
        actor_tick_fallers();
        fastest = std::max<int32_t>(fastest, sprites[f].vel_z);
        ticks++;
    }
    EXPECT_LT(ticks, 500);
    EXPECT_EQ(sprites[f].status, ENG_FREE_LIST);
    EXPECT_LE(fastest, 6144);
    int pieces = 0;
    // The pieces carry the faller's number as their parent. Only the number is compared, so it
    // does not matter that the faller is already freed.
    actor_walk_list(STAT_EFFECT, [&](int16_t i) { pieces += sprites[i].parent_sprite == f; });
    EXPECT_GE(pieces, 1);
    EXPECT_LE(pieces, 8);
}

TEST_F(WorldMoversTest, FallerWithoutDelayNearItsFloorBurstsOnItsFirstDroppingTick)
{
    // Only 1000 above the floor and with no delay set, so start, kick and burst fall in one tick.
    // The changed seed shows that random values were drawn.
    int16_t f = faller(1, 4000, -1000);
    actors[f].t[0] = 1;
    uint32_t seed = random_seed;
    actor_tick_fallers();
    EXPECT_EQ(sprites[f].status, ENG_FREE_LIST);
    EXPECT_NE(random_seed, seed);
}

} // namespace
