#pragma once
// The kinds of the standable list that live in standables_blast.cpp, as the
// standable mover hands them over.
#include <cstdint>

void prop_tick_tripwire(int16_t i);
void prop_tick_canister(int16_t i);
void prop_tick_flammable(int16_t i);
void prop_tick_detonator(int16_t i);
// shakes the view, starts the effectors of the sprite's hitag and deletes it
void prop_explode(int16_t i);

// the smaller kinds (standables_small.cpp)
void prop_tick_fixture(int16_t i);
void prop_tick_shrinking_debris(int16_t i);
void prop_tick_camera_screen(int16_t i);
void prop_tick_column(int16_t i);
void prop_tick_holder(int16_t i);
void prop_tick_drip(int16_t i);
void prop_tick_floater(int16_t i);
void prop_tick_flicker_light(int16_t i);
void prop_tick_flicker_sprite(int16_t i);
