/*
 * Tests the keyboard poll against a fake key array put in place of SDL's. A test holds or releases
 * keys with hold, then calls poll, which rebuilds KeyboardState by scan code and GameButtons by
 * function; a change in the fake array has no effect until that poll. kb_test_key_once then
 * reports a held key once, using key_latch to remember the last one reported.
 */
#include <gtest/gtest.h>
#include "launcher/launcher.h"
#include <SDL.h>
#include <cstring>

namespace {

// Indexed by SDL key symbol, so it needs SDLK_LAST entries.
uint8_t fake_keys[SDLK_LAST];
const uint8_t *fake_source() { return fake_keys; }

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(fake_keys, 0, sizeof fake_keys);
        kb_key_source = fake_source;
        key_latch = 0;
        // With the fake keys cleared, this poll also empties the global tables left by the test
        // before.
        poll();
    }
    void TearDown() override { kb_key_source = fake_source; }
    static void poll() { kb_poll_key_state(1, nullptr); }
    static void hold(int sym, bool down) { fake_keys[sym] = down; }
};

TEST_F(Keyboard, HeldKeyReportsOncePerPress)
{
    hold(SDLK_ESCAPE, true);
    poll();
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 1);
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 0);
    // A new poll with the key still down must not make it report again; the release seen by a
    // later poll clears the latch.
    poll();
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 0);
    hold(SDLK_ESCAPE, false);
    poll();
    EXPECT_EQ(key_latch.load(), 0);
    hold(SDLK_ESCAPE, true);
    poll();
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 1);
}

TEST_F(Keyboard, LatchMovesBetweenHeldKeys)
{
    hold(SDLK_ESCAPE, true);
    hold(SDLK_RETURN, true);
    poll();
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 1);
    EXPECT_EQ(kb_test_key_once(KB_RETURN), 1);
    // The latch holds one key. Return took it over, so Escape reports again although it was never
    // released.
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 1);
}

TEST_F(Keyboard, KeysOutsideTheTableNeverShow)
{
    hold(SDLK_a, true);
    hold(SDLK_F1, true);
    poll();
    // 30 and 59 are the codes of A and F1, which the poll does not copy. The calls after them lie
    // outside the 128 entries and must give 0.
    EXPECT_EQ(kb_test_key_once(30), 0);
    EXPECT_EQ(kb_test_key_once(59), 0);
    EXPECT_EQ(kb_test_key_once(-1), 0);
    EXPECT_EQ(kb_test_key_once(128), 0);
    EXPECT_EQ(kb_test_key_once(100000), 0);
}

TEST_F(Keyboard, ScanTable)
{
    const struct { int sym, scan; } table[] = {
        {SDLK_ESCAPE, 1}, {SDLK_y, 21}, {SDLK_RETURN, 28}, {SDLK_n, 49},
        {SDLK_UP, 90}, {SDLK_DOWN, 106}, {SDLK_LEFT, 107}, {SDLK_RIGHT, 108},
    };
    for (const auto &e : table) {
        SCOPED_TRACE(e.scan);
        hold(e.sym, true);
        poll();
        // Looks through the whole table, so a key that also set a second code would fail.
        for (int k = 0; k < 128; k++)
            EXPECT_EQ(KeyboardState[k].load(), k == e.scan ? 1 : 0) << k;
        hold(e.sym, false);
    }
}

TEST_F(Keyboard, FunctionTableSetsExactlyItsBit)
{
    const struct { int sym, function; } table[] = {
        {SDLK_UP, 0}, {SDLK_DOWN, 1}, {SDLK_LEFT, 2}, {SDLK_RIGHT, 3}, {SDLK_LALT, 4},
        {SDLK_LCTRL, 5}, {SDLK_SPACE, 6}, {SDLK_LSHIFT, 7}, {SDLK_CAPSLOCK, 8}, {SDLK_a, 9},
        {SDLK_z, 10}, {SDLK_MINUS, 39}, {SDLK_KP_MINUS, 39}, {SDLK_EQUALS, 40}, {SDLK_PLUS, 40},
        {SDLK_KP_PLUS, 40},
    };
    for (const auto &e : table) {
        SCOPED_TRACE(e.function);
        hold(e.sym, true);
        poll();
        uint32_t want[2] = {0, 0};
        // Function 39 falls in word 1, as 39 >> 5 is 1, at bit 39 & 31 = 7, so 0x80 is expected
        // there and 0 in word 0.
        want[e.function >> 5] = 1u << (e.function & 31);
        EXPECT_EQ(GameButtons[0].load(), want[0]);
        EXPECT_EQ(GameButtons[1].load(), want[1]);
        EXPECT_TRUE(kb_button(e.function));
        hold(e.sym, false);
        poll();
        EXPECT_EQ(GameButtons[0].load(), 0u);
        EXPECT_EQ(GameButtons[1].load(), 0u);
    }
    // keys of no function leave both words clear
    hold(SDLK_RCTRL, true);
    hold(SDLK_b, true);
    poll();
    EXPECT_EQ(GameButtons[0].load() | GameButtons[1].load(), 0u);
}

TEST_F(Keyboard, ClearedKeyComesBackWhileHeld)
{
    hold(SDLK_ESCAPE, true);
    poll();
    // Returns the code it was given and clears the entry just until the next poll, which copies
    // the held key in again.
    EXPECT_EQ(kb_clear_key(KB_ESCAPE), KB_ESCAPE);
    EXPECT_EQ(KeyboardState[KB_ESCAPE].load(), 0);
    poll();
    EXPECT_EQ(KeyboardState[KB_ESCAPE].load(), 1);
    EXPECT_EQ(kb_clear_key(500), 500);   // out of the table: nothing written
}

TEST(KeyboardNames, FiftyTwoFunctions)
{
    // The positions match the function numbers polled above: 0 is the up arrow, 39 minus and 40
    // plus.
    EXPECT_STREQ(key_function_names[0], "Move_Forward");
    EXPECT_STREQ(key_function_names[39], "Shrink_Screen");
    EXPECT_STREQ(key_function_names[40], "Enlarge_Screen");
    EXPECT_STREQ(key_function_names[51], "Previous_Weapon");
    AnalogInput a;
    // Filled with a nonzero pattern, so the zeros checked below must come from the call.
    std::memset(&a, 0x55, sizeof a);
    input_read_analog(&a);
    for (int32_t v : a.axes)
        EXPECT_EQ(v, 0);
}

}   // namespace
