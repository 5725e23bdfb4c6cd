// Stand-ins for presentation operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "screen/screen.h"

#include "shell/shell.h"

// the overlay's view of the chat line and the frame-rate and position readouts
void hud_chat_compose() {}
int32_t fps_readout_on;
void diag_show_position(int16_t player) {}
void diag_show_fps() {}

int8_t cache_readout_on;
void diag_show_cache_locks() {}
void net_show_sync_warnings() {}

// the function keys' switch for other players' weapons: off until the keys land
int8_t show_opponent_arms;

// the view's view of the level's camera screens (they keep their last picture)
void sector_refresh_camera_screen() {}

// the status bar's view of the menu shown (no menu is ever shown yet)
int32_t menu_number;
