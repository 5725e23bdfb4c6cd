// Keyboard polling: a timer callback copies SDL's key state for a fixed set of
// keys into the scan-code table and the two key-function words.
#include "launcher/launcher.h"
#include <SDL.h>
#include <cstdio>

std::atomic<uint8_t> KeyboardState[128];
std::atomic<int32_t> key_latch;
std::atomic<uint32_t> GameButtons[2];
std::atomic<uint32_t> kb_held_off[2];

const char *const key_function_names[52] = {
    "Move_Forward", "Move_Backward", "Turn_Left", "Turn_Right", "Strafe", "Fire", "Open", "Run",
    "AutoRun", "Jump", "Crouch", "Look_Up", "Look_Down", "Look_Left", "Look_Right", "Strafe_Left",
    "Strafe_Right", "Aim_Up", "Aim_Down", "Weapon_1", "Weapon_2", "Weapon_3", "Weapon_4",
    "Weapon_5", "Weapon_6", "Weapon_7", "Weapon_8", "Weapon_9", "Weapon_10", "Inventory",
    "Inventory_Left", "Inventory_Right", "Holo_Vask", "Jetpack", "NightVision", "MedKit",
    "TurnAround", "SendMessage", "Map", "Shrink_Screen", "Enlarge_Screen", "Center_View",
    "Holster_Weapon", "Show_Opponents_Weapon", "Map_Follow_Mode", "See_Coop_View",
    "Mouse_Aiming", "Toggle_Crosshair", "Steroids", "Quick_Kick", "Next_Weapon",
    "Previous_Weapon",
};

struct KeyScan {
    int32_t sym;
    int32_t scan;
};
static const KeyScan kb_scan_table[] = {
    {SDLK_ESCAPE, KB_ESCAPE}, {SDLK_y, KB_Y},       {SDLK_RETURN, KB_RETURN}, {SDLK_n, KB_N},
    {SDLK_UP, KB_UP},         {SDLK_DOWN, KB_DOWN}, {SDLK_LEFT, KB_LEFT},     {SDLK_RIGHT, KB_RIGHT},
};

struct KeyFunction {
    int32_t sym;
    int32_t function;
};
// "plus" is the key that carries it on a US layout (=), the shifted symbol
// and the keypad's; "minus" is the main and the keypad minus.
static const KeyFunction kb_function_table[] = {
    {SDLK_UP, 0},      {SDLK_DOWN, 1},     {SDLK_LEFT, 2},      {SDLK_RIGHT, 3},
    {SDLK_LALT, 4},    {SDLK_LCTRL, 5},    {SDLK_SPACE, 6},     {SDLK_LSHIFT, 7},
    {SDLK_CAPSLOCK, 8}, {SDLK_a, 9},       {SDLK_z, 10},        {SDLK_MINUS, 39},
    {SDLK_KP_MINUS, 39}, {SDLK_EQUALS, 40}, {SDLK_PLUS, 40},    {SDLK_KP_PLUS, 40},
};

static const uint8_t *kb_sdl_keys()
{
    return SDL_GetKeyState(nullptr);
}
const uint8_t *(*kb_key_source)() = kb_sdl_keys;

void KB_Startup()
{
    // SDL_AddTimer, not the single-timer call: that one cancels every other
    // timer, the game clock among them.
    SDL_AddTimer(1000, kb_poll_key_state, nullptr);
    std::printf("KB_Startup: Initialized keyboard.\n");
}

uint32_t kb_poll_key_state(uint32_t interval, void *param)
{
    const uint8_t *keys = kb_key_source();
    if (!keys)
        return 1;
    for (auto &k : KeyboardState)
        k.store(0, std::memory_order_relaxed);
    for (const KeyScan &e : kb_scan_table)
        if (keys[e.sym])
            KeyboardState[e.scan].store(1, std::memory_order_relaxed);
    int32_t latch = key_latch.load(std::memory_order_relaxed);
    if (latch < 0 || latch >= 128 || KeyboardState[latch].load(std::memory_order_relaxed) == 0)
        key_latch.store(0, std::memory_order_relaxed);

    uint32_t words[2] = {0, 0};
    for (const KeyFunction &e : kb_function_table)
        if (keys[e.sym])
            words[e.function >> 5] |= 1u << (e.function & 31);
    for (int i = 0; i < 2; i++) {
        // a released function is free again once none of its keys is down
        uint32_t held_off = kb_held_off[i].fetch_and(words[i], std::memory_order_relaxed) & words[i];
        GameButtons[i].store(words[i] & ~held_off, std::memory_order_relaxed);
    }
    return 1;   // SDL raises this to its 10 ms resolution
}

void kb_release_function(int32_t function)
{
    if (function < 0 || function >= 64)
        return;
    uint32_t bit = 1u << (function & 31);
    kb_held_off[function >> 5].fetch_or(bit, std::memory_order_relaxed);
    GameButtons[function >> 5].fetch_and(~bit, std::memory_order_relaxed);
}

int32_t kb_test_key_once(int32_t k)
{
    if (k < 0 || k >= 128)
        return 0;
    if ((k & 0xFF) == key_latch.load(std::memory_order_relaxed))
        return 0;
    uint8_t v = KeyboardState[k].load(std::memory_order_relaxed);
    if (v == 0)
        return 0;
    key_latch.store(k, std::memory_order_relaxed);
    return v;
}

int32_t kb_clear_key(int32_t k)
{
    if (k >= 0 && k < 128)
        KeyboardState[k].store(0, std::memory_order_relaxed);
    return k;
}

void input_read_analog(AnalogInput *record)
{
    for (int32_t &a : record->axes)
        a = 0;   // no mouse or joystick back-end
}
