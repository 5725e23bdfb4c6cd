// The visible-sprite pass on copies built by hand: frames by angle and by
// action, interpolation, shadows, carried weapons and what each view hides.
#include "screen/screen.h"

#include "actors/actors.h"
#include "engine/tests/fixture.h"
#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The look direction handed to every run. It differs from the line between the eye and the
// sprites, so the cases can tell which of the two a picture is chosen by.
constexpr int32_t EYE_ANGLE = 300;

struct SpritePassTest : ::testing::Test {
    int16_t body = -1;

    void SetUp() override
    {
        // Two boxes side by side, meeting at x = 8192: sector 0 holds the origin and sector 1 lies
        // to its right. Both floors are at 0, and z grows downwards, so negative heights are above
        // the floor.
        WorldBuilder world;
        world.add({box(-8192, -8192, 8192, 8192)}, 0, -16384);
        world.add({box(8192, -8192, 16384, 8192)}, 0, -16384);
        world.build();
        std::memset(actors, 0, sizeof actors);
        std::memset(actor_script_table, 0, sizeof actor_script_table);
        std::memset(script_code, 0, sizeof script_code);
        // A width of 0 marks an empty picture, which the action frames step back over, so every
        // tile gets a size and a test empties just the ones it needs.
        for (int32_t t = 0; t < ENG_MAX_TILES; t++)
            tile_size_x[t] = tile_size_y[t] = 16;
        visible_sprite_count = 0;
        players[0] = players[1] = PlayerState{};
        my_player = display_player = 0;
        connection_count = 1;
        players_in_game = 1;
        game_type = 0;
        config.shadows = 1;
        config.out = 0;
        markers = 0;
        demo_state = 0;
        show_opponent_arms = 0;
        drawing_mirror_or_camera = 0;
        effector_camera_sprite = -1;
        game_clock.store(0);
        // The body of player 0. Its vel_y stays 0, and on a player sprite that field holds the
        // player's number.
        body = add_sprite(1405, STAT_PLAYER, 0, 0, -4096);
        for (int16_t n = 0; n < 2; n++) {
            PlayerState &p = players[n];
            // Both links are set to -1 because the zeroed state would name sprite 0, which is a
            // valid index.
            p.camera_sprite = -1;
            p.held_by_sprite = -1;
            p.z = p.prev_z = -8192;
        }
        players[0].sprite = body;
        sprites[body].parent_sprite = body;
    }

    int16_t add_sprite(int16_t tile, int16_t status, int32_t x, int32_t y, int32_t z,
                       int16_t sector = 0)
    {
        int16_t i = eng_alloc_sprite(sector, status);
        SpriteRecord &s = sprites[i];
        // Clearing the record also wipes the sector and status, so both are written again below.
        s = SpriteRecord{};
        s.x = x;
        s.y = y;
        s.z = z;
        s.tile = tile;
        s.sector = sector;
        s.status = status;
        s.size_x = s.size_y = 40;
        // A sprite that is its own parent links to nothing else; tests of linked sprites overwrite
        // this.
        s.parent_sprite = i;
        // The previous position equals the present one, so smoothing moves nothing unless a test
        // sets them apart.
        actors[i].prev_x = x;
        actors[i].prev_y = y;
        actors[i].prev_z = z;
        return i;
    }

    // the copy the world pass would collect
    int32_t collect(int16_t sprite)
    {
        visible_sprites[visible_sprite_count] = sprites[sprite];
        // In a copy this field holds the index of the sprite it was made from, whatever that
        // sprite's own parent is. The sprite's own link stays readable in its record.
        visible_sprites[visible_sprite_count].parent_sprite = sprite;
        // Returns the slot of the new copy. The slots stay in place, so a reference taken from one
        // still shows the current copy after the count is set to 0 and the sprite is collected
        // again.
        return visible_sprite_count++;
    }

    // a script actor of the tile whose running action is at word `at`
    void give_action(int16_t sprite, int32_t at, int32_t start, int32_t views, int32_t frame)
    {
        // The tile's table entry leads to the header, and the word after the header holds the
        // action's place. The action's words start with the first picture's offset, and its third
        // word is the number of views.
        int32_t header = 1000;
        actor_script_table[sprites[sprite].tile] = header;
        script_code[header + 1] = at;
        script_code[at] = start;
        script_code[at + 1] = 4;
        script_code[at + 2] = views;
        script_code[at + 3] = 1;
        // The pass reads the running action's place from t[4] and the frame within it from t[3].
        // The picture expected is tile + start + view + views * frame.
        actors[sprite].t[4] = at;
        actors[sprite].t[3] = frame;
    }

    // Smoothing runs from 0, the previous tick, to 65536, the present one. The default eye at
    // (-4000, 0) sees the origin along angle 0 even though it looks along EYE_ANGLE.
    void run(int32_t smoothing = 65536, int32_t eye_x = -4000, int32_t eye_y = 0)
    {
        scene_adjust_visible_sprites(eye_x, eye_y, EYE_ANGLE, smoothing);
    }
};

// a copy the pass appended earlier, which it leaves alone
SpriteRecord own_copy()
{
    SpriteRecord c{};
    c.status = 99;
    c.parent_sprite = -1;
    return c;
}

bool mirrored(const SpriteRecord &c) { return c.cstat & CSTAT_XFLIP; }

TEST_F(SpritePassTest, FiveWayFramesByTheSpritesFacing)
{
    // The expected views agree with ((turn + 3200) & 2047) >> 8, where a result above 4 becomes 8
    // less it, mirrored. A turn of 0 gives 1152 >> 8 = 4, the back; 300 gives 1452 >> 8 = 5, which
    // folds to a mirrored 3.
    struct Case {
        int32_t turn;                   // the sprite's angle less the eye's
        int16_t tile;
        bool flipped;
    } cases[] = {
        {0, 684, false},     {1024, 680, false}, {512, 682, true},  {-512, 682, false},
        {-300, 683, false},  {300, 683, true},   {900, 680, false}, {-1020, 680, false},
    };
    for (const Case &k : cases) {
        visible_sprite_count = 0;
        int16_t s = add_sprite(680, STAT_STATIC, 0, 0, 0);
        sprites[s].angle = int16_t((EYE_ANGLE + k.turn) & 2047);
        const SpriteRecord &c = visible_sprites[collect(s)];
        visible_sprites[0].cstat = k.flipped ? 0 : CSTAT_XFLIP;   // the pass sets or clears it
        run();
        EXPECT_EQ(c.tile, k.tile) << k.turn;
        EXPECT_EQ(mirrored(c), k.flipped) << k.turn;
        // The picture chosen is also recorded on the actor, not just in the copy, and other
        // sprites that show this one read it from there.
        EXPECT_EQ(actors[s].drawn_tile, k.tile);
        eng_free_sprite(s);
    }
}

TEST_F(SpritePassTest, SevenWayFramesTowardTheEye)
{
    // the eye at (-4000, 0) sees the sprite at the origin along angle 0
    struct Case {
        // Dividing by 170 cuts the circle into twelve steps and a short remainder. Steps 0 to 6
        // are pictures of their own, and a higher step f shows picture 12 - f mirrored.
        int16_t tile;
        int16_t angle;
        // For tile 1960 a t[3] beyond 64 in either direction moves the picture on by 7, while 64
        // itself does not.
        int32_t t3;
        int16_t shown;
        bool flipped;
    } cases[] = {
        {2605, 1024, 0, 2605, false},   // facing the eye
        {2605, 0, 0, 2611, false},      // (3200 & 2047) / 170 = 6: away
        {2605, 200, 0, 2610, true},     // 1352 / 170 = 7 folds to 5
        {2605, 888, 0, 2605, true},     // 2040 / 170 = 12 folds to 0
        {1960, 1024, 65, 1967, false},
        {1960, 1024, -65, 1967, false},
        {1960, 1024, 64, 1960, false},
    };
    for (const Case &k : cases) {
        visible_sprite_count = 0;
        int16_t s = add_sprite(k.tile, STAT_STATIC, 0, 0, 0);
        sprites[s].angle = k.angle;
        actors[s].t[3] = k.t3;
        const SpriteRecord &c = visible_sprites[collect(s)];
        run();
        // The eye's angle is missing from this sum because these frames go by the line from the
        // eye to the sprite, which is 0 here, and not by EYE_ANGLE.
        int32_t f = ((k.angle + 3200) & 2047) / 170;
        EXPECT_EQ(c.tile, k.shown) << k.tile << " " << k.angle << " f " << f;
        EXPECT_EQ(mirrored(c), f > 6) << k.angle;
        eng_free_sprite(s);
    }
}

TEST_F(SpritePassTest, ActionFramesByViewsStartAndFrame)
{
    // the sprite at the origin seen from (-4000, 0); angle 1024 faces the eye
    struct Case {
        // Five and seven views go by the line from the eye to the sprite, so their angles are
        // given plainly. Eight, three and two views go by the look direction, so theirs are
        // offsets from EYE_ANGLE. The sixth case adds up to 2000 + 0 + 3 + 3 * 2 = 2009.
        int32_t views, start, frame;
        int16_t angle;
        int16_t shown;
        bool flipped;
    } cases[] = {
        {5, 0, 2, 1024, 2010, false},   // + 0 + 0 + 5 * 2
        {5, 3, 1, 0, 2012, false},      // facing away: frame 4
        {5, 0, 0, 512, 2002, true},     // side on, mirrored
        {7, 0, 1, 0, 2013, false},      // seven views: frame 6
        {8, 4, 1, int16_t((EYE_ANGLE + 512) & 2047), 2018, false},   // 1664 >> 8 & 7 = 6
        {3, 0, 2, int16_t((EYE_ANGLE + 1280) & 2047), 2009, false},   // g 3
        {3, 0, 2, int16_t((EYE_ANGLE + 1536) & 2047), 2008, true},    // g 5: 2 mirrored
        {2, 1, 0, int16_t((EYE_ANGLE + 128) & 2047), 2002, false},   // 1280 >> 8 & 1 = 1
        {1, 6, 3, 0, 2009, false},      // one view: start and frame only
    };
    for (const Case &k : cases) {
        visible_sprite_count = 0;
        int16_t s = add_sprite(2000, STAT_ACTIVE, 0, 0, 0);
        sprites[s].angle = k.angle;
        give_action(s, 2000, k.start, k.views, k.frame);
        const SpriteRecord &c = visible_sprites[collect(s)];
        run();
        EXPECT_EQ(c.tile, k.shown) << k.views << " " << k.angle;
        EXPECT_EQ(mirrored(c), k.flipped) << k.views << " " << k.angle;
        EXPECT_EQ(actors[s].drawn_tile, k.shown);
        eng_free_sprite(s);
    }
}

TEST_F(SpritePassTest, ActionFrameStepsBackOverEmptyPicturesAndStaysInTheTables)
{
    int16_t s = add_sprite(2000, STAT_ACTIVE, 0, 0, 0);
    sprites[s].angle = 1024;
    give_action(s, 2000, 0, 5, 2);
    // Frame 2 starts at 2000 + 5 * 2 = 2010. Each step back is one whole frame of five views, so
    // the search goes 2010, 2005, 2000 and stops at the first picture with a width.
    tile_size_x[2010] = tile_size_x[2005] = 0;
    const SpriteRecord &c = visible_sprites[collect(s)];
    run();
    EXPECT_EQ(c.tile, 2000);

    // from a low picture the steps end at 0, never below
    visible_sprite_count = 0;
    sprites[s].tile = 7;
    give_action(s, 2000, 0, 5, 0);
    // From 7 the steps go to 2 and would then go to -3. The result is 0 although picture 0 is
    // empty too, so the search has to end there without finding a picture.
    tile_size_x[7] = tile_size_x[2] = tile_size_x[0] = 0;
    collect(s);
    run();
    EXPECT_EQ(c.tile, 0);

    // a frame far past the tables (a damaged saved game) is not drawn
    for (int32_t frame : {100000, -100000}) {
        visible_sprite_count = 0;
        sprites[s].tile = 2000;
        actors[s].t[3] = frame;
        // A known value that must survive: a copy that is not drawn leaves the recorded picture as
        // it was.
        actors[s].drawn_tile = 55;
        collect(s);
        run();
        // A width of 0 in the copy is how the pass marks it as not to be drawn. The copy keeps its
        // slot, so the slots of the others do not move.
        EXPECT_EQ(c.size_x, 0) << frame;
        EXPECT_EQ(actors[s].drawn_tile, 55) << frame;
    }
}

TEST_F(SpritePassTest, PositionsBetweenTheLastTwoTicks)
{
    // Three sprites with a previous x of 0 and a present x of 1001: only the active one is
    // smoothed, while the effector and the static tile 1221 stay at 1001. The odd distances show
    // which way the rounding goes.
    int16_t a = add_sprite(3000, STAT_ACTIVE, 1001, -1001, -2000);
    actors[a].prev_x = 0;
    actors[a].prev_y = 0;
    actors[a].prev_z = -1000;
    int16_t still = add_sprite(3000, STAT_EFFECTOR, 1001, 0, 0);
    actors[still].prev_x = 0;
    int16_t fixed = add_sprite(1221, STAT_STATIC, 1001, 0, 0);
    actors[fixed].prev_x = 0;
    PlayerState &p = players[0];
    // The player's position does not match the body sprite's. The body's copy starts from the
    // sprite's own x and goes back by the player's movement of 400, but its height comes from the
    // player's z values plus 10240.
    p.x = 600;
    p.prev_x = 200;
    p.y = p.prev_y = 0;
    p.prev_z = -9000;
    p.z = -8000;
    players[0].third_person = 1;        // the body is drawn
    struct Case {
        // At 16384 the way back is 49152 * 1001 >> 16 = 750, giving x 251. For y it is 49152 *
        // -1001 >> 16 = -751, giving -250, so x and y are not mirror images.
        int32_t s;
        int32_t x, y, z, body_z;
    } cases[] = {
        // back from the end by (65536 - s) * d >> 16, rounded toward minus infinity
        {16384, 251, -250, -1250, -9000 + 250 + 10240},
        {32768, 501, -500, -1500, -9000 + 500 + 10240},
        {0, 0, 0, -1000, -9000 + 10240},
        {65536, 1001, -1001, -2000, -8000 + 10240},
    };
    for (const Case &k : cases) {
        visible_sprite_count = 0;
        const SpriteRecord &ca = visible_sprites[collect(a)];
        const SpriteRecord &cs = visible_sprites[collect(still)];
        const SpriteRecord &cf = visible_sprites[collect(fixed)];
        const SpriteRecord &cb = visible_sprites[collect(body)];
        int32_t body_x = sprites[body].x;
        run(k.s);
        EXPECT_EQ(ca.x, k.x) << k.s;
        EXPECT_EQ(ca.y, k.y) << k.s;
        EXPECT_EQ(ca.z, k.z) << k.s;
        EXPECT_EQ(cs.x, 1001) << k.s;
        EXPECT_EQ(cf.x, 1001) << k.s;
        EXPECT_EQ(cb.x, body_x - ((65536 - k.s) * int64_t(400) >> 16)) << k.s;
        EXPECT_EQ(cb.z, k.body_z) << k.s;
    }
}

TEST_F(SpritePassTest, ShadowsBelowShadowedKinds)
{
    struct Case {
        int32_t z;                      // the sprite's, its floor at 0
        int32_t eye_z;
        // The shadow's limit is tighter than the list's end: it is added with 1021 copies in the
        // list and left out with 1022, the sprite's own copy included.
        int32_t count_before;           // copies already in the list
        bool shadow;
    } cases[] = {
        {-30000, -8192, 0, true},       // high above its floor
        {2047, -8192, 0, true},         // sunk less than 2048
        {2048, -8192, 0, false},
        {-1000, 100, 0, false},         // the eye below the floor
        {-1000, -8192, 1020, true},     // the copy makes 1021
        {-1000, -8192, 1021, false},
    };
    for (const Case &k : cases) {
        int16_t s = add_sprite(2000, STAT_ACTIVE, 0, 0, k.z);
        sprites[s].size_y = 44;
        sprites[s].cstat = CSTAT_BLOCK;
        players[0].z = k.eye_z;
        visible_sprite_count = k.count_before;
        // The slots in front are filled with copies the pass skips, so the count can only grow
        // through the one sprite under test.
        for (int32_t i = 0; i < k.count_before; i++)
            visible_sprites[i] = own_copy();
        int32_t at = collect(s);
        run();
        ASSERT_EQ(visible_sprite_count, at + 1 + (k.shadow ? 1 : 0)) << k.z << " " << k.count_before;
        if (k.shadow) {
            const SpriteRecord &sh = visible_sprites[at + 1];
            EXPECT_EQ(sh.status, 99);
            EXPECT_EQ(sh.pal, 4);
            EXPECT_EQ(sh.shade, 127);
            EXPECT_EQ(sh.cstat, CSTAT_BLOCK | CSTAT_TRANSLUCENT);
            EXPECT_EQ(sh.z, 0);
            // The shadow is the same picture pressed flat on the floor: an eighth of the height,
            // 44 >> 3 = 5, with the width left alone.
            EXPECT_EQ(sh.size_y, 44 >> 3);
            EXPECT_EQ(sh.parent_sprite, s);
            EXPECT_EQ(sh.x, sprites[s].x);
        }
        eng_free_sprite(s);
    }

    // a negative drawn picture counts up once per view, with no shadow meanwhile
    players[0].z = -8192;
    int16_t s = add_sprite(2000, STAT_ACTIVE, 0, 0, -1000);
    // Starting from -3, the views leave -2, -1 and 0 behind. Only the fourth view finds a value
    // that is no longer negative, records picture 2000 and adds the shadow.
    actors[s].drawn_tile = -3;
    for (int32_t view = 0; view < 4; view++) {
        visible_sprite_count = 0;
        collect(s);
        run();
        EXPECT_EQ(visible_sprite_count, view < 3 ? 1 : 2) << view;
        EXPECT_EQ(actors[s].drawn_tile, view < 2 ? -2 + view : view == 2 ? 0 : 2000) << view;
    }
    // The recorded picture is 2000 by now, so the setting alone keeps the shadow away.
    config.shadows = 0;
    visible_sprite_count = 0;
    collect(s);
    run();
    EXPECT_EQ(visible_sprite_count, 1);
}

TEST_F(SpritePassTest, TheViewedPlayersOwnBodyByKindOfView)
{
    struct Case {
        // The body belongs to player 0 in every case. It is hidden only when player 0 is the
        // viewed player, the view is first person and no mirror or camera is being drawn.
        int16_t mirror_or_camera, third_person, players;
        int16_t display;                // the viewed player
        bool drawn, translucent;
    } cases[] = {
        {0, 0, 1, 0, false, false},     // the eye's own body
        {1, 0, 1, 0, true, false},      // in a mirror
        {0, 1, 1, 0, true, true},       // from behind
        {0, 0, 2, 1, true, false},      // another player's view of it
        {0, 0, 2, 0, false, false},
    };
    for (const Case &k : cases) {
        drawing_mirror_or_camera = k.mirror_or_camera;
        players[0].third_person = k.third_person;
        players_in_game = k.players;
        display_player = k.display;
        visible_sprite_count = 0;
        const SpriteRecord &c = visible_sprites[collect(body)];
        run();
        EXPECT_EQ(c.size_x != 0, k.drawn) << k.mirror_or_camera << k.third_person << k.players;
        // Hiding the viewed player's own body also cuts the copy's link to its sprite, besides
        // setting the width to 0.
        EXPECT_EQ(c.parent_sprite, k.drawn ? body : -1);
        EXPECT_EQ((c.cstat & CSTAT_TRANSLUCENT) != 0, k.translucent);
    }
}

TEST_F(SpritePassTest, EffectorsAndTheLockHideWhatTheyMust)
{
    int16_t effector = add_sprite(1, STAT_EFFECTOR, 0, 0, 0);
    // An effector with lotag 27 is shown only while a demo state is set, and its tile then changes
    // between 11 and 12 with the clock.
    sprites[effector].lotag = 27;
    int16_t locked = add_sprite(1280, STAT_STATIC, 0, 0, 0);
    int16_t blue = add_sprite(1233, STAT_STATIC, 0, 0, 0);
    // The two sprites of tile 1233 differ only in pal, so the lock must go by tile and pal
    // together: it hides the one with pal 2 and leaves the other.
    sprites[blue].pal = 2;
    int16_t plain = add_sprite(1233, STAT_STATIC, 0, 0, 0);
    int16_t gore = add_sprite(1520, STAT_STATIC, 0, 0, 0);
    sprites[gore].pal = 6;
    // t[0] is added to the tile, so the copy shows 1520 + 3 = 1523.
    actors[gore].t[0] = 3;
    struct Case {
        int32_t lock, demo, clock;
        bool effector, locked, blue, plain, gore;
        int16_t effector_tile;
    } cases[] = {
        {0, 0, 0, false, true, true, true, true, 1},
        {0, 1, 7, true, true, true, true, true, 11},    // the demo camera blinks
        {0, 1, 8, true, true, true, true, true, 12},
        {1, 0, 0, false, false, false, true, false, 1},
    };
    for (const Case &k : cases) {
        config.out = k.lock;
        demo_state = k.demo;
        game_clock.store(k.clock);
        visible_sprite_count = 0;
        // The collecting order fixes the slots read below: effector 0, locked 1, blue 2, plain 3
        // and gore 4.
        for (int16_t s : {effector, locked, blue, plain, gore})
            collect(s);
        run();
        EXPECT_EQ(visible_sprites[0].size_x != 0, k.effector) << k.lock << k.demo;
        EXPECT_EQ(visible_sprites[0].tile, k.effector_tile);
        EXPECT_EQ(visible_sprites[1].size_x != 0, k.locked);
        EXPECT_EQ(visible_sprites[2].size_x != 0, k.blue);
        EXPECT_EQ(visible_sprites[3].size_x != 0, k.plain);
        EXPECT_EQ(visible_sprites[4].size_x != 0, k.gore);
        if (k.gore) {
            EXPECT_EQ(visible_sprites[4].shade, -126);   // -120, then 6 lower
            EXPECT_EQ(visible_sprites[4].tile, 1523);
        }
    }
}

TEST_F(SpritePassTest, CopiesOfAnotherSpriteShowItsPicture)
{
    int16_t shown = add_sprite(2000, STAT_ACTIVE, 0, 0, 0);
    sprites[shown].pal = 3;
    sprites[shown].shade = -5;
    sprites[shown].angle = 700;
    sprites[shown].cstat = CSTAT_BLOCK;
    // Differs from the sprite's tile of 2000, so the test can tell that the copy takes the picture
    // last drawn and not the tile. The shown sprite is never collected here, so the pass does not
    // replace this value.
    actors[shown].drawn_tile = 2013;
    int16_t copy = add_sprite(4095, STAT_STATIC, 100, 0, 0);
    sprites[copy].parent_sprite = shown;
    int16_t of_me = add_sprite(4095, STAT_STATIC, 100, 0, 0);
    sprites[of_me].parent_sprite = body;
    visible_sprite_count = 0;
    const SpriteRecord &c = visible_sprites[collect(copy)];
    const SpriteRecord &m = visible_sprites[collect(of_me)];
    run();
    EXPECT_EQ(c.tile, 2013);
    EXPECT_EQ(c.pal, 3);
    EXPECT_EQ(c.shade, -5);
    EXPECT_EQ(c.angle, 700);
    // The other sprite's flags are taken over whole, and translucency is added on top.
    EXPECT_EQ(c.cstat, CSTAT_BLOCK | CSTAT_TRANSLUCENT);
    EXPECT_EQ(actors[copy].drawn_tile, 2013);
    EXPECT_EQ(m.tile, 4095);            // the eye's own body is not shown to it
    EXPECT_EQ(m.parent_sprite, -1);

    // a shown sprite whose drawn picture is not a picture at all
    actors[shown].drawn_tile = -7;
    visible_sprite_count = 0;
    collect(copy);
    run();
    EXPECT_EQ(c.size_x, 0);
}

TEST_F(SpritePassTest, OtherPlayersCarryTheirWeapons)
{
    players_in_game = 2;
    show_opponent_arms = 1;
    int16_t other = add_sprite(1405, STAT_PLAYER, 2000, 0, -4096);
    // On a player sprite vel_y is the player's number, so this makes the sprite player 1's body.
    // The strength above 0 counts it as living.
    sprites[other].vel_y = 1;
    sprites[other].strength = 50;
    sprites[other].size_y = 3;
    PlayerState &p = players[1];
    p.sprite = other;
    p.z = -9000;
    struct Case {
        // Weapons 0 and 12 lie just outside the numbers that have a picture. With 1022 copies in
        // front, the body and the weapon take the last two places of 1024; with 1023 the body
        // fills the list and the weapon is left out.
        int16_t weapon;
        int32_t count_before;
        int16_t tile, size;             // 0: no copy
    } cases[] = {
        {3, 0, 22, 16}, {5, 0, 26, 10}, {11, 0, 32, 16}, {0, 0, 0, 0}, {12, 0, 0, 0},
        {3, 1022, 22, 16}, {3, 1023, 0, 0},
    };
    for (const Case &k : cases) {
        p.weapon = k.weapon;
        visible_sprite_count = k.count_before;
        for (int32_t i = 0; i < k.count_before; i++)
            visible_sprites[i] = own_copy();
        int32_t at = collect(other);
        run();
        const SpriteRecord &c = visible_sprites[at];
        if (k.tile == 0) {
            // Without a weapon the next slot may still hold the body's shadow, which its pal of 4
            // tells apart.
            EXPECT_TRUE(visible_sprite_count == at + 1 || visible_sprites[at + 1].pal == 4)
                << k.weapon << " " << k.count_before;
            continue;
        }
        ASSERT_GT(visible_sprite_count, at + 1) << k.weapon;
        const SpriteRecord &w = visible_sprites[at + 1];
        EXPECT_EQ(w.status, 99);
        EXPECT_EQ(w.tile, k.tile);
        EXPECT_EQ(w.size_x, k.size);
        EXPECT_EQ(w.size_y, k.size);
        // The weapon hangs from the player's z, not from the body sprite's -4096: -9000 - 3072 =
        // -12072.
        EXPECT_EQ(w.z, -9000 - 3072);
        EXPECT_EQ(w.cstat, 0);
        EXPECT_EQ(w.pal, 0);
        EXPECT_EQ(c.size_y, 4);         // raised so the weapon has a body to sit on
        // Put back below 4 so that the next case tests the raising again.
        sprites[other].size_y = 3;
    }
    EXPECT_LE(visible_sprite_count, ENG_MAX_VISIBLE_SPRITES);
}

TEST_F(SpritePassTest, BrokenLinksAreNotFollowed)
{
    // a muzzle flash, a tripwire beam and a camera picture without parents, and
    // a body whose player number is not a player
    int16_t flash = add_sprite(2270, STAT_EFFECT, 0, 0, 0);
    sprites[flash].parent_sprite = -1;
    int16_t beam = add_sprite(2567, STAT_STANDABLE, 0, 0, -300);
    // Too large where the flash's link is negative, so the pass has to check both ends of the
    // range before it uses a link as an index.
    sprites[beam].parent_sprite = 5000;
    int16_t cam = add_sprite(502, STAT_STATIC, 0, 0, 0);
    sprites[cam].parent_sprite = -2;
    int16_t stray = add_sprite(1405, STAT_PLAYER, 0, 0, 0);
    sprites[stray].vel_y = 77;
    camera_screen_sprite = 3;
    visible_sprite_count = 0;
    for (int16_t s : {flash, beam, cam, stray})
        collect(s);
    // A fifth copy that names no sprite at all, as its own parent_sprite is -1. The pass must
    // leave its tile alone without looking up a sprite or actor for it.
    visible_sprites[visible_sprite_count] = visible_sprites[0];
    visible_sprites[visible_sprite_count++].parent_sprite = -1;
    run();
    EXPECT_EQ(visible_sprites[1].z, -300);
    EXPECT_EQ(visible_sprites[2].tile, 502);
    // A player sprite whose number fits no player is hidden, while the other broken links leave
    // their copies as they were.
    EXPECT_EQ(visible_sprites[3].size_x, 0);
    EXPECT_EQ(visible_sprites[4].tile, 2270);
    // SetUp does not reset this one, so it is cleared here to keep it from reaching later tests.
    camera_screen_sprite = -1;
}

TEST_F(SpritePassTest, SpritesOnAMirrorFloorAreNotDrawn)
{
    sectors[1].floor_tile = TILE_MIRROR;
    sectors[1].floor_pal = 9;
    // x = 9000 is past the shared wall at 8192, so this sprite stands in sector 1, the one with
    // the mirror floor.
    int16_t on_mirror = add_sprite(3000, STAT_STATIC, 9000, 0, 0, 1);
    int16_t beside = add_sprite(3000, STAT_STATIC, 0, 0, 0, 0);
    visible_sprite_count = 0;
    const SpriteRecord &a = visible_sprites[collect(on_mirror)];
    const SpriteRecord &b = visible_sprites[collect(beside)];
    run();
    EXPECT_EQ(a.size_x, 0);
    // The hidden copy still takes the floor's pal, and its picture is still recorded on the actor,
    // so hiding it does not cut the rest of the pass short.
    EXPECT_EQ(a.pal, 9);
    EXPECT_EQ(b.size_x, 40);
    EXPECT_EQ(actors[on_mirror].drawn_tile, 3000);
}

TEST_F(SpritePassTest, PicturesAndShadesByClockAndWorkWords)
{
    struct Case {
        // Tile 46 keeps its picture while its shade swings between 16 and -16 over 128 ticks. Tile
        // 1646 moves on one picture every 16 ticks and starts over after four: 48 / 16 = 3 shows
        // 1649, and 64 is back at 1646.
        int16_t tile;
        int32_t clock, t0;
        int16_t shown;
        int8_t shade;                   // 99: not looked at
        int16_t flips;                  // the copy's x and y flip bits
    } cases[] = {
        {46, 0, 0, 46, 0, 0},     {46, 32, 0, 46, 16, 0},   {46, 96, 0, 46, -16, 0},
        {46, 128, 0, 46, 0, 0},   {1646, 16, 0, 1647, -127, 0}, {1646, 48, 0, 1649, -127, 0},
        {1646, 64, 0, 1646, -127, 0}, {2535, 0, 1, 2535, 99, 0xc}, {2535, 0, 2, 2535, 99, 0x8},
        {2535, 0, 3, 2535, 99, 0},    {2533, 0, 3, 2534, 99, 0},   {2533, 0, 0, 2533, 99, 0xc},
        {578, 0, 0, 578, 99, 0},
    };
    for (const Case &k : cases) {
        visible_sprite_count = 0;
        int16_t s = add_sprite(k.tile, STAT_STATIC, 0, 0, 0);
        actors[s].t[0] = k.t0;
        // Every case gets this value, but only tile 578 adds it to its picture: 578 + 3 = 581,
        // which the check below spells out in place of the table's number.
        actors[s].t[2] = 3;
        game_clock.store(k.clock);
        const SpriteRecord &c = visible_sprites[collect(s)];
        run();
        EXPECT_EQ(c.tile, k.tile == 578 ? 581 : k.shown) << k.tile << " " << k.clock;
        if (k.shade != 99) {
            EXPECT_EQ(c.shade, k.shade) << k.tile << " " << k.clock;
        }
        EXPECT_EQ(c.cstat & 0xc, k.flips) << k.tile << " " << k.t0;
        eng_free_sprite(s);
    }
}

TEST_F(SpritePassTest, APictureThatFlashesBrightensTheViewedPlayersView)
{
    int16_t flash = add_sprite(1890, STAT_EFFECT, 0, 0, 0);
    game_clock.store(500);
    players[0].visibility = 300;
    // Cleared first so that the 1 found after the run can only come from the pass.
    palette_restore_pending = 0;
    visible_sprite_count = 0;
    const SpriteRecord &c = visible_sprites[collect(flash)];
    run();
    EXPECT_EQ(c.shade, -127);
    // The flash writes its own shade into the viewed player's visibility, replacing the 300, and
    // sets the time to restore it 32 ticks ahead: 500 + 32 = 532.
    EXPECT_EQ(players[0].visibility, -127);
    EXPECT_EQ(visibility_restore_clock, 532);
    EXPECT_EQ(palette_restore_pending, 1);
    palette_restore_pending = 0;
}

TEST_F(SpritePassTest, BodiesLeftBehindAndBodiesBelowTheirFloor)
{
    players_in_game = 2;
    PlayerState &p = players[1];
    p.colour = 9;
    int16_t dead = add_sprite(1405, STAT_PLAYER, 0, 0, -20000);
    // vel_y still names player 1 although the body has no parent, and the copy's pal of 9 is that
    // player's colour.
    sprites[dead].vel_y = 1;
    sprites[dead].parent_sprite = -1;
    // Facing the eye gives view 0, so the offsets checked below are those of the pose alone.
    sprites[dead].angle = int16_t((EYE_ANGLE + 1024) & 2047);   // facing the eye
    actors[dead].floor_z = 0;
    visible_sprite_count = 0;
    const SpriteRecord &c = visible_sprites[collect(dead)];
    run();
    EXPECT_EQ(c.tile, 1405 + 60);       // falling, more than 16384 above its floor
    EXPECT_EQ(c.pal, 9);
    // Only the sector's lotag changes. The body is still 20000 above its floor, so the water
    // picture takes precedence over the falling one.
    sectors[0].lotag = 2;               // under water
    visible_sprite_count = 0;
    collect(dead);
    run();
    EXPECT_EQ(c.tile, 1405 + 390);
    sectors[0].lotag = 0;

    // a living body sunk below the floor its record holds is raised by (depth + 768) / (size_y * 4)
    int16_t body1 = add_sprite(1405, STAT_PLAYER, 500, 0, -10000);
    sprites[body1].vel_y = 1;
    sprites[body1].strength = 50;
    sprites[body1].size_y = 40;
    p.sprite = body1;
    actors[body1].floor_z = 0;
    struct Case {
        // The lift starts only when the depth passes 256. A depth of 2000 gives 2768 / 160 = 17
        // and 257 gives 1025 / 160 = 6, both rounded down.
        int32_t z;
        int8_t lift;
    } lifts[] = {{2000, 17}, {257, 6}, {256, 0}, {-10000, 0}};
    for (const Case &k : lifts) {
        sprites[body1].z = k.z;
        visible_sprite_count = 0;
        collect(body1);
        run();
        // The lift is read from the sprite itself, not from the copy, so the pass changes the
        // world's record here.
        EXPECT_EQ(sprites[body1].offset_y, k.lift) << k.z;
    }
}

TEST_F(SpritePassTest, NightVisionColoursShadowedKinds)
{
    int16_t enemy = add_sprite(2000, STAT_ACTIVE, 0, 0, -100);
    sprites[enemy].pal = 3;
    int16_t prop = add_sprite(3000, STAT_STATIC, 0, 0, -100);
    sprites[prop].pal = 3;
    // Both the amount and the switch are needed: the second run leaves the switch on, and an
    // amount of 0 is enough to give the enemy its own pal back.
    players[0].night_vision_amount = 5;
    players[0].night_vision_on = 1;
    visible_sprite_count = 0;
    const SpriteRecord &a = visible_sprites[collect(enemy)];
    const SpriteRecord &b = visible_sprites[collect(prop)];
    run();
    EXPECT_EQ(a.pal, 6);
    EXPECT_EQ(a.shade, 0);
    // The prop is no shadowed kind, so it keeps its pal while night vision is on.
    EXPECT_EQ(b.pal, 3);
    players[0].night_vision_amount = 0;
    visible_sprite_count = 0;
    collect(enemy);
    run();
    EXPECT_EQ(a.pal, 3);
}

}  // namespace
