// The overlay's order, palette effects, help pages, Escape and the camera frame.
#include "view_fixture.h"

#include "engine/eng_render.h"
#include "engine/eng_screen.h"

#include <array>

// Calls hud_draw_overlay with one piece of game state changed at a time and checks what comes out:
// the recorded pictures, the palette bytes sent to the engine, and the globals it switches, such
// as the game mode and input sampling. Help pages and full map replace or hide parts of the normal
// overlay, so several tests check that something is not drawn. The order of the recorded calls
// matters too, since later pictures cover earlier ones. State is shared through globals, so tests
// put back what they change beyond the set-up.
extern int32_t menu_number;

namespace {

// Adds a neutral overlay state to ViewTest: in the game, no menu, no palette restore due, Escape
// up. The helpers press and release Escape, build the expected palette and find a picture in the
// recorded order.
struct OverlayTest : ViewTest {
    void SetUp() override
    {
        ViewTest::SetUp();
        // The ramp gives the colour parts differing values from 0 to 63, so a fade that mixed up
        // channels or entries would show.
        for (int i = 0; i < 768; i++)
            eng_base_palette[i] = uint8_t(i % 64);
        // The expected palettes in faded() are built with brightness 0, so the gamma setting is
        // held at 0 as well.
        config.screen_gamma = 0;
        config.crosshairs = 1;
        config.screen_size = 0;
        palette_restore_pending = 0;
        menu_number = 0;
        players[0].game_mode = MODE_IN_GAME;
        players[0].palette = PLAYER_PALETTE_BASE;
        input_sampling_on = 1;
        demo_state = 0;
        std::memset(seen_sectors, 0, sizeof seen_sectors);
        release_escape();
    }
    void TearDown() override
    {
        release_escape();
        ViewTest::TearDown();
    }
    static void press_escape()
    {
        KeyboardState[KB_ESCAPE].store(1);
        // The latch is set to -1 as a marker: a test can tell from it whether the overlay looked
        // at the key.
        key_latch.store(-1);
    }
    static void release_escape()
    {
        KeyboardState[KB_ESCAPE].store(0);
        key_latch.store(-1);
    }
    static bool escape_still_down() { return KeyboardState[KB_ESCAPE].load() != 0; }

    // what the engine was sent for a palette faded toward (r, g, b) by step
    static std::array<uint8_t, 1024> faded(int r, int g, int b, int step)
    {
        uint8_t blend[768];
        int target[3] = {r, g, b};
        // Moves each part toward its target by step / 64: base 10, target 63 and step 32 give 10 +
        // (53 * 32 >> 6) = 36. Step 64 reaches the target and step 0 keeps the base, whatever the
        // colour. The mask drops bit 7.
        for (int i = 0; i < 768; i++)
            blend[i] = uint8_t(eng_base_palette[i] +
                               (((target[i % 3] - eng_base_palette[i]) * (step & 127)) >> 6));
        std::array<uint8_t, 1024> out{};
        eng_build_brightness_palette(0, blend, out.data());
        return out;
    }
    static std::array<uint8_t, 1024> sent()
    {
        std::array<uint8_t, 1024> out{};
        std::memcpy(out.data(), eng_palette_sent, 1024);
        return out;
    }
    // index of the first picture drawn of this tile, -1 none
    static int first_draw_of(int32_t tile)
    {
        // The index counts tile draws alone, so two results can be compared to see which picture
        // was drawn first.
        auto draws = scene_calls_of("draw_screen_tile");
        for (size_t i = 0; i < draws.size(); i++)
            if (draws[i].args[4] == tile)
                return int(i);
        return -1;
    }
};

TEST_F(OverlayTest, FlashThenRestoreOnceAndSpitTintWithoutRestore)
{
    PlayerState &p = players[0];
    p.flash_level = 32;
    p.flash_r = 63;
    hud_draw_overlay(VIEW_FULL);
    EXPECT_EQ(sent(), faded(63, 0, 0, 32));
    EXPECT_EQ(palette_restore_pending, 1);

    // the flash goes out: one frame puts the plain palette back
    p.flash_level = 0;
    hud_draw_overlay(VIEW_FULL);
    EXPECT_EQ(sent(), faded(0, 0, 0, 0));
    EXPECT_EQ(palette_restore_pending, 0);

    // a flash during spit is not shown: the restore comes first, then the tint
    p.flash_level = 40;
    p.spit_ticks = 40;
    // Stands for a flash shown in the frame before. With both effects active, the first frame
    // sends the plain palette and clears the flag; the second sends the green tint, at step 20 for
    // 40 ticks, and leaves the flag at 0.
    palette_restore_pending = 1;
    hud_draw_overlay(VIEW_FULL);
    EXPECT_EQ(sent(), faded(0, 0, 0, 0));
    EXPECT_EQ(palette_restore_pending, 0);
    hud_draw_overlay(VIEW_FULL);
    EXPECT_EQ(sent(), faded(0, 64, 0, 20));
    EXPECT_EQ(palette_restore_pending, 0);
}

TEST_F(OverlayTest, FadeStepsBetweenThePaletteAndTheColour)
{
    game_palette_fade(10, 20, 30, 64);
    EXPECT_EQ(sent(), faded(10, 20, 30, 64));
    game_palette_fade(10, 20, 30, 0);
    EXPECT_EQ(sent(), faded(0, 0, 0, 0));
    // 144 & 127 is 16, so the result equals a plain step of 16.
    game_palette_fade(63, 63, 63, 128 + 16);     // the no-wait bit is not part of the step
    EXPECT_EQ(sent(), faded(63, 63, 63, 16));
}

TEST_F(OverlayTest, HelpPageTakesTheFrameAndEscapeOnlyClosesIt)
{
    for (int page : {1, 2}) {
        scene_calls.clear();
        help_page = int8_t(page);
        hud_draw_overlay(VIEW_FULL);
        auto draws = scene_calls_of("draw_screen_tile");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args, (std::vector<int32_t>{0, 0, 65536, 0, page == 1 ? 3280 : 2445, 0,
                                                       0, 90, 0, 0, eng_screen_width - 1,
                                                       eng_screen_height - 1}));
    }
    scene_calls.clear();
    help_page = 3;                      // no such page: nothing, and still nothing else
    hud_draw_overlay(VIEW_FULL);
    EXPECT_TRUE(scene_calls_of("draw_screen_tile").empty());

    help_page = 1;
    // Sampling starts off, so that closing the page is seen to turn it on. The key must be used up
    // as well, or the same press would open the menu in the next frame.
    input_sampling_on = 0;
    press_escape();
    hud_draw_overlay(VIEW_FULL);
    EXPECT_EQ(help_page, 0);
    EXPECT_EQ(input_sampling_on, 1);
    EXPECT_FALSE(players[0].game_mode & MODE_MENU);
    EXPECT_FALSE(escape_still_down());
}

TEST_F(OverlayTest, EscapeOpensTheGameMenu)
{
    press_escape();
    display_player = 0;
    hud_draw_overlay(VIEW_FULL);
    EXPECT_TRUE(players[0].game_mode & MODE_MENU);
    EXPECT_EQ(input_sampling_on, 0);
    EXPECT_FALSE(escape_still_down());
}

TEST_F(OverlayTest, EscapeIsLeftAloneWhereTheOverlayCannotAct)
{
    struct Case {
        const char *name;
        int8_t map;
        int16_t camera;
        uint8_t mode;
        int32_t menu;
    };
    // Each row has one reason to leave Escape alone. The key must stay down for whoever does
    // handle it, the mode must not change, and the latch must keep its -1.
    for (const Case &c : {Case{"map shown", 1, -1, MODE_IN_GAME, 0},
                          Case{"through a camera", 0, 5, MODE_IN_GAME, 0},
                          Case{"menu 51 takes its own key", 0, -1, MODE_IN_GAME | MODE_MENU, 51},
                          Case{"typing a chat line", 0, -1, MODE_IN_GAME | MODE_TYPING_CHAT, 0}}) {
        SCOPED_TRACE(c.name);
        map_mode = c.map;
        players[0].camera_sprite = c.camera;
        players[0].game_mode = c.mode;
        menu_number = c.menu;
        press_escape();
        key_latch.store(-1);
        hud_draw_overlay(VIEW_FULL);
        EXPECT_TRUE(escape_still_down());
        EXPECT_EQ(players[0].game_mode, c.mode);
        EXPECT_EQ(key_latch.load(), -1) << "the key was not even tested";
        map_mode = 0;
        players[0].camera_sprite = -1;
    }
}

TEST_F(OverlayTest, EscapeClosesAMenuBelow51)
{
    // The lock byte is a global that closing the menu sets to 199, so the old value is kept and
    // put back at the end.
    uint8_t lock_before = tile_lock[ENG_THUMB_TILE];
    players[0].game_mode = MODE_IN_GAME | MODE_MENU;
    menu_number = 12;
    input_sampling_on = 0;
    chase_distance = 100;
    press_escape();
    hud_draw_overlay(VIEW_FULL);
    EXPECT_FALSE(players[0].game_mode & MODE_MENU);
    EXPECT_EQ(input_sampling_on, 1);
    EXPECT_EQ(chase_distance, 65536);
    EXPECT_EQ(tile_lock[ENG_THUMB_TILE], 199);
    tile_lock[ENG_THUMB_TILE] = lock_before;
}

TEST_F(OverlayTest, CrosshairFollowsTheHeadTurnAndHidesWithTheMap)
{
    players[0].head_turn = -40;
    hud_draw_overlay(VIEW_FULL);
    int i = first_draw_of(TILE_CROSSHAIR);
    ASSERT_GE(i, 0);
    auto c = scene_calls_of("draw_screen_tile")[size_t(i)].args;
    // Half the head turn is taken off the middle of the screen: 160 - (-40 / 2) = 180.
    EXPECT_EQ(c[0], 180 << 16);
    EXPECT_EQ(c[1], 100 << 16);
    EXPECT_EQ(c[7], 3);

    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto off : {+[] { map_mode = 1; }, +[] { config.crosshairs = 0; },
                     +[] { effector_camera_sprite = 3; }}) {
        // The three conditions are reset before each change, so the crosshair is hidden by one
        // cause alone.
        map_mode = 0;
        config.crosshairs = 1;
        effector_camera_sprite = -1;
        off();
        scene_calls.clear();
        hud_draw_overlay(VIEW_FULL);
        EXPECT_EQ(first_draw_of(TILE_CROSSHAIR), -1);
    }
    map_mode = 0;
    effector_camera_sprite = -1;
}

TEST_F(OverlayTest, CameraFrameComesBeforeTheCrosshairOfTheLocalPlayer)
{
    // the viewed player looks through a camera, the local player does not
    players[1] = players[0];
    // Player 0 was copied before this line, so only the viewed player gets a camera. The frame
    // depends on the viewed player and the crosshair on the local one, which is why both appear
    // here.
    players[1].camera_sprite = add_effector(0, 1, 0, 0, 0, 0);
    display_player = 1;
    game_clock.store(0x10);
    hud_draw_overlay(VIEW_FULL);
    auto draws = scene_calls_of("draw_screen_tile");
    std::vector<int32_t> tiles;
    for (const SceneCall &d : draws)
        if (d.args[4] >= 2482 && d.args[4] <= 2484)
            tiles.push_back(d.args[4]);
    EXPECT_EQ(tiles, (std::vector<int32_t>{2482, 2483, 2483, 2483, 2484}));
    EXPECT_LT(first_draw_of(2484), first_draw_of(TILE_CROSSHAIR));
    display_player = 0;
}

TEST_F(OverlayTest, BrokenCameraShowsFlippingStatic)
{
    int16_t cam = add_effector(0, 1, 0, 0, 0, 0);
    actors[cam].t[0] = 1;
    for (int32_t clock : {0, 8, 24}) {
        scene_calls.clear();
        game_clock.store(clock);
        scene_draw_camera_overlay(cam);
        auto draws = scene_calls_of("draw_screen_tile");
        // With the last picture at (384, 192), 28 fits seven columns by four rows, 64 units apart.
        ASSERT_EQ(draws.size(), 28u);
        EXPECT_EQ(draws.back().args[0], 384 << 16);
        EXPECT_EQ(draws.back().args[1], 192 << 16);
        for (const SceneCall &d : draws) {
            EXPECT_EQ(d.args[4], TILE_CAMERA_STATIC);
            // The flags change with the clock: 0 gives 2, 8 gives 2 + 16 = 18, and 24 gives 2 + 48
            // = 50.
            EXPECT_EQ(d.args[7], 2 + ((clock * 2) & 48));
        }
    }
}

TEST_F(OverlayTest, SeenSectorsAreTheOwnAndTheOpenNeighbours)
{
    WorldBuilder world;
    world.add({{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, 0, -8192);
    world.add({{{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}}, 0, -8192);   // open
    world.add({{{0, 1024}, {1024, 1024}, {1024, 2048}, {0, 2048}}}, 0, 0);       // shut
    world.add({{{-1024, 0}, {0, 0}, {0, 1024}, {-1024, 1024}}}, 0, -8192);       // blocked
    world.build();
    // Sector 3 has the same height as the open one, so the wall flag is what keeps it unseen.
    // Sector 2 is left out because its floor and ceiling are both at 0.
    for (int16_t w = sectors[0].first_wall; w < sectors[0].first_wall + sectors[0].wall_count; w++)
        if (walls[w].other_sector == 3)
            walls[w].flags = 0x10;
    players[0].sector = 0;
    hud_draw_overlay(VIEW_FULL);
    // One bit per sector: bits 0 and 1 are the player's own sector and the open neighbour.
    EXPECT_EQ(seen_sectors[0], 0x03);
}

TEST_F(OverlayTest, FullMapNamesTheVolumeAndLevel)
{
    // One-letter names give one picture each, so the two pictures found at x 1 are the two lines
    // of text.
    std::strcpy(volume_names[0], "V");
    std::strcpy(level_names[0], "L");
    current_volume = current_level = 0;
    players[0].weapon = 1;
    players[0].prev_weapon = -1;
    sprites[body].size_x = 42;
    sprites[body].strength = 100;
    hud_draw_overlay(VIEW_FULL);
    // Checked first without the map: the later -1 proves something only if this weapon would
    // otherwise be drawn.
    EXPECT_GE(first_draw_of(2524), 0) << "the pistol over the plain view";
    map_mode = 2;
    for (auto [size, row] : {std::pair{1, 153}, std::pair{0, 188}}) {
        config.screen_size = size;
        scene_calls.clear();
        hud_draw_overlay(VIEW_FULL);
        std::vector<int32_t> ys;
        for (const SceneCall &d : scene_calls_of("draw_screen_tile"))
            if (d.args[0] == 1 << 16)
                ys.push_back(d.args[1] >> 16);
        EXPECT_EQ(ys, (std::vector<int32_t>{row, row + 6}));
        EXPECT_EQ(first_draw_of(2524), -1) << "the full map hides the weapon";
    }
    map_mode = 0;
}

} // namespace
