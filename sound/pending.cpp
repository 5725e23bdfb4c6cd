// Stand-ins for sound operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "sound/sound.h"

uint8_t remote_sound_locks[11];
void rts_open_file(const char *name) {}
int32_t rts_sound_count() { return -1; }
const uint8_t *RTS_GetSound(int32_t i) { return nullptr; }
