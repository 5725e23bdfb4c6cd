// The local player's input for one tick: the held key functions become
// action bits, turning and movement rotated into map axes.
#include "shell/shell.h"

#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"

// owned by the conveyor effectors
extern int32_t conveyor_push_x, conveyor_push_y;

// Turns held keys and analog axes into local_input, which net_frame_hook adds to its accumulators
// straight after calling input_get_local. Menus, chat, a pause, a pending save request and map
// scrolling each return early with a reduced input. Otherwise keys and axes are summed into the
// four view-relative values here, limited, and rotated by the facing angle into map axes. Positive
// sideways is left and positive turn is right, as the key handling shows.
int32_t input_forward, input_sideways, input_turn, input_pitch;
int32_t last_input_clock;
// Clock units a turn key has been held, not a count of calls; it returns to 0 once neither turn
// key is down outside strafing.
int32_t turn_hold_ticks;
int32_t aiming_key_now, aiming_key_before;
int32_t joystick_present;

namespace {

// key function -> action bit, in the order of the bit table
constexpr struct {
    int32_t key;
    uint32_t bit;
} action_keys[] = {
    {KEY_JUMP, INPUT_JUMP},
    {KEY_CROUCH, INPUT_CROUCH},
    {KEY_FIRE, INPUT_FIRE},
    {KEY_AIM_UP, INPUT_AIM_UP},
    {KEY_AIM_DOWN, INPUT_AIM_DOWN},
    {KEY_RUN, INPUT_RUN},
    {KEY_LOOK_LEFT, INPUT_LOOK_LEFT},
    {KEY_LOOK_RIGHT, INPUT_LOOK_RIGHT},
    {KEY_STEROIDS, INPUT_STEROIDS},
    {KEY_LOOK_UP, INPUT_LOOK_UP},
    {KEY_LOOK_DOWN, INPUT_LOOK_DOWN},
    {KEY_NIGHT_VISION, INPUT_NIGHT_VISION},
    {KEY_MEDKIT, INPUT_MEDKIT},
    {KEY_CENTRE_VIEW, INPUT_CENTRE_VIEW},
    {KEY_HOLSTER, INPUT_HOLSTER},
    {KEY_INVENTORY_LEFT, INPUT_INVENTORY_LEFT},
    {KEY_QUICK_KICK, INPUT_QUICK_KICK},
    {KEY_HOLO, INPUT_HOLO},
    {KEY_JETPACK, INPUT_JETPACK},
    {KEY_INVENTORY_RIGHT, INPUT_INVENTORY_RIGHT},
    {KEY_TURN_AROUND, INPUT_TURN_AROUND},
    {KEY_OPEN, INPUT_OPEN},
    {KEY_INVENTORY, INPUT_INVENTORY},
};

// tested in this order; the last one held wins
constexpr struct {
    int32_t key;
    uint32_t choice;
} weapon_keys[] = {
    {KEY_WEAPON_1, 1},      {KEY_WEAPON_1 + 1, 2},  {KEY_WEAPON_1 + 2, 3}, {KEY_WEAPON_1 + 3, 4},
    {KEY_WEAPON_1 + 4, 5},  {KEY_WEAPON_1 + 5, 6},  {KEY_PREVIOUS_WEAPON, 11},
    {KEY_NEXT_WEAPON, 12},  {KEY_WEAPON_1 + 6, 7},  {KEY_WEAPON_1 + 7, 8}, {KEY_WEAPON_1 + 8, 9},
    {KEY_WEAPON_10, 10},
};

int32_t clamp(int32_t v, int32_t limit) { return v < -limit ? -limit : v > limit ? limit : v; }

// The product is formed in 64 bits so it cannot overflow before the shift divides it by 512; for
// example 80 times 512 gives back 80.
int32_t mul9(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 9); }

// Leaves the action bits alone, so map scrolling stops the player's movement but not the other
// actions.
void clear_movement()
{
    local_input.turn = 0;
    local_input.pitch = 0;
    local_input.move_x = 0;
    local_input.move_y = 0;
}

// the mouse-aiming key: held, or toggled with a quote
void update_aiming(PlayerState &p)
{
    bool held = kb_button(KEY_MOUSE_AIMING);
    if (config.mouse_aiming) {
        config.aiming_flag = held;
        return;
    }
    // Toggling needs the change from up to down; without the earlier state a held key would flip
    // the flag on every sample. The quote is 44 for off and 45 for on.
    aiming_key_before = aiming_key_now;
    aiming_key_now = held;
    if (aiming_key_now && !aiming_key_before) {
        config.aiming_flag = !config.aiming_flag;
        player_show_quote(int16_t(44 + config.aiming_flag), &p);
    }
}

// pause_pressed comes from the caller, which has already made the once-only test of that key.
uint32_t action_bits(const PlayerState &p, int32_t pause_pressed)
{
    uint32_t bits = 0;
    for (const auto &a : action_keys)
        if (kb_button(a.key))
            bits |= a.bit;
    // 0 means no weapon key is held. Holding KEY_WEAPON_1 and KEY_NEXT_WEAPON together gives 12,
    // as the later entry overwrites the earlier one.
    uint32_t weapon = 0;
    for (const auto &w : weapon_keys)
        if (kb_button(w.key))
            weapon = w.choice;
    bits |= weapon << INPUT_WEAPON_SHIFT;
    if (pause_pressed)
        bits |= INPUT_PAUSE;
    if (config.aiming_flag)
        bits |= INPUT_MOUSE_AIMING;
    if (quit_requested)
        bits |= INPUT_QUIT;
    // Escape acts in the tick only to leave a camera; elsewhere the press is
    // left for the overlay, which opens the menu with it
    if (p.camera_sprite >= 0 && kb_test_key_once(KB_ESCAPE))
        bits |= INPUT_ESCAPE;
    return bits;
}

}  // namespace

void input_get_local(int16_t player)
{
    AnalogInput analog;
    input_read_analog(&analog);
    PlayerState &me = players[my_player];
    // p supplies only the facing angle, falling back to the local player for an index out of
    // range; modes, aiming and action bits come from me.
    PlayerState &p = players[player >= 0 && player < MAX_PLAYERS ? player : my_player];

    int32_t pause_pressed = kb_test_key_once(KB_PAUSE);
    // A new press of pause passes through even while paused, or the game could not be resumed from
    // here. A requested quit is still sent from this branch for the same reason.
    if ((me.game_mode & (MODE_MENU | MODE_TYPING_CHAT)) || (paused && !pause_pressed)) {
        input_forward = input_sideways = input_turn = input_pitch = 0;
        clear_movement();
        local_input.bits = quit_requested ? uint32_t(INPUT_QUIT) : 0u;
        return;
    }
    int32_t now = game_clock.load(std::memory_order_relaxed);
    int32_t d = now - last_input_clock;
    last_input_clock = now;

    update_aiming(me);
    // State 1 is a request waiting to be sent, and clearing it makes it go out in one sample. The
    // layout must match tick_save_requests: a save to slot 3 adds 1 << 18 and 3 << 19.
    if (save_request_state == 1) {
        // the request goes alone; the movement stays that of the last tick
        local_input.bits = INPUT_SAVE_REQUEST | uint32_t(save_request_is_save & 1) << 18 |
                           uint32_t(save_request_slot & 15) << 19;
        save_request_state = 0;
        return;
    }
    local_input.bits = action_bits(me, pause_pressed);

    bool running = kb_button(KEY_RUN) || config.run_mode;
    int32_t turn_step = running ? 30 : 15;
    int32_t move_step = running ? 80 : 40;

    input_forward = input_sideways = input_turn = input_pitch = 0;
    int32_t *axis = analog.axes;
    if (joystick_present && running)
        axis[2] *= 2;
    bool strafe = kb_button(KEY_STRAFE);
    if (strafe)
        input_sideways = -axis[3] / 8;
    else
        input_turn = axis[3] / 64;
    if (config.aiming_flag) {
        if (config.mouse_aiming_flipped)
            input_pitch -= axis[2] / 186;
        else
            input_pitch += axis[2] / 186;
        // Vertical motion has been spent on pitch, so it is zeroed to keep it from moving the
        // player as well.
        axis[2] = 0;
    }
    input_sideways -= axis[0];
    // The negation comes before the shift, which rounds down: an axis of 100 gives -2, while -100
    // gives 1.
    input_forward = -axis[2] >> 6;

    if (strafe) {
        if (kb_button(KEY_TURN_LEFT))
            input_sideways += move_step;
        if (kb_button(KEY_TURN_RIGHT))
            input_sideways -= move_step;
    } else {
        // keyboard turning starts slowly for fine aiming
        bool left = kb_button(KEY_TURN_LEFT), right = kb_button(KEY_TURN_RIGHT);
        // The small step of 5 lasts until 15 clock units have built up. With samples 4 units apart
        // the count goes 4, 8, 12, 16, so the fourth sample is the first to turn at full step.
        if (left) {
            turn_hold_ticks += d;
            input_turn -= turn_hold_ticks >= 15 ? turn_step : 5;
        }
        if (right) {
            turn_hold_ticks += d;
            input_turn += turn_hold_ticks >= 15 ? turn_step : 5;
        }
        if (!left && !right)
            turn_hold_ticks = 0;
    }
    if (kb_button(KEY_STRAFE_LEFT))
        input_sideways += move_step;
    if (kb_button(KEY_STRAFE_RIGHT))
        input_sideways -= move_step;
    if (kb_button(KEY_MOVE_FORWARD))
        input_forward += move_step;
    if (kb_button(KEY_MOVE_BACKWARD))
        input_forward -= move_step;

    // Keys and axes add up, so running at 80 plus 30 from an axis is cut to 90. The 127 limit lets
    // turn and pitch fit the int8_t fields they are stored in.
    input_forward = clamp(input_forward, 90);
    input_sideways = clamp(input_sideways, 90);
    input_turn = clamp(input_turn, 127);
    input_pitch = clamp(input_pitch, 127);

    if (map_scroll_mode && map_mode) {
        map_scroll_speed = input_forward;
        map_scroll_turn = input_turn;
        clear_movement();
        return;
    }

    // With several connections, queued input runs ahead of the executed ticks, so p.angle may be
    // behind the view and the predicted angle is used.
    int32_t a = connection_count > 1 ? predict_angle : p.angle;
    input_rotate_movement(&local_input, a, input_forward, input_sideways);
    // Added after the rotation because the push is already in map axes; it is therefore not held
    // to the limit of 90.
    local_input.move_x = int16_t(local_input.move_x + conveyor_push_x);
    local_input.move_y = int16_t(local_input.move_y + conveyor_push_y);
    local_input.turn = int8_t(input_turn);
    local_input.pitch = int8_t(input_pitch);
}

void input_rotate_movement(PlayerInput *in, int32_t angle, int32_t forward, int32_t sideways)
{
    // Sideways uses the pair of sines that forward would use at an angle 512 smaller, so its
    // direction is forward's turned by that amount. Changing one offset alone would skew the two
    // axes.
    in->move_x = int16_t(mul9(forward, eng_sin(angle + 2560)) + mul9(sideways, eng_sin(angle + 2048)));
    in->move_y = int16_t(mul9(forward, eng_sin(angle + 2048)) + mul9(sideways, eng_sin(angle + 1536)));
}
