// Stand-ins for presentation operations that are still to be built: each does
// the least that lets the program run and goes when its real code lands.
#include "screen/screen.h"

#include "shell/shell.h"

// the overlay's view of the chat line
void hud_chat_compose() {}

// the function keys' switch for other players' weapons: off until the keys land
int8_t show_opponent_arms;

// the view's view of the level's camera screens (they keep their last picture)
void sector_refresh_camera_screen() {}

// the status bar's view of the menu shown (no menu is ever shown yet)
int32_t menu_number;
