/*
 * Tests the small helpers (distances, file test, clock, fixed results) and the queue of typed
 * characters. The key tests feed key presses straight in, except the last, which sends SDL events
 * through the real event queue. The clock, the queue and the any-key state are global, so tests
 * clear or set them before relying on them.
 */
#include <gtest/gtest.h>
#include "launcher/launcher.h"
#include <SDL.h>
#include <cstdio>
#include <unistd.h>

namespace {

TEST(Helpers, Distances)
{
    // Results are cut, not rounded: 1,1 gives 1.41 and so 1. For 46340 the sum is 4294791200,
    // already past a signed 32-bit value.
    const struct { int32_t dx, dy, want; } table2[] = {
        {3, 4, 5}, {-3, -4, 5}, {0, 0, 0}, {1, 1, 1}, {46340, 46340, 65534},
        {50000, 50000, 70710},   // the sum of squares needs more than 32 bits
    };
    for (const auto &e : table2)
        EXPECT_EQ(game_dist2d(e.dx, e.dy), e.want) << e.dx << "," << e.dy;
    // 4 + 9 + 36 = 49, whose root is exactly 7.
    EXPECT_EQ(game_dist3d(2, 3, 6), 7);
    EXPECT_EQ(game_dist3d(-2, 3, -6), 7);
    EXPECT_EQ(game_dist3d(40000, 40000, 40000), 69282);
}

TEST(Helpers, FileExists)
{
    char path[] = "/tmp/quorin_exists_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The file stays empty; existing is enough.
    close(fd);
    EXPECT_EQ(game_file_exists(path), 1);
    unlink(path);
    EXPECT_EQ(game_file_exists(path), 0);
    EXPECT_EQ(game_file_exists("/tmp"), 0);   // a folder is not a file
}

TEST(Helpers, ClockTicksAndResets)
{
    game_clock.store(41);
    game_clock_tick();
    EXPECT_EQ(game_clock_read(), 42);
    game_clock.store(0);
    EXPECT_EQ(game_clock_read(), 0);
}

TEST(Helpers, FixedResults)
{
    stub_noop(1, "x", 2);
    EXPECT_EQ(stub_zero(), 0);
    EXPECT_EQ(stub_zero(5, 6), 0);
    EXPECT_EQ(stub_one(7), 1);
    // The capture also proves that mapping the default keys prints nothing, since just the two
    // prompts may appear.
    testing::internal::CaptureStdout();
    cfg_map_default_key_bindings();
    joy_prompt_center();
    joy_prompt_rudder();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Center the joystick and press a button\n"
              "Center the rudder control and press a button\n");
}

TEST(TypedKeys, QueueKeepsPrintableAsciiAndTheThreeControls)
{
    kb_clear_typed_chars();
    kb_on_key_down(SDLK_a, 'A');          // shifted: the translation wins
    kb_on_key_down(SDLK_1, 0);            // no translation: the key itself
    kb_on_key_down(SDLK_F1, 0);           // not a character
    kb_on_key_down(SDLK_LSHIFT, 0);
    kb_on_key_down(SDLK_a, 0xE9);         // beyond ASCII
    kb_on_key_down(SDLK_RETURN, 13);
    kb_on_key_down(SDLK_KP_ENTER, 13);
    kb_on_key_down(SDLK_ESCAPE, 27);
    kb_on_key_down(SDLK_BACKSPACE, 8);
    kb_on_key_down(SDLK_TAB, 9);
    // Ten presses leave six characters: both Enter keys give 13, and Tab is dropped although it
    // has a translation.
    const int32_t want[] = {'A', '1', 13, 13, 27, 8};
    for (int32_t c : want)
        EXPECT_EQ(kb_get_typed_char(), c);
    // 0 means the queue is empty.
    EXPECT_EQ(kb_get_typed_char(), 0);

    for (int i = 0; i < 100; i++)
        kb_on_key_down(SDLK_x, 'x');   // a full queue drops the newest
    int n = 0;
    while (kb_get_typed_char() == 'x')
        n++;
    // Of the 100 presses 63 are kept, and the queue must accept keys again once it has been read
    // empty.
    EXPECT_EQ(n, 63);
    kb_on_key_down(SDLK_x, 'x');
    kb_clear_typed_chars();
    EXPECT_EQ(kb_get_typed_char(), 0);
}

TEST(TypedKeys, AnyKeyTestSeesReturnSpaceAndEscapeOnce)
{
    // Drops whatever earlier tests left pending, so the next call must give 0.
    kb_test_any_key();
    EXPECT_EQ(kb_test_any_key(), 0);
    kb_on_key_down(SDLK_b, 'b');
    EXPECT_EQ(kb_test_any_key(), 0);
    for (int sym : {SDLK_RETURN, SDLK_SPACE, SDLK_ESCAPE, SDLK_KP_ENTER}) {
        // Sent without a translation, so the key itself must be enough to end the wait.
        kb_on_key_down(sym, 0);
        EXPECT_EQ(kb_test_any_key(), 1) << sym;
        EXPECT_EQ(kb_test_any_key(), 0) << sym;
    }
    kb_clear_typed_chars();
}

TEST(TypedKeys, KeysPressedBeforeAWaitDoNotEndIt)
{
    kb_test_any_key();
    kb_on_key_down(SDLK_SPACE, ' ');   // during play, long before the wait
    // After 0.6 seconds without a call, the next call counts as the start of a new wait and
    // discards the Space pressed before it.
    usleep(600000);
    EXPECT_EQ(kb_test_any_key(), 0);
    kb_on_key_down(SDLK_RETURN, 13);
    EXPECT_EQ(kb_test_any_key(), 1);
    kb_clear_typed_chars();
}

TEST(TypedKeys, WindowKeyEventsReachTheQueueThroughThePump)
{
    // The event queue needs the video subsystem running.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    ASSERT_NE(SDL_SetVideoMode(64, 48, 8, 0), nullptr);
    kb_clear_typed_chars();
    kb_test_any_key();   // the wait starts
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_q;
    e.key.keysym.unicode = 'q';
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_SPACE;
    e.key.keysym.unicode = ' ';
    SDL_PushEvent(&e);
    // This call pumps the events. It sees the Space yet leaves both characters in the queue, in
    // the order they were pressed.
    EXPECT_EQ(kb_test_any_key(), 1);
    EXPECT_EQ(kb_get_typed_char(), 'q');
    EXPECT_EQ(kb_get_typed_char(), ' ');
    SDL_Quit();
}

}   // namespace
