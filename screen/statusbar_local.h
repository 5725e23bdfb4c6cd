#pragma once
// What the status bar's files share beyond the module header.
#include <cstdint>

struct PlayerState;

constexpr int32_t TILE_BAR_BACKGROUND = 2462;
constexpr int32_t BAR_PIECE_FLAGS = 218;   // opaque, permanent, top-left, 320x200
constexpr int32_t BAR_TEXT_FLAGS = 154;    // permanent, top-left, 320x200

extern const int16_t bar_item_pictures[8];   // by selected item 1-7

// a picture in 320x200 units, clipped to the whole screen
void bar_draw(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t palette, int32_t flags);
// paint the background over a rectangle of the bar (320x200 units)
void bar_repair(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool bar_item_owned(const PlayerState &p, int32_t item);

// dirty bit of an ammunition slot 1-9
constexpr int32_t bar_slot_bit(int32_t slot) { return slot == 9 ? 0x10000 : 2 << slot; }
