// Local input: held key functions in, the tick's PlayerInput out.
#include "shell/shell.h"

#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Feeds made-up key function words and clock steps to input_get_local and checks the PlayerInput
// it leaves in local_input. The tests go through tick(), which stores the held keys, moves
// game_clock on, samples once for player 0 and hands back a copy. Inputs and results are globals,
// so the fixture resets them before and after a test. Within one test the turn hold time and the
// key edges carry over from tick to tick, which makes the order of the calls part of the check.
extern int32_t quit_requested;
extern int32_t conveyor_push_x, conveyor_push_y;

namespace {

struct InputLocalTest : ::testing::Test {
    void SetUp() override
    {
        players[0] = PlayerState{};
        // -1 stands for no camera view; the Escape test sets 3 to get the other case.
        players[0].camera_sprite = -1;
        my_player = 0;
        connection_count = 1;
        config.run_mode = config.mouse_aiming = config.aiming_flag = 0;
        config.mouse_aiming_flipped = 0;
        paused = 0;
        save_request_state = 0;
        map_mode = map_scroll_mode = 0;
        quit_requested = 0;
        conveyor_push_x = conveyor_push_y = 0;
        game_clock.store(0);
        // Zeroed along with game_clock, so the first tick's elapsed time is exactly its d.
        last_input_clock = turn_hold_ticks = 0;
        aiming_key_now = aiming_key_before = 0;
        local_input = PlayerInput{};
        for (auto &k : KeyboardState)
            k.store(0);
        key_latch.store(0);
        hold({});
    }
    // The globals outlive the fixture: a quit request or pause left set would reach the next test.
    void TearDown() override { SetUp(); }

    static void hold(std::initializer_list<int32_t> keys)
    {
        // Function k is bit k & 31 of word k >> 5, so 37 is bit 5 of word 1. Both words are
        // replaced whole, which releases the functions not listed.
        uint32_t words[2] = {0, 0};
        for (int32_t k : keys)
            words[k >> 5] |= 1u << (k & 31);
        GameButtons[0].store(words[0]);
        GameButtons[1].store(words[1]);
    }
    // one sampled tick, the clock advanced by d first
    static PlayerInput tick(std::initializer_list<int32_t> keys, int32_t d = 4)
    {
        hold(keys);
        game_clock.store(game_clock.load() + d);
        input_get_local(0);
        return local_input;
    }
};

// Turning stays slow until the key has been held for 15 clock units. Three ticks of 5 give 5, 10
// and 15 units, hence -5, -5, -15; running doubles the fast rate to 30.
TEST_F(InputLocalTest, KeyboardTurningStartsSlowly)
{
    tick({});
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(tick({KEY_TURN_LEFT}, 5).turn, -5) << i;
    EXPECT_EQ(tick({KEY_TURN_LEFT}, 5).turn, -15);       // held 15 units
    EXPECT_EQ(tick({KEY_TURN_LEFT, KEY_RUN}).turn, -30);
    // Letting go clears the hold time. Otherwise the next press's 14 units would add to the 19
    // already counted and turn at 15.
    EXPECT_EQ(tick({}).turn, 0);
    EXPECT_EQ(tick({KEY_TURN_RIGHT}, 14).turn, 5);        // released: slow again
    tick({});
    EXPECT_EQ(tick({KEY_TURN_RIGHT}, 15).turn, 15);       // a long gap counts at once
    config.run_mode = 1;
    EXPECT_EQ(tick({KEY_TURN_RIGHT}).turn, 30);
}

// A walking step is 40, scaled by a 16384-based sine and shifted right by 9: 40 * 16384 >> 9 =
// 1280, or 2560 when running. Angle 512 is a quarter turn, so forward goes along +y and strafing
// left along +x.
TEST_F(InputLocalTest, MovementIsRotatedByThePlayersAngle)
{
    struct Case {
        int16_t angle;
        std::initializer_list<int32_t> keys;
        int32_t push_x, push_y;
        int16_t move_x, move_y;
    } cases[] = {
        {0, {KEY_RUN, KEY_MOVE_FORWARD, KEY_STRAFE_LEFT}, 0, 0, 2560, -2560},
        {512, {KEY_RUN, KEY_MOVE_FORWARD, KEY_STRAFE_LEFT}, 0, 0, 2560, 2560},
        // -40 * 11585 >> 9 rounds down: a division would give -905
        {256, {KEY_MOVE_BACKWARD}, 0, 0, -906, -906},
        {0, {KEY_MOVE_FORWARD}, 100, -7, 1280 + 100, -7},
        {0, {KEY_STRAFE, KEY_TURN_LEFT}, 0, 0, 0, -1280},     // strafing instead of turning
        {0, {KEY_STRAFE_LEFT, KEY_STRAFE_RIGHT}, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        players[0].angle = c.angle;
        conveyor_push_x = c.push_x;
        conveyor_push_y = c.push_y;
        PlayerInput in = tick(c.keys);
        EXPECT_EQ(in.move_x, c.move_x) << c.angle;
        EXPECT_EQ(in.move_y, c.move_y) << c.angle;
        EXPECT_EQ(in.turn, 0);
    }
}

// The two angles differ: forward at angle 0 would give (1280, 0), so (0, 1280) shows that
// predict_angle was used.
TEST_F(InputLocalTest, SeveralMachinesRotateByThePredictedAngle)
{
    connection_count = 2;
    players[0].angle = 0;
    predict_angle = 512;
    PlayerInput in = tick({KEY_MOVE_FORWARD});
    EXPECT_EQ(in.move_x, 0);
    EXPECT_EQ(in.move_y, 1280);
    connection_count = 1;
}

// A higher number key beats a lower one, so 3 with 7 yields 7. Previous and next beat the number
// keys and yield 11 and 12; no key leaves the field 0.
TEST_F(InputLocalTest, LastHeldWeaponKeyInTheFixedOrderWins)
{
    struct Case {
        std::initializer_list<int32_t> keys;
        uint32_t choice;
    } cases[] = {
        {{KEY_WEAPON_1 + 2, KEY_WEAPON_1 + 6}, 7},
        {{KEY_NEXT_WEAPON, KEY_WEAPON_1 + 1}, 12},
        {{KEY_PREVIOUS_WEAPON, KEY_WEAPON_1 + 5}, 11},
        {{KEY_WEAPON_10}, 10},
        {{}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ((tick(c.keys).bits & INPUT_WEAPON_MASK) >> INPUT_WEAPON_SHIFT, c.choice);
}

TEST_F(InputLocalTest, KeyFunctionsSetTheirActionBits)
{
    struct Case {
        int32_t key;
        uint32_t bit;
    } cases[] = {
        {KEY_JUMP, INPUT_JUMP},           {KEY_CROUCH, INPUT_CROUCH},
        {KEY_FIRE, INPUT_FIRE},           {KEY_AIM_UP, INPUT_AIM_UP},
        {KEY_AIM_DOWN, INPUT_AIM_DOWN},   {KEY_RUN, INPUT_RUN},
        {KEY_LOOK_LEFT, INPUT_LOOK_LEFT}, {KEY_LOOK_RIGHT, INPUT_LOOK_RIGHT},
        {KEY_STEROIDS, INPUT_STEROIDS},   {KEY_LOOK_UP, INPUT_LOOK_UP},
        {KEY_LOOK_DOWN, INPUT_LOOK_DOWN}, {KEY_NIGHT_VISION, INPUT_NIGHT_VISION},
        {KEY_MEDKIT, INPUT_MEDKIT},       {KEY_CENTRE_VIEW, INPUT_CENTRE_VIEW},
        {KEY_HOLSTER, INPUT_HOLSTER},     {KEY_INVENTORY_LEFT, INPUT_INVENTORY_LEFT},
        {KEY_QUICK_KICK, INPUT_QUICK_KICK}, {KEY_HOLO, INPUT_HOLO},
        {KEY_JETPACK, INPUT_JETPACK},     {KEY_INVENTORY_RIGHT, INPUT_INVENTORY_RIGHT},
        {KEY_TURN_AROUND, INPUT_TURN_AROUND}, {KEY_OPEN, INPUT_OPEN},
        {KEY_INVENTORY, INPUT_INVENTORY},
        // no bit of their own
        {KEY_AUTORUN, 0}, {KEY_STRAFE, 0}, {KEY_MAP, 0}, {KEY_SHRINK_SCREEN, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tick({c.key}).bits, c.bit) << key_function_names[c.key];
    quit_requested = 1;
    EXPECT_EQ(tick({}).bits, uint32_t(INPUT_QUIT));
}

TEST_F(InputLocalTest, MenuChatAndPauseLeaveOnlyTheQuitBit)
{
    // Leaves movement behind first, so the zeros below show a reset and not just untouched fields.
    tick({KEY_MOVE_FORWARD, KEY_TURN_LEFT});
    quit_requested = 1;
    for (uint8_t mode : {uint8_t(MODE_MENU), uint8_t(MODE_TYPING_CHAT)}) {
        players[0].game_mode = mode;
        PlayerInput in = tick({KEY_MOVE_FORWARD, KEY_FIRE, KEY_TURN_LEFT});
        EXPECT_EQ(in.bits, uint32_t(INPUT_QUIT));
        EXPECT_EQ(in.move_x, 0);
        EXPECT_EQ(in.turn, 0);
        EXPECT_EQ(input_forward, 0);
    }
    players[0].game_mode = MODE_IN_GAME;
    quit_requested = 0;
    paused = 1;
    EXPECT_EQ(tick({KEY_FIRE}).bits, 0u);
    // the pause key is tested once: its press passes and carries the pause bit
    KeyboardState[KB_PAUSE].store(1);
    EXPECT_EQ(tick({KEY_FIRE}).bits, uint32_t(INPUT_FIRE | INPUT_PAUSE));
    EXPECT_EQ(tick({KEY_FIRE}).bits, 0u);     // still held: no new press
}

// The request takes the whole bits word: 0x20000 marks it, bit 18 holds save_request_is_save and
// the slot starts at bit 19, so slot 5 gives 0x2E0000. Fire is dropped, and the strafe key does
// not alter the repeated movement.
TEST_F(InputLocalTest, SaveRequestGoesAloneAndKeepsTheLastMovement)
{
    PlayerInput last = tick({KEY_MOVE_FORWARD, KEY_TURN_LEFT});
    save_request_state = 1;
    save_request_is_save = 1;
    save_request_slot = 5;
    PlayerInput in = tick({KEY_FIRE, KEY_STRAFE_LEFT});
    EXPECT_EQ(in.bits, 0x20000u | 1u << 18 | 5u << 19);
    EXPECT_EQ(save_request_state, 0);
    EXPECT_EQ(in.move_x, last.move_x);
    EXPECT_EQ(in.move_y, last.move_y);
    EXPECT_EQ(in.turn, last.turn);
}

TEST_F(InputLocalTest, MouseAimingKeyTogglesWithAQuoteUnlessHeldMode)
{
    EXPECT_EQ(tick({KEY_MOUSE_AIMING}).bits, uint32_t(INPUT_MOUSE_AIMING));
    EXPECT_EQ(tick({KEY_MOUSE_AIMING}).bits, uint32_t(INPUT_MOUSE_AIMING));   // held: no toggle
    EXPECT_EQ(tick({}).bits, uint32_t(INPUT_MOUSE_AIMING));
    EXPECT_EQ(tick({KEY_MOUSE_AIMING}).bits, 0u);
    // The key is still down from the tick before, so there is no new press: here the bit follows
    // the held key itself.
    config.mouse_aiming = 1;                 // aiming while the key is held
    EXPECT_EQ(tick({KEY_MOUSE_AIMING}).bits, uint32_t(INPUT_MOUSE_AIMING));
    EXPECT_EQ(tick({}).bits, 0u);
}

TEST_F(InputLocalTest, EscapeIsTakenOnlyWhileLookingThroughACamera)
{
    KeyboardState[KB_ESCAPE].store(1);
    // in play the press stays for the overlay, which opens the menu with it
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(tick({}).bits, 0u);
    EXPECT_EQ(kb_test_key_once(KB_ESCAPE), 1);
    // The key is still down; clearing the latch makes it count as a new press for the camera case.
    key_latch.store(0);
    players[0].camera_sprite = 3;
    EXPECT_EQ(tick({}).bits, uint32_t(INPUT_ESCAPE));
    EXPECT_EQ(tick({}).bits, 0u);
}

// The map gets the unscaled walking step of 40 and the fast turn of -15, as 20 units pass the
// limit of 15. The player's own movement stays 0, while fire still gets through.
TEST_F(InputLocalTest, FreeScrollingMapTakesTheMovement)
{
    map_mode = 1;
    map_scroll_mode = 1;
    PlayerInput in = tick({KEY_MOVE_FORWARD, KEY_TURN_LEFT, KEY_FIRE}, 20);
    EXPECT_EQ(map_scroll_speed, 40);
    EXPECT_EQ(map_scroll_turn, -15);
    EXPECT_EQ(in.move_x, 0);
    EXPECT_EQ(in.turn, 0);
    EXPECT_EQ(in.bits, uint32_t(INPUT_FIRE));
}

}  // namespace
