// Stand-ins for sound operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "sound/sound.h"

void music_init_device() {}
void sound_init_device() {}
void rts_open_file(const char *name) {}
int32_t rts_sound_count() { return -1; }

void music_start_song(const char *name) {}

// the overlay's view of the sample queue as the menu opens
void sound_play_next_sample() {}
