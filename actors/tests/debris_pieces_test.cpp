// Money, gibs and glass: the fields of each piece, the order the random values
// are drawn in, and the spent-sprite queue taking pieces away.
#include "level/tests/level_fixture.h"

#include <functional>
#include <set>
#include <vector>

namespace {

// Two separate rooms with a gap between x 100 and 4096. The small one holds the thrower and a
// sprite that stands in for the player's body.
class DebrisTest : public LevelTest {
protected:
    // Members are initialised in the order they are declared, so the builder must stay ahead of
    // the rooms it makes.
    MapBuilder m;
    int16_t room = m.box(0, 0, 100, 100, 0, -4096);
    int16_t far_room = m.box(4096, 0, 8192, 4096, 8192, -8192);
    int16_t dummy = -1, thrower = -1;

    void SetUp() override
    {
        LevelTest::SetUp();
        dummy = m.sprite(room, 50, 50, 0, 1);
        thrower = m.sprite(room, 40, 60, -1000, 1680);
        // Changes to the builder's sprites have to come before install, which brings the map into
        // the game's global arrays.
        m.spr(thrower).angle = 300;
        m.spr(thrower).pal = 6;
        m.spr(thrower).size_x = 12;
        m.install();
        players[0].sprite = dummy;
    }

    // the pieces of one call, in the order they were made
    std::vector<int16_t> pieces(const std::function<void()> &burst)
    {
        std::set<int16_t> before;
        for (int16_t i = status_links.head[STAT_EFFECT]; i >= 0; i = status_links.next[i])
            before.insert(i);
        burst();
        std::vector<int16_t> made;
        for (int16_t i = status_links.head[STAT_EFFECT]; i >= 0; i = status_links.next[i])
            if (!before.count(i))
                made.insert(made.begin(), i);
        return made;
    }

    // Reinstalls the map and sets the same seed before each run, so two runs can differ only
    // through the burst they are given.
    uint64_t hash_after(const std::function<void()> &burst)
    {
        m.install();
        players[0].sprite = dummy;
        random_seed = 17;
        burst();
        return game_state_hash();
    }
};

// Each burst against the same world built by hand from the random values
// drawn in the order the pieces' fields are set.
TEST_F(DebrisTest, EachBurstDrawsItsRandomValuesInFieldOrder)
{
    // A reference to the global sprite, so the lambdas below read the values that the latest
    // install put there.
    const SpriteRecord &t = sprites[thrower];
    struct Case {
        const char *name;
        std::function<void()> burst, by_hand;
    };
    const Case cases[] = {
        {"money", [&] { actor_spawn_money(thrower, 3); },
         [&] {
             for (int k = 0; k < 3; k++) {
                 // The draws stand ahead of the call because C++ leaves the order in which
                 // function arguments are evaluated open. Drawn inside the call, the values could
                 // land in other fields.
                 int32_t r_z = eng_rand(), r_angle = eng_rand();
                 int16_t p = actor_create(room, t.x, t.y, t.z - r_z % 12032, 1233, -32, 8, 8,
                                          int16_t(r_angle & 2047), 0, 0, 0, STAT_EFFECT);
                 // Drawn after the sprite is made, so it comes third. It yields 0, 4, 8 or 12, the
                 // flip bits.
                 sprites[p].cstat = int16_t((eng_rand() & 3) << 2);
             }
         }},
        {"guts", [&] { actor_spawn_guts(thrower, 2250, 2, 0); },
         [&] {
             for (int k = 0; k < 2; k++) {
                 // Six draws for each piece. The offsets run from -128 to 127 around the thrower,
                 // and the upward speed from 512 to 2559.
                 int32_t r_x = eng_rand(), r_y = eng_rand(), r_z = eng_rand();
                 int32_t r_angle = eng_rand(), r_vel_x = eng_rand(), r_vel_z = eng_rand();
                 int16_t p = actor_create(room, t.x + (r_x & 255) - 128, t.y + (r_y & 255) - 128,
                                          t.z - 2048 - (r_z & 8191), 2250, -32, 2, 2, int16_t(r_angle & 2047),
                                          int16_t(48 + (r_vel_x & 31)), int16_t(-512 - (r_vel_z & 2047)),
                                          dummy, STAT_EFFECT);
                 sprites[p].pal = 6;
             }
         }},
        {"spray", [&] { actor_spawn_guts_spray(thrower, 2286, 2, 0); },
         [&] {
             // The spray leaves from one point, so it draws no position, and it keeps the palette
             // that the new sprite has.
             for (int k = 0; k < 2; k++) {
                 int32_t r_angle = eng_rand(), r_vel_x = eng_rand(), r_vel_z = eng_rand();
                 actor_create(room, t.x, t.y, t.z - 2048, 2286, -32, 8, 8, int16_t(r_angle & 2047),
                              int16_t(256 + (r_vel_x & 127)), int16_t(-512 - (r_vel_z & 2047)), dummy,
                              STAT_EFFECT);
             }
         }},
        {"glass around", [&] { actor_spawn_glass_around_sprite(thrower, 3); },
         [&] {
             // Counts 3, 2, 1, which gives tiles 1031, 1033, 1032. The shade is drawn here, where
             // the other bursts use -32.
             for (int k = 3; k >= 1; k--) {
                 int32_t r_z = eng_rand(), r_shade = eng_rand(), r_angle = eng_rand();
                 int32_t r_vel_x = eng_rand(), r_vel_z = eng_rand();
                 int16_t p = actor_create(room, t.x, t.y, t.z - (r_z & 1) * 4096, int16_t(1031 + k % 3),
                                          int8_t(r_shade & 15), 36, 36, int16_t(r_angle & 2047),
                                          int16_t(32 + (r_vel_x & 63)), int16_t(-512 - (r_vel_z & 2047)),
                                          thrower, STAT_EFFECT);
                 sprites[p].pal = 6;
             }
         }},
        {"glass no wall", [&] { actor_spawn_glass_along_wall(thrower, -1, 3); },
         [&] {
             // Without a wall the count runs 2, 1, 0. The angles cover 512 of the 2048 units in a
             // full turn, centred on the direction opposite to the thrower's.
             for (int k = 2; k >= 0; k--) {
                 int32_t r_angle = eng_rand(), r_vel_x = eng_rand(), r_vel_z = eng_rand();
                 actor_create(room, t.x, t.y, t.z, int16_t(1031 + k % 3), -32, 36, 36,
                              int16_t(300 + 768 + (r_angle & 511)), int16_t(32 + (r_vel_x & 63)),
                              int16_t(1024 - (r_vel_z & 1023)), thrower, STAT_EFFECT);
             }
         }},
        {"coloured no wall", [&] { actor_spawn_colored_glass(thrower, -1, 3); },
         [&] {
             for (int k = 2; k >= 0; k--) {
                 // The mask keeps steps of 256, so a shard starts up to 16128 above the thrower.
                 // The palette is the fifth draw, taken after the sprite exists.
                 int32_t r_z = eng_rand(), r_angle = eng_rand(), r_vel_x = eng_rand();
                 int32_t r_vel_z = eng_rand();
                 int16_t p = actor_create(room, t.x, t.y, t.z - (r_z & 0x3F00), int16_t(1031 + k % 3), -32,
                                          36, 36, int16_t(r_angle & 2047), int16_t(32 + (r_vel_x & 63)),
                                          int16_t(1024 - (r_vel_z & 2047)), thrower, STAT_EFFECT);
                 sprites[p].pal = uint8_t(eng_rand() & 15);
             }
         }},
        {"coloured wall", [&] { actor_spawn_colored_glass(thrower, 0, 1); },
         [&] {
             // from the wall's point itself: halfway along (0,0)-(100,0) is on the
             // wall, which the room holds
             int32_t r_z = eng_rand(), r_vel_x = eng_rand();
             int16_t p = actor_create(room, 50, 0, -(r_z & 4096), 1032, -32, 36, 36, 300 - 1024,
                                      int16_t(32 + (r_vel_x & 63)), 0, thrower, STAT_EFFECT);
             // Vertical speed and palette are both drawn after creation, in this order; swapping
             // the two lines would change both values.
             sprites[p].vel_z = int16_t(-(eng_rand() & 2047));
             sprites[p].pal = uint8_t(eng_rand() & 7);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t made = hash_after(c.burst);
        uint64_t expected = hash_after(c.by_hand);
        EXPECT_EQ(made, expected);
        // Guards against a burst that does nothing, which would match a reference that does
        // nothing either.
        EXPECT_NE(made, hash_after([] {}));
    }
}

TEST_F(DebrisTest, MoneyBelongsToSpriteZeroAndFlipsAtRandom)
{
    for (int16_t p : pieces([&] { actor_spawn_mail(thrower, 12); })) {
        const SpriteRecord &s = sprites[p];
        EXPECT_EQ(s.parent_sprite, 0);
        EXPECT_EQ(s.tile, 4410);
        EXPECT_EQ(s.status, STAT_EFFECT);
        // No bits other than the two flips may be set.
        EXPECT_EQ(s.cstat & ~0xC, 0);
        EXPECT_LE(s.z, -1000);
        EXPECT_GT(s.z, -1000 - 12032);
    }
    EXPECT_EQ(pieces([&] { actor_spawn_paper(thrower, 2); }).size(), 2u);
}

TEST_F(DebrisTest, GutsSizeFollowsTheThrowerAndTheTile)
{
    struct Case {
        int16_t tile, size_x;
        int16_t thrower_tile;
        uint8_t pal, want_size, want_pal;
    };
    // A thrower 12 wide gives size 8, or 2 for tile 2250, and one 40 wide gives 32. A thrower with
    // tile 1 gives 32 whatever its width, and its palette is not passed on.
    for (const Case &c : {Case{2286, 12, 1680, 6, 8, 6}, Case{2250, 12, 1680, 0, 2, 0},
                          Case{2286, 40, 1680, 6, 32, 6}, Case{2286, 12, 1, 6, 32, 0}}) {
        sprites[thrower].tile = c.thrower_tile;
        sprites[thrower].size_x = uint8_t(c.size_x);
        sprites[thrower].pal = c.pal;
        std::vector<int16_t> made = pieces([&] { actor_spawn_guts(thrower, c.tile, 4, 0); });
        ASSERT_EQ(made.size(), 4u);
        for (int16_t p : made) {
            EXPECT_EQ(sprites[p].size_x, c.want_size);
            EXPECT_EQ(sprites[p].pal, c.want_pal);
            EXPECT_EQ(sprites[p].parent_sprite, dummy);
            // thrown from 2048 above the thrower, which stands in the air
            EXPECT_LE(sprites[p].z, -3048);
            // The random part is 0 to 8191, so the highest piece lies at -11239.
            EXPECT_GT(sprites[p].z, -3048 - 8192);
        }
    }
    // a thrower below its floor throws from the floor; the tall enemy from higher up
    sprites[thrower].z = 5000;
    sprites[thrower].tile = 1920;
    for (int16_t p : pieces([&] { actor_spawn_guts_spray(thrower, 2286, 2, 0); }))
        EXPECT_EQ(sprites[p].z, -2048 - 6144);
}

TEST_F(DebrisTest, GlassAlongAWallSpreadsEvenlyOneUnitInside)
{
    std::vector<int16_t> made = pieces([&] { actor_spawn_glass_along_wall(thrower, 0, 4); });
    ASSERT_EQ(made.size(), 4u);
    // Four shards split the wall of 100 into five gaps of 20, so neither end point gets one.
    const int32_t want_x[4] = {20, 40, 60, 80};
    const int16_t want_tile[4] = {1032, 1031, 1033, 1032};   // k = 4 .. 1
    for (int k = 0; k < 4; k++) {
        const SpriteRecord &s = sprites[made[k]];
        EXPECT_EQ(s.x, want_x[k]);
        EXPECT_EQ(s.y, 1);
        EXPECT_EQ(s.tile, want_tile[k]);
        EXPECT_EQ(s.angle, 300 - 1024);
        EXPECT_EQ(s.size_x, 36);
        EXPECT_LE(s.vel_z, 0);
        EXPECT_GT(s.vel_z, -1024);
        // A shard starts either at the floor or 4096 above it, which here is the ceiling.
        EXPECT_TRUE(s.z == 0 || s.z == -4096);
    }
    // shards whose point lies in no sector are not made; bad walls and counts make none
    // (the walk heads for the far room, across the gap between the rooms)
    walls[0].next_point = int16_t(sectors[far_room].first_wall + 1);
    made = pieces([&] { actor_spawn_glass_along_wall(thrower, 0, 2); });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(sprites[made[0]].x, 5460);
    // The shard keeps the thrower's sector although its point lies in the other room.
    EXPECT_EQ(sprites[made[0]].sector, room);
    // The wall count is one past the last valid index.
    EXPECT_EQ(pieces([&] { actor_spawn_glass_along_wall(thrower, int16_t(num_walls), 3); }).size(), 0u);
    EXPECT_EQ(pieces([&] { actor_spawn_glass_along_wall(thrower, 1, -1); }).size(), 0u);
    EXPECT_EQ(pieces([&] { actor_spawn_colored_glass(thrower, 1, 0); }).size(), 0u);
}

TEST_F(DebrisTest, SectorGlassWalksTowardTheNextWallOfTheArrayAndSkipsTheLast)
{
    // a wrong next point on the second wall shows which point the walk heads for
    walls[sectors[far_room].first_wall + 1].next_point = sectors[far_room].first_wall + 3;
    std::vector<int16_t> made = pieces([&] { actor_spawn_glass_sector_walls(thrower, far_room, 3); });
    // Three of the four walls get three shards each. On a side of 4096 they stand 1024 apart.
    ASSERT_EQ(made.size(), 9u);
    const int32_t want[9][2] = {{5120, 0}, {6144, 0}, {7168, 0},
                                {8192, 1024}, {8192, 2048}, {8192, 3072},
                                {7168, 4096}, {6144, 4096}, {5120, 4096}};
    for (int k = 0; k < 9; k++) {
        const SpriteRecord &s = sprites[made[k]];
        EXPECT_EQ(s.x, want[k][0]);
        EXPECT_EQ(s.y, want[k][1]);
        EXPECT_EQ(s.sector, far_room);
        EXPECT_EQ(s.vel_z, 0);
        EXPECT_LT(s.vel_x, 32);
        // Heights start at the ceiling and go down in steps of 256, at most 15 of them.
        EXPECT_EQ((s.z + 8192) % 256, 0);
        EXPECT_LT(s.z, -8192 + 16 * 256);
    }
    EXPECT_EQ(pieces([&] { actor_spawn_glass_sector_walls(thrower, int16_t(num_sectors), 3); }).size(), 0u);
}

TEST_F(DebrisTest, TheSpentQueueTakesPiecesAway)
{
    spent_queue_capacity = 2;
    actor_reset_spent_queue();
    std::vector<int16_t> made = pieces([&] { actor_spawn_money(thrower, 3); });
    // The pieces come oldest first, so with room for two the third pushes out the first.
    for (int16_t p : made)
        actor_queue_spent(p);
    EXPECT_EQ(sprites[made[0]].size_x, 0);
    EXPECT_EQ(sprites[made[1]].size_x, 8);
    EXPECT_EQ(sprites[made[2]].size_x, 8);

    // Without any room a piece is shrunk to nothing as soon as it is queued.
    spent_queue_capacity = 0;
    actor_reset_spent_queue();
    for (int16_t p : pieces([&] { actor_spawn_glass_around_sprite(thrower, 2); })) {
        actor_queue_spent(p);
        EXPECT_EQ(sprites[p].size_x, 0);
        EXPECT_EQ(sprites[p].size_y, 0);
    }
    // Set by hand because this class does not save the capacity, and the global outlives the test.
    spent_queue_capacity = 64;
}

} // namespace
