// The first-person weapon: pictures and places for a table of weapon states.
#include "view_fixture.h"

#include <cstdlib>
#include <functional>

namespace {

// Sets up one player and body sprite, has the HUD draw the weapon or the scuba mask, and compares
// the recorded draw_screen_tile calls with the expected pictures. Both sides meet as Draw values
// in drawing order, so a wrong order fails as much as a wrong place. The fixture puts the state at
// rest, and a test then changes the few fields it is about.
struct Draw {
    int32_t tile, x, y, angle, flags, shade, pal;
    bool operator==(const Draw &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Draw &d)
{
    return o << "{" << d.tile << " at " << d.x << "," << d.y << " angle " << d.angle << " flags "
             << d.flags << " shade " << d.shade << " pal " << d.pal << "}";
}

// a plain picture of the weapon overlay: orientation 0 or 4 (mirrored)
Draw pic(int32_t tile, int32_t x, int32_t y, int32_t orientation = 0, int32_t shade = 0,
         int32_t pal = 0)
{
    // Mirroring takes two things together: orientation 4 gives angle 1024 and flags 4 | 2 = 6,
    // while 0 gives angle 0 and flags 2.
    return {tile, x, y, orientation ? 1024 : 0, orientation | 2, shade, pal};
}

// Rest state: a living body of size 42 holding weapon 1, the pistol, with no weapon being put
// away. Tests that draw more than one state call SetUp again to return to it.
struct WeaponOverlayTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        SpriteRecord &b = sprites[body];
        b.size_x = 42;
        b.strength = 100;
        b.shade = 0;
        b.pal = 0;
        sectors[0].floor_pal = 0;
        tick_inputs[0] = PlayerInput{};
        PlayerState &p = players[0];
        p.weapon = 1;
        p.prev_weapon = -1;
        p.card_sprite = -1;
        // A global that hud_draw_weapon advances, so it would carry over from an earlier draw.
        shrunk_hand_phase = 0;
    }
    static std::vector<Draw> drawn()
    {
        std::vector<Draw> out;
        // Arguments 0 and 1 are 16.16 fixed point, so the shift leaves whole units. Zoom (2) and
        // the clip window (8 to 11) are not compared here.
        for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
            out.push_back({c.args[4], c.args[0] >> 16, c.args[1] >> 16, c.args[3], c.args[7],
                           c.args[5], c.args[6]});
        return out;
    }
};

// with no sway, switch or head turn the weapon sits at X 2, Y 80
TEST_F(WeaponOverlayTest, PicturesAndPlacesByState)
{
    ASSERT_EQ(eng_sin(512), 16384);
    struct Case {
        const char *name;
        std::function<void(PlayerState &, SpriteRecord &)> set;
        std::vector<Draw> want;
    };
    const std::vector<Case> cases = {
        {"pistol at rest", [](PlayerState &, SpriteRecord &) {}, {pic(2524, 185, 164)}},
        {"pistol firing frame sits 3 to the left",
         [](PlayerState &p, SpriteRecord &) { p.weapon_anim = 2; }, {pic(2526, 182, 164)}},
        {"pistol reload slides the clip, x leaves out the sway",
         [](PlayerState &p, SpriteRecord &) { p.weapon_anim = 12; },
         {pic(2530, 148, 242), pic(2529, 224, 140)}},
        {"pistol past its reload", [](PlayerState &p, SpriteRecord &) { p.weapon_anim = 27; }, {}},
        {"shotgun past its pump", [](PlayerState &p, SpriteRecord &) {
             p.weapon = 2;
             p.weapon_anim = 31;
         }, {}},
        {"shotgun blast lifts and flashes", [](PlayerState &p, SpriteRecord &) {
             p.weapon = 2;
             p.weapon_anim = 3;
         }, {pic(2615, 192, 154, 0, -128), pic(2616, 172, 180)}},
        {"the weapon being put away is drawn, lowered", [](PlayerState &p, SpriteRecord &) {
             // Weapon 2 is already selected, but prev_weapon picks the picture: pistol tile 2524
             // at Y 173 rather than 164, which is 9 lower for a switch count of 3.
             p.weapon = 2;
             p.prev_weapon = 1;
             p.weapon_switch = 3;
         }, {pic(2524, 185, 173)}},
        {"head turn moves it aside and down",
         [](PlayerState &p, SpriteRecord &) { p.head_turn = 18; }, {pic(2524, 176, 166)}},
        {"walking sway", [](PlayerState &p, SpriteRecord &) { p.weapon_sway = 1024; },
         {pic(2524, 195, 180)}},
        {"hard landing drops it", [](PlayerState &p, SpriteRecord &) { p.hard_landing = 2; },
         {pic(2524, 185, 180)}},
        {"launcher ignores the head turn", [](PlayerState &p, SpriteRecord &) {
             p.weapon = 4;
             p.head_turn = 18;
         }, {pic(2544, 161, 95)}},
        {"two-handed cannon at rest", [](PlayerState &p, SpriteRecord &) { p.weapon = 7; },
         {pic(2510, 270, 158), pic(2510, 32, 160, 4)}},
        {"cannon firing the left barrel", [](PlayerState &p, SpriteRecord &) {
             // The firing hand is drawn first, 12 to the left of and 24 below its rest place and
             // at shade -32; the other stays at 270,158.
             p.weapon = 7;
             p.weapon_anim = 3;
         }, {pic(2510, 20, 184, 4, -32), pic(2510, 270, 158)}},
        {"shrinker fixes its x", [](PlayerState &p, SpriteRecord &) {
             p.weapon = 10;
             p.weapon_anim = 3;
         }, {pic(2572, 102, 178)}},
        {"trip bomb lowered while placed", [](PlayerState &p, SpriteRecord &) {
             p.weapon = 8;
             p.weapon_anim = 8;
         }, {pic(2565, 140, 243), pic(2565, 162, 243, 4)}},
        {"foot uses the player's colour on a plain floor",
         [](PlayerState &p, SpriteRecord &) {
             p.weapon = 0;
             p.weapon_anim = 1;
             p.colour = 7;
         }, {pic(2521, 222, 170, 0, 0, 7)}},
        {"foot at rest draws nothing", [](PlayerState &p, SpriteRecord &) { p.weapon = 0; }, {}},
        {"weapons above 11 draw nothing", [](PlayerState &p, SpriteRecord &) { p.weapon = 12; },
         {}},
        {"quick kick joins the weapon, mirrored", [](PlayerState &p, SpriteRecord &) {
             // The kick comes first in the list, so the pistol is drawn over it, and only the kick
             // takes palette 3.
             p.kick_ticks = 7;
             p.colour = 3;
         }, {pic(2522, 146, 134, 4, 0, 3), pic(2524, 185, 164)}},
        {"shrunk player shows two hands", [](PlayerState &, SpriteRecord &b) { b.size_x = 32; },
         {pic(1640, 252, 290), pic(1640, 42, 232, 4)}},
        {"shade and floor palette", [](PlayerState &, SpriteRecord &b) { b.shade = 40; },
         {pic(2524, 185, 164, 0, 24)}},
        {"level-end button hand replaces the weapon",
         [](PlayerState &p, SpriteRecord &) { p.level_end_ticks = 40; },
         {{1640, 190, 216, 0, 2, 0, 0}}},
        {"through a camera", [](PlayerState &p, SpriteRecord &) { p.camera_sprite = 3; }, {}},
        {"chase view", [](PlayerState &p, SpriteRecord &) { p.third_person = 1; }, {}},
        {"dead", [](PlayerState &, SpriteRecord &b) { b.strength = 0; }, {}},
        {"card hand past its table reads the rest height, raised by the horizon 100",
         [](PlayerState &p, SpriteRecord &) { p.card_anim = 25; },
         {pic(2566, 170, 260)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Googletest runs SetUp once per test, not per table row, so each row resets the state
        // itself.
        SetUp();
        c.set(players[0], sprites[body]);
        scene_calls.clear();
        hud_draw_weapon(0);
        EXPECT_EQ(drawn(), c.want);
    }
}

TEST_F(WeaponOverlayTest, FrozenPlayerKeepsTheWeaponAndOnlyTheMiddleFlashJitters)
{
    // Strength 0 alone hides the weapon, as the row "dead" shows; palette 1 overrides that and
    // colours every picture.
    sprites[body].pal = 1;
    sprites[body].strength = 0;
    PlayerState &p = players[0];
    p.weapon = 3;
    p.weapon_anim = 6;
    std::srand(5);
    hud_draw_weapon(0);
    // Seeding again replays the number the draw used. The one value r, 0 to 7, shifts the middle
    // flash in both X and Y, so the drawing must take it from its first rand() call.
    std::srand(5);
    int32_t r = std::rand() & 7;
    // sin(768) >> 12 lifts it by 2
    EXPECT_EQ(drawn(), (std::vector<Draw>{pic(2536, 170, 182, 0, 0, 1),
                                          pic(2541, 138, 127, 0, 0, 1),
                                          pic(2541, 182, 127, 0, 0, 1),
                                          pic(2541, 160 + r, 127 + r, 0, 0, 1),
                                          pic(2540, 180, 155, 0, 0, 1)}));
}

TEST_F(WeaponOverlayTest, ShrunkHandsSwingWithSpeedAndSpitFollows)
{
    sprites[body].size_x = 32;
    sprites[body].vel_x = 200;
    hud_draw_weapon(0);
    // One call adds half the speed: 200 >> 1 = 100.
    EXPECT_EQ(shrunk_hand_phase, 100);
    // eng_sin(100) is about 4948, so the hands move 4 sideways and 19 up or down: the first lands
    // at 256,171 and the second at 38,151. At rest they are at 252,290 and 42,232; the speed also
    // lifts both by 100.
    int32_t s = eng_sin(100);
    auto d = drawn();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], pic(1640, 2 + (s >> 10) + 250, 32 - 100 + 258 - std::abs(s >> 8)));
    EXPECT_EQ(d[1], pic(1640, 2 - (s >> 10) + 40, 32 - 100 + 200 + std::abs(s >> 8), 4));

    // a weapon that draws nothing still lets the spit show, against the turn
    SetUp();
    PlayerState &p = players[0];
    p.weapon = 2;
    p.weapon_anim = 31;
    p.spit_ticks = 10;
    p.spit_count = 99;                  // more blobs claimed than kept: the 64 kept are drawn
    p.spit_x[0] = 100;
    p.spit_y[0] = 50;
    tick_inputs[0].turn = 6;
    scene_calls.clear();
    hud_draw_weapon(0);
    auto spit = scene_calls_of("draw_screen_tile");
    ASSERT_EQ(spit.size(), 64u);
    // With spit_ticks 10 the first blob has X 100 - 6 + 14 = 108, zoom 5120 + 4096 = 9216 and
    // angle 256 - 425 = -169.
    EXPECT_EQ(spit[0].args, (std::vector<int32_t>{
                                (100 - 6 + (eng_sin(640) >> 10)) << 16, 210 << 16, 512 * 10 + 4096,
                                256 - (std::abs(eng_sin(320)) >> 5), TILE_SPIT, 0, 0, 2, 0, 0,
                                eng_screen_width - 1, eng_screen_height - 1}));
}

TEST_F(WeaponOverlayTest, ScubaMaskSitsOnTheBarOrTheScreenEdge)
{
    int16_t saved = tile_size_y[TILE_SCUBA_MASK];
    tile_size_y[TILE_SCUBA_MASK] = 60;
    players[0].scuba_on = 1;
    // At size 8 the mask's lower edge is at 192, giving Y 132; at size 4 it is at 200, giving Y
    // 140. The halves stand at 43 and 320 - 43 = 277, the right one mirrored.
    for (auto [size, bottom] : {std::pair{8, 192}, std::pair{4, 200}}) {
        config.screen_size = size;
        scene_calls.clear();
        hud_draw_scuba_mask(0);
        EXPECT_EQ(drawn(), (std::vector<Draw>{{TILE_SCUBA_MASK, 43, bottom - 60, 0, 18, 0, 0},
                                              {TILE_SCUBA_MASK, 277, bottom - 60, 1024, 22, 0, 0}}));
    }
    tile_size_y[TILE_SCUBA_MASK] = saved;
}

} // namespace
