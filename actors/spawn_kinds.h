#pragma once
// The set-up families of spawning that live in spawn_kinds.cpp; parent is -1
// for a map sprite.
#include <cstdint>

void spawn_item(int16_t i, int16_t parent);
void spawn_dormant_with_health(int16_t i, int16_t parent);
void spawn_enemy(int16_t i, int16_t parent);
void spawn_player_start(int16_t i);
