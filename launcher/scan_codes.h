#pragma once
// Scan codes of the key-down table.  The poll fills only the first group (the
// keys it copies from SDL); the menus and prompts also test the others, which
// keep their place in the table so that a fuller poll needs no other change.
// The arrow keys sit at 90, 106, 107 and 108, not at the keypad's codes.
#include <cstdint>

// polled
constexpr int32_t KB_ESCAPE = 0x01, KB_Y = 0x15, KB_RETURN = 0x1C, KB_N = 0x31, KB_UP = 0x5A,
                  KB_DOWN = 0x6A, KB_LEFT = 0x6B, KB_RIGHT = 0x6C;

// tested, not polled
constexpr int32_t KB_1 = 0x02;           // digits 1-8 are 0x02-0x09
constexpr int32_t KB_8 = 0x09;
constexpr int32_t KB_Q = 0x10, KB_A = 0x1E, KB_SPACE = 0x39;
constexpr int32_t KB_KP_8 = 0x48, KB_KP_9 = 0x49, KB_KP_4 = 0x4B, KB_KP_6 = 0x4D, KB_KP_2 = 0x50;
constexpr int32_t KB_UP_2 = 0x63, KB_DOWN_2 = 0x64;   // the second up and down codes
constexpr int32_t KB_KP_ENTER = 0x68;
constexpr int32_t KB_F1 = 0x3B, KB_F5 = 0x3F, KB_F10 = 0x44, KB_F11 = 0x57, KB_F12 = 0x58;
constexpr int32_t KB_LEFT_SHIFT = 0x2A, KB_RIGHT_SHIFT = 0x36, KB_LEFT_ALT = 0x38,
                  KB_RIGHT_ALT = 0x65;
constexpr int32_t KB_CHEAT_FIRST = 0x22, KB_CHEAT_SECOND = 0x23;   // the cheat prefix
