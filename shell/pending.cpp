// Stand-ins for shell operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "shell/shell.h"

#include "frontend/frontend.h"
#include "level/level.h"

// packets
char player_names[MAX_PLAYERS][32];
uint8_t ready_counts[MAX_PLAYERS];
uint8_t sync_bytes[MAX_PLAYERS][256];
int32_t sync_head[MAX_PLAYERS];
void net_poll_packets() {}
void net_send_player_info() {}
void net_send_input_packet() {}
void net_quit_wait() {}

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

// level entry's view of prediction and the packet state
void level_reset_local_prediction() {}
int32_t sync_sent;
int32_t master_sent;
uint8_t player_present[MAX_PLAYERS];

// the effects device's voice count; nothing sets it
int32_t sound_voice_count;
