// Stand-ins for shell operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "shell/shell.h"

#include "frontend/frontend.h"
#include "level/level.h"

// local prediction
int32_t predict_position;
int32_t predict_x, predict_y, predict_z;
int32_t predict_prev_x, predict_prev_y, predict_prev_z;
int16_t predict_angle, predict_prev_angle;
int16_t predict_horizon, predict_prev_horizon;
int16_t predict_horizon_offset, predict_prev_horizon_offset;
int16_t predict_sector;
void net_predict_step() { predict_position++; }
void net_check_prediction() {}

void level_reset_local_prediction() {}

// the effects device's voice count; nothing sets it
int32_t sound_voice_count;
