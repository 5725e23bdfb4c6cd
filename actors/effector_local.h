#pragma once
// What the Sector Effector files share among themselves: the family steps the
// runner dispatches to, and the small steps several families use.
#include <cstdint>

#include "actors/actors.h"

// a travelling sector lower than this can crush the players it passes over
constexpr int32_t EFFECTOR_LOW_SECTOR = 27648;

// (v along angle) split into per-tick offsets; conveyors shift by 18
void effector_speed_split(int32_t v, int32_t angle, int32_t shift, int32_t *dx, int32_t *dy);
// walls re-placed from the stored offsets, then the effector relinked under its position
void effector_move_and_place(int16_t e);
// a low sector (and the cheat off) kills each living player it has passed over
void effector_crush_low(int16_t e);
// the enemies of the active list that the low sector now covers are crushed into gibs
void effector_crush_enemies(int16_t e, int16_t track_sector, int32_t pieces, bool sound_at_enemy);
// the index of a player body's player, -1 when the sprite is not a living body
int16_t effector_body_player(int16_t sprite);

// rotating and travelling sectors (effector_travel.cpp)
void effector_tick_rotator(int16_t e);       // type 0
void effector_tick_pivot(int16_t e);         // type 1
void effector_tick_flyer(int16_t e);         // type 5
void effector_tick_train_leader(int16_t e);  // type 6, then the car step
void effector_tick_train_car(int16_t e);     // type 14
void effector_tick_shuttle(int16_t e);       // type 30

// moving floors and ceilings (effector_heights.cpp)
void effector_tick_opening(int16_t e);       // type 13
void effector_tick_reactor_piston(int16_t e); // type 16
void effector_tick_elevator(int16_t e);      // type 17
void effector_tick_stepper(int16_t e);       // type 18
void effector_tick_delayed_move(int16_t e);  // type 21
void effector_tick_teeth(int16_t e);         // type 22
void effector_tick_piston(int16_t e);        // type 25
void effector_tick_wave(int16_t e);          // type 29
void effector_tick_floor_between(int16_t e); // type 31
void effector_tick_ceiling_between(int16_t e); // type 32
void effector_tick_falling_ceiling(int16_t e); // type 35

// doors, sliding walls and conveyors (effector_doors.cpp)
void effector_tick_auto_closer(int16_t e);   // type 10
void effector_tick_swinging_door(int16_t e); // type 11
void effector_tick_sliding_door(int16_t e);  // type 15
void effector_tick_sliding_walls(int16_t e); // type 20
void effector_tick_conveyor(int16_t e);      // types 24 and 34
void effector_tick_moving_step(int16_t e);   // type 26

// light, quake and burst effects (effector_lights.cpp)
void effector_tick_earthquake(int16_t e);       // type 2
void effector_tick_flicker(int16_t e);          // type 3
void effector_tick_palette_flicker(int16_t e);  // type 4
void effector_tick_shade_steps(int16_t e);      // types 8 and 9
void effector_tick_light_switch(int16_t e);     // type 12
void effector_tick_blast(int16_t e);            // type 19
void effector_tick_demo_camera(int16_t e);      // type 27
void effector_tick_lightning(int16_t e);        // type 28
void effector_tick_quake_debris(int16_t e);     // type 33
void effector_tick_repeating_shot(int16_t e);   // type 36
void effector_tick_wall_picture_run(int16_t e); // type 128
void effector_tick_flame_burst(int16_t e);      // types 130 and 131
