#pragma once
// What the first-person drawing of one frame shares between its files.
#include "screen/screen.h"

#include "engine/engine.h"
#include "player/player.h"

struct WeaponFrame {
    const PlayerState *p;
    const SpriteRecord *body;
    int32_t shade;                      // S: the body's shade, at most 24
    int32_t pal;                        // P: frozen blue, else the floor's
    int32_t leg_pal;                    // P with the player's colour for a plain floor
    int32_t turn_x;                     // H
    int32_t lift;                       // L
    int32_t x, y;                       // X and Y
    int32_t turn;                       // this tick's input turn
    int32_t view_lift;                  // the hands' height from landing and looking up
    bool frozen;
};

// false while the player has no body or stands in no sector
bool weapon_player_placed(const PlayerState &p);
WeaponFrame weapon_frame_of(int16_t player);

// entry i of a counter's table; counters outside it read the resting entry 0
template <typename T, size_t N> inline T weapon_table(const T (&table)[N], int32_t i)
{
    return i >= 0 && i < int32_t(N) ? table[i] : table[0];
}
