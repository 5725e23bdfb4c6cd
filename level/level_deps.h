#pragma once
// Operations of other modules that level entry and spawning call before
// those modules' headers declare them; each line goes once its owner's
// header has it.
#include <cstdint>

// shell: prediction, packet state
void level_reset_local_prediction();
extern int32_t sync_sent;
extern int32_t master_sent;
extern uint8_t player_present[16];
