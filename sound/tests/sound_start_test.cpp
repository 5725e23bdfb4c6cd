// Start rules, stops, the position update and the end-of-voice report,
// against a small sound table and the silent driver.
#include "sound/tests/sound_fixture.h"
#include <cstring>
#include <functional>

namespace {

constexpr int16_t PLAIN = 20;

// One start to try. The distance counts for a row that is heard with z at 0; for a hidden source
// the loop works it out itself, and a refused row has none.
struct DistanceCase {
    const char *name;
    int16_t sound;
    uint8_t flags;
    int16_t offset;
    int32_t x;                          // along +x from the listener
    int16_t tile;                       // 0: an ordinary actor
    int16_t hitag;
    int32_t z;                          // below the floor: out of sight
    int32_t result;
    int32_t distance;                   // what the driver gets: d >> 6
};

TEST_F(SoundTest, DistanceRules)
{
    // Distances reach the driver divided by 64: the 6720 floor gives 105 and 20000 gives 312. An
    // offset is added first, so 40000 - 30000 gives 10000, or 156. An emitter's distance is scaled
    // by 16384 / (hitag + 1): with hitag 8191 that is 2, so 10000 counts as 20000. Hitag -1 would
    // make the divisor 0, and the value expected there is that of a divisor of 1.
    const DistanceCase cases[] = {
        {"near sounds are heard no closer than 6720", PLAIN, 0, 0, 1000, 0, 0, 0, 1, 105},
        {"plain distance", PLAIN, 0, 0, 20000, 0, 0, 0, 1, 20000 >> 6},
        {"too far away", PLAIN, 0, 0, 40000, 0, 0, 0, -1, 0},
        {"the close sounds are capped, not refused", 9, 0, 0, 40000, 0, 0, 0, 1, 105},
        {"full volume", PLAIN, 16, 0, 20000, 0, 0, 0, 1, 105},
        {"the table's offset brings it in range", PLAIN, 0, -30000, 40000, 0, 0, 0, 1, 10000 >> 6},
        {"an offset never makes it negative", PLAIN, 0, -30000, 20000, 0, 0, 0, 1, 105},
        {"a hidden source sounds farther", PLAIN, 0, 0, 20000, 0, 0, 65536, 1, 0},
        {"an emitter's hitag sets its range", PLAIN, 0, 0, 10000, 5, 8191, 0, 1, 20000 >> 6},
        {"an emitter is never too far", PLAIN, 0, 0, 40000, 5, 8191, 0, 1, 80000 >> 6},
        {"an emitter with hitag -1 does not divide by zero", PLAIN, 0, 0, 10000, 5, -1, 0, 1,
         int32_t((int64_t(10000) << 14) >> 6)},
        {"the listener's own body is at the listener", PLAIN, 0, 0, 20000, 1405, 0, 0, 1, 105},
    };
    for (const DistanceCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sound_flags[c.sound] = c.flags;
        sound_distance_offset[c.sound] = c.offset;
        write_sound(c.sound);
        int16_t s = c.tile == 1405 ? body : sprite_at(c.tile ? c.tile : 900, c.x, 0);
        // Moves the body 20000 away from the player's own position, so that 105 shows the own-body
        // rule at work; plain distance would give 312.
        if (c.tile == 1405)
            sprites[s].x = c.x;
        sprites[s].hitag = c.hitag;
        sprites[s].z = c.z;
        int32_t distance = c.distance;
        if (c.z) {
            // Height is finer than x and y by 16, so 65536 below counts as 4096. A hidden source
            // gets a further 1/32 of its distance on top before the division by 64.
            int32_t d = game_dist3d(-c.x, 0, -c.z >> 4);
            distance = (d + (d >> 5)) >> 6;
        }
        EXPECT_EQ(sound_play_from_sprite(c.sound, s), c.result);
        const SoundDriverCall *start = last_start();
        if (c.result > 0) {
            ASSERT_NE(start, nullptr);
            EXPECT_EQ(start->op, SDRV_START_POSITIONAL);
            EXPECT_EQ(start->distance, distance);
            EXPECT_EQ(sound_live_instances(c.sound), 1);
            EXPECT_EQ(sound_instance_sprite(c.sound, 0), s);
        } else {
            EXPECT_EQ(start, nullptr);
            EXPECT_EQ(sound_live_instances(c.sound), 0);
        }
        TearDown();
    }
}

TEST_F(SoundTest, DirectionFromTheListenersView)
{
    write_sound(PLAIN);
    players[0].angle = 512;
    players[0].head_turn = 100;
    int16_t s = sprite_at(900, 5000, 0);
    EXPECT_EQ(sound_play_from_sprite(PLAIN, s), 1);
    // The view is 512 + 100 = 612, body angle plus head turn. The angle from the source to the
    // listener is taken off it; the full turn of 2048 and the mask keep the result in 0 to 2047,
    // which the driver gets as 0 to 31.
    int32_t angle = (612 + 2048 - eng_angle_of(-5000, 0)) & 2047;
    EXPECT_EQ(last_start()->angle, angle >> 6);

    // the displayed player's own footsteps come from nowhere in particular
    write_sound(PLAIN + 1);
    sprites[body].x = 3000;
    EXPECT_EQ(sound_play_from_sprite(PLAIN + 1, body), 1);
    EXPECT_EQ(last_start()->angle, 0);
    EXPECT_EQ(last_start()->distance, 6720 >> 6);
}

TEST_F(SoundTest, RefusalsBeforeAnythingStarts)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        int32_t result;
        int16_t sound = PLAIN;
    };
    // Countdown 78 still refuses and 79 does not, which pins the edge. The two rows for another
    // player's voice differ only in game_type, so that alone decides between -1 and 1.
    const Case cases[] = {
        {"nothing in the way", [] {}, 1},
        {"no effects device", [] { fx_device = 13; }, -1},
        {"sounds off", [] { config.sound_toggle = 0; }, -1},
        {"adult sound under the lock", [] { sound_flags[PLAIN] = 8; config.out = 1; }, -1},
        {"adult sound without the lock", [] { sound_flags[PLAIN] = 8; }, 1},
        {"menu open", [] { players[0].game_mode |= MODE_MENU; }, -1},
        {"exit countdown 1", [] { players[0].exit_countdown = 1; }, -1},
        {"exit countdown 78", [] { players[0].exit_countdown = 78; }, -1},
        {"exit countdown 79", [] { players[0].exit_countdown = 79; }, 1},
        {"speech off", [] { sound_flags[PLAIN] = 4; config.voice_toggle = 0; }, -1},
        {"another player's voice in a deathmatch",
         [] {
             sound_flags[PLAIN] = 4;
             players_in_game = 2;
             sprites[1].tile = 1405;   // the test's sprite
             sprites[1].vel_y = 1;
         },
         -1},
        {"another player's voice in co-op",
         [] {
             sound_flags[PLAIN] = 4;
             players_in_game = 2;
             game_type = 1;
             sprites[1].tile = 1405;
             sprites[1].vel_y = 1;
         },
         1},
        {"a number past the table", [] {}, -1, SOUND_COUNT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        write_sound(PLAIN);
        int16_t s = sprite_at(900, 1000, 0);
        // The cases above write to sprites[1] by number, since their functions capture nothing, so
        // the test stops if the sprite landed elsewhere.
        ASSERT_EQ(s, 1);
        c.set();
        EXPECT_EQ(sound_play_from_sprite(c.sound, s), c.result);
        EXPECT_EQ(sound_play_at(PLAIN, -1, 0, 0, 0), -1);
        TearDown();
    }
}

TEST_F(SoundTest, FourInstancesFillTheSlotsAndAFifthIsRefused)
{
    write_sound(PLAIN);
    int16_t s[5];
    for (int k = 0; k < 5; k++)
        s[k] = sprite_at(900, 1000 * (k + 1), 0);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(sound_play_from_sprite(PLAIN, s[k]), 1);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(sound_instance_sprite(PLAIN, k), s[k]);
    EXPECT_EQ(sound_play_from_sprite(PLAIN, s[4]), -1);
    EXPECT_EQ(sound_live_instances(PLAIN), 4);
    // the third start replaced the newest: a stop of the second start's voice
    int stops = 0;
    for (const SoundDriverCall &c : driver_calls)
        stops += c.op == SDRV_STOP;
    // Two stops are asked for over the five tries, yet four instances remain: asking for a stop
    // frees no slot, that waits for sound_voice_done.
    EXPECT_EQ(stops, 2);

    // a stop changes no count: the silent driver never reports a voice done
    sound_stop_newest(PLAIN);
    EXPECT_EQ(sound_live_instances(PLAIN), 4);
    sound_stop_for_sprite(PLAIN, s[2]);
    EXPECT_EQ(driver_calls.back().op, SDRV_STOP);
    EXPECT_EQ(sound_live_instances(PLAIN), 4);
}

// Flag 4 marks sounds that hold each other back: while 30 has an instance, 31 is refused although
// it is another number. The stop of 30 leaves its instance in place, so 31 is refused again.
TEST_F(SoundTest, OneVoiceAtATime)
{
    sound_flags[30] = sound_flags[31] = 4;
    write_sound(30);
    write_sound(31);
    int16_t s = sprite_at(900, 1000, 0);
    EXPECT_EQ(sound_play_from_sprite(30, s), 1);
    EXPECT_EQ(sound_play_from_sprite(31, s), -1);
    sound_stop_newest(30);
    EXPECT_EQ(sound_play_from_sprite(31, s), -1);
    // plain starts keep no instance and are not held back
    sound_play(31);
    EXPECT_EQ(last_start()->sound, 31);
}

TEST_F(SoundTest, PitchRanges)
{
    sound_pitch_from[PLAIN] = 200;
    sound_pitch_to[PLAIN] = -200;
    write_sound(PLAIN);
    int32_t low = 1000, high = -1000;
    // The ends are given high to low. The range is 400 wide, from -200 up to but not including
    // 200, and with 20000 even draws each pitch comes up about 50 times, so both ends are
    // practically certain to appear.
    for (int k = 0; k < 20000; k++) {
        sound_play(PLAIN);
        low = std::min(low, last_start()->pitch);
        high = std::max(high, last_start()->pitch);
    }
    EXPECT_EQ(low, -200);
    EXPECT_EQ(high, 199);

    sound_pitch_from[PLAIN] = sound_pitch_to[PLAIN] = 300;
    sound_play(PLAIN);
    EXPECT_EQ(last_start()->pitch, 300);
}

TEST_F(SoundTest, UnderWater)
{
    // Lotag 2 puts the listener's sector under water. With a table pitch of 500, an ordinary sound
    // goes out at -768 instead, sound 9 is lowered by 1024 to -524, and a flag 4 sound keeps its
    // 500.
    sectors[0].lotag = 2;
    for (int16_t n : {int16_t(PLAIN), int16_t(9), int16_t(40)}) {
        sound_pitch_from[n] = sound_pitch_to[n] = 500;
        write_sound(n);
    }
    sound_flags[40] = 4;
    int16_t s = sprite_at(900, 1000, 0);
    EXPECT_EQ(sound_play_from_sprite(PLAIN, s), 1);
    EXPECT_EQ(last_start()->pitch, -768);
    EXPECT_EQ(sound_play_from_sprite(9, s), 1);
    EXPECT_EQ(last_start()->pitch, 500 - 1024);
    EXPECT_EQ(sound_play_from_sprite(40, s), 1);
    EXPECT_EQ(last_start()->pitch, 500);
}

TEST_F(SoundTest, NotPositionalSoundPlaysPlain)
{
    sound_flags[PLAIN] = 128;
    write_sound(PLAIN);
    int16_t s = sprite_at(900, 20000, 0);
    // A result of 0 also stands for a file that was not found, so the test looks at the driver's
    // log to see that a start took place. The source is 20000 away, but the distance is 105, and
    // no instance is kept.
    EXPECT_EQ(sound_play_from_sprite(PLAIN, s), 0);
    ASSERT_NE(last_start(), nullptr);
    EXPECT_EQ(last_start()->angle, 0);
    EXPECT_EQ(last_start()->distance, 105);
    EXPECT_EQ(sound_live_instances(PLAIN), 0);
}

TEST_F(SoundTest, LoopingSounds)
{
    sound_flags[PLAIN] = 1;
    write_sound(PLAIN, 64, 'C');
    int16_t s = sprite_at(900, 20000, 0);
    EXPECT_EQ(sound_play_from_sprite(PLAIN, s), 1);
    // The pointer is into the call log, so the checks come before the next start, which may make
    // the vector move its records.
    const SoundDriverCall *c = last_start();
    EXPECT_EQ(c->op, SDRV_START_LOOPED);
    EXPECT_EQ(c->wav, 0);
    EXPECT_EQ(c->loop_start, 0x0102);
    EXPECT_EQ(c->loop_end, 0x0102 + 64);
    EXPECT_EQ(c->distance, 20000 >> 6);
    EXPECT_EQ(sound_play_from_sprite(PLAIN, sprite_at(900, 1000, 0)), -1);

    // a file too short for a loop header loops from its start
    sound_flags[PLAIN + 1] = 1;
    write_sound(PLAIN + 1, 8);
    sound_play(PLAIN + 1);
    EXPECT_EQ(last_start()->loop_start, 0);
    EXPECT_EQ(last_start()->loop_end, 8);
    EXPECT_EQ(last_start()->distance, 150);
}

TEST_F(SoundTest, MissingFileShowsQuote113EveryTime)
{
    std::strcpy(sound_file_names[7], "NOSUCH.WAV");
    int16_t s = sprite_at(900, 1000, 0);
    EXPECT_EQ(sound_play_from_sprite(7, s), 0);
    EXPECT_STREQ(quote_table[113], "Sound NOSUCH.WAV(#7) not found.");
    EXPECT_EQ(players[0].quote, 113);
    EXPECT_GT(players[0].quote_ticks, 0);
    EXPECT_EQ(sound_live_instances(7), 0);
    EXPECT_EQ(last_start(), nullptr);

    // Wiped so that the second failure has to set the quote again.
    players[0].quote = 0;
    players[0].quote_ticks = 0;
    sound_play(7);
    EXPECT_EQ(players[0].quote, 113);
    // No data is kept after a failure, so the next start looks for the file again, and finds it
    // below.
    EXPECT_EQ(sound_state[7].data, nullptr);

    // once the file is there it loads and plays
    std::strcpy(sound_file_names[7], "S7.WAV");
    write_sound(7);
    EXPECT_EQ(sound_play_from_sprite(7, s), 1);
    EXPECT_EQ(sound_lengths[7], 64);
}

// As a signed byte 200 reads as -56. The lock is at 200 after the first play, and neither a second
// play nor sound_release_locks moves it; a finished voice does, to 199, as
// VoiceDoneReleasesTheSlot shows.
TEST_F(SoundTest, LocksStayAsTheSignedReadingLeavesThem)
{
    write_sound(PLAIN);
    sound_play(PLAIN);
    EXPECT_EQ(sound_state[PLAIN].lock, 200);
    sound_play(PLAIN);
    EXPECT_EQ(sound_state[PLAIN].lock, 200);
    sound_release_locks();
    EXPECT_EQ(sound_state[PLAIN].lock, 200);
    EXPECT_LT(sound_lock_byte(PLAIN), 200);
}

TEST_F(SoundTest, PositionsFollowTheirSprites)
{
    write_sound(PLAIN);
    write_sound(9);
    int16_t walker = sprite_at(900, 10000, 0);
    int16_t emitter = sprite_at(5, 5000, 0, STAT_EMITTER);
    sprites[emitter].lotag = PLAIN;
    // 16384 / (16383 + 1) is 1, so this emitter's distance is not stretched: 5000 lies under the
    // 6720 floor and gives 105.
    sprites[emitter].hitag = 16383;
    ASSERT_EQ(sound_play_from_sprite(PLAIN, walker), 1);
    ASSERT_EQ(sound_play_from_sprite(PLAIN, emitter), 1);
    ASSERT_EQ(sound_play_from_sprite(9, walker), 1);

    sprites[walker].x = 20000;
    driver_calls.clear();
    sound_update_positions();
    EXPECT_EQ(ambient_sounds_playing, 1);
    ASSERT_EQ(driver_calls.size(), 3u);
    // sounds in table order, slots in start order
    EXPECT_EQ(driver_calls[0].op, SDRV_PAN);
    EXPECT_EQ(driver_calls[0].sound, 9);
    EXPECT_EQ(driver_calls[0].distance, 105);
    EXPECT_EQ(driver_calls[1].distance, 20000 >> 6);
    EXPECT_EQ(driver_calls[2].distance, 105);

    // an effector camera hears from where it stands
    int16_t camera = sprite_at(1, 20000, 1000, STAT_EFFECTOR);
    // The walker is at 20000, 0, just 1000 from the camera, so its distance drops from 312 to the
    // floor of 105.
    effector_camera_sprite = camera;
    driver_calls.clear();
    sound_update_positions();
    EXPECT_EQ(driver_calls[1].distance, 105);

    // out of range: the newest instance is stopped
    effector_camera_sprite = -1;
    sprites[walker].x = 60000;
    driver_calls.clear();
    sound_update_positions();
    EXPECT_EQ(driver_calls[1].op, SDRV_STOP);
    EXPECT_EQ(driver_calls[1].sound, PLAIN);
    EXPECT_EQ(sound_live_instances(PLAIN), 2);
}

TEST_F(SoundTest, VoiceDoneReleasesTheSlot)
{
    write_sound(PLAIN);
    int16_t emitter = sprite_at(5, 5000, 0, STAT_EMITTER);
    sprites[emitter].lotag = 10;
    actors[emitter].t[0] = 1;
    int16_t other = sprite_at(5, 6000, 0, STAT_EMITTER);
    sprites[other].lotag = 10;
    ASSERT_EQ(sound_play_from_sprite(PLAIN, emitter), 1);
    ASSERT_EQ(sound_play_from_sprite(PLAIN, other), 1);
    // The emitter holds slot 0 and the other slot 1. The report frees the emitter's slot, clears
    // its t[0] and moves the other down, so live instances stay packed from slot 0; the empty slot
    // reads -1, as in SetUp.
    sound_voice_done(PLAIN);
    EXPECT_EQ(actors[emitter].t[0], 0);
    EXPECT_EQ(sound_live_instances(PLAIN), 1);
    EXPECT_EQ(sound_instance_sprite(PLAIN, 0), other);
    EXPECT_EQ(sound_instance[PLAIN][1].sprite, -1);
    EXPECT_EQ(sound_state[PLAIN].lock, 199);
    // remote sounds and numbers past the table change nothing here
    sound_voice_done(-3);
    sound_voice_done(SOUND_COUNT);
    EXPECT_EQ(sound_live_instances(PLAIN), 1);
}

}  // namespace
