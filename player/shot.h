#pragma once
// What weapon fire shares between its files.
#include <cstdint>

struct ShotTrace {
    int16_t sector, wall, sprite;       // sector -1: the ray met nothing
    int32_t x, y, z;
};
// A ray along the angle, falling slope / 256 z units per map unit.
ShotTrace shot_trace(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle, int32_t slope,
                     int32_t mask);
// the player whose body the sprite is, -1 for any other sprite
int16_t shot_player_of(int16_t sprite);
