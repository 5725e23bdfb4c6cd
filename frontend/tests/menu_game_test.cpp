// The menus in the running game on the bundled content, driven through the
// key poll as a player's keys would be: Escape opens the in-game menu and
// resumes without a burst of ticks, New Game runs through the episode and
// skill screens into the first level, the options act at once and the lock
// takes a typed password.
// With QUORIN_MENU_DUMP set the in-game menu's frame is written there.
#include "frontend/frontend.h"

#include "buildsource/sdl_driver.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"
#include "screen/tests/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

uint8_t fake_keys[SDLK_LAST];
const uint8_t *fake_key_source() { return fake_keys; }

void frame()
{
    game_clock.fetch_add(4);
    ASSERT_EQ(game_frame(), FRAME_NEXT);
}

// the key goes down for one frame and comes up again, as the poll sees it
void tap(SDLKey key)
{
    fake_keys[key] = 1;
    kb_poll_key_state(0, nullptr);
    frame();
    fake_keys[key] = 0;
    kb_poll_key_state(0, nullptr);
}

// a key as the window's event pump sees it too: its character is queued
void press_typed(SDLKey key, int32_t unicode)
{
    kb_on_key_down(key, unicode);
    tap(key);
}

uint8_t &mode() { return players[my_player].game_mode; }

TEST(MenuGameTest, EscapeNewGameSkillAndOptionsInTheRunningGame)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path content = env ? env : "";
    if (!std::filesystem::exists(content / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    const char *dump = std::getenv("QUORIN_MENU_DUMP");
    std::string dump_path = dump ? std::filesystem::absolute(dump).string() : "";
    ASSERT_EQ(chdir(content.c_str()), 0);
    // a resolution above 320x200: the menus are drawn in its scaled frame
    ASSERT_TRUE(test_start_first_level(true, 640, 480));
    ASSERT_EQ(eng_screen_width, 640);
    auto *real_keys = kb_key_source;
    kb_key_source = fake_key_source;
    eng_frame_hook = capture_then_sample;
    game_clock.store(0);
    for (int f = 0; f < 10; f++)
        frame();
    ASSERT_EQ(mode(), MODE_IN_GAME);

    // Escape opens the in-game menu and holds the game
    tap(SDLK_ESCAPE);
    ASSERT_EQ(mode(), MODE_IN_GAME | MODE_MENU);
    EXPECT_EQ(menu_number, 50);
    EXPECT_EQ(input_sampling_on, 0);
    frame();
    if (!dump_path.empty())
        write_ppm(dump_path.c_str());
    int32_t held_at = tick_clock;
    game_clock.fetch_add(400);          // four seconds with the menu open
    frame();
    EXPECT_EQ(tick_clock, held_at) << "no tick runs while the menu is open";

    // Escape again resumes where play stopped, without the missed ticks
    tap(SDLK_ESCAPE);
    EXPECT_EQ(mode(), MODE_IN_GAME);
    EXPECT_EQ(input_sampling_on, 1);
    EXPECT_EQ(chase_distance, 65536);
    frame();
    frame();
    EXPECT_LE(tick_clock - held_at, 3 * 4) << "at most a tick a frame after resuming";

    // options: Down three times to SCREEN SIZE, Right shrinks the view at once
    tap(SDLK_ESCAPE);
    for (int i = 0; i < 3; i++)
        tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    ASSERT_EQ(menu_number, 200);
    int32_t size = config.screen_size;
    int32_t bottom = eng_window_y2;
    for (int i = 0; i < 3; i++)
        tap(SDLK_DOWN);
    tap(SDLK_RIGHT);
    EXPECT_EQ(config.screen_size, size - 4);
    frame();
    EXPECT_EQ(eng_window_y2, eng_screen_height - 1) << "the next frame shows the new size";
    EXPECT_NE(eng_window_y2, bottom);
    tap(SDLK_DOWN);                     // BRIGHTNESS
    int32_t gamma = config.screen_gamma;
    tap(SDLK_RIGHT);
    EXPECT_EQ(config.screen_gamma, gamma + 8);
    EXPECT_EQ(eng_brightness, config.screen_gamma >> 2);

    // the parental lock's password is typed on the keyboard
    for (int i = 0; i < 4; i++)
        tap(SDLK_DOWN);
    press_typed(SDLK_RETURN, 13);
    ASSERT_EQ(menu_number, 10000);
    tap(SDLK_DOWN);
    press_typed(SDLK_RETURN, 13);
    ASSERT_EQ(menu_number, 10001);
    press_typed(SDLK_y, 'y');
    press_typed(SDLK_n, 'n');
    EXPECT_EQ(menu_number, 10001);
    press_typed(SDLK_RETURN, 13);
    EXPECT_EQ(menu_number, 10000);
    EXPECT_STREQ(config.password, "YN");
    config.password[0] = '\0';
    tap(SDLK_ESCAPE);
    ASSERT_EQ(menu_number, 200);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(menu_number, 50);

    // New Game asks first, then episode and skill start the first level
    tap(SDLK_UP);
    tap(SDLK_UP);
    tap(SDLK_UP);
    ASSERT_EQ(menu_cursor_row, 0);
    tap(SDLK_RETURN);
    ASSERT_EQ(menu_number, 1500);
    tap(SDLK_y);
    ASSERT_EQ(menu_number, 100);
    tap(SDLK_RETURN);
    ASSERT_EQ(menu_number, 110);
    EXPECT_EQ(menu_cursor_row, 1);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    EXPECT_EQ(mode(), MODE_IN_GAME);
    EXPECT_EQ(current_volume, 0);
    EXPECT_EQ(current_level, 0);
    EXPECT_EQ(current_difficulty, 3);
    EXPECT_EQ(skill_voice_sound, -1) << "level entry waited for the skill's voice";
    int32_t started = tick_clock;
    for (int f = 0; f < 5; f++)
        frame();
    EXPECT_GT(tick_clock, started) << "the new game runs";

    // QUIT GAME, the last row of the in-game menu: Yes ends the program with 0
    tap(SDLK_ESCAPE);
    ASSERT_EQ(menu_number, 50);
    for (int i = 0; i < 7 && menu_cursor_row != 6; i++)
        tap(SDLK_UP);
    tap(SDLK_RETURN);
    ASSERT_EQ(menu_number, 500);
    tap(SDLK_n);
    EXPECT_EQ(mode(), MODE_IN_GAME) << "No goes back to the game";
    tap(SDLK_ESCAPE);
    EXPECT_EQ(menu_cursor_row, 6);
    tap(SDLK_RETURN);
    ASSERT_EQ(menu_number, 500);
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(tap(SDLK_y), testing::ExitedWithCode(0), "");

    kb_key_source = real_keys;
}

}  // namespace
