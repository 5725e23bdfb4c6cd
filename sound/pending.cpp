// Stand-ins for sound operations that are still to be built: each does the
// least that lets the program run and goes when its real code lands.
#include "sound/sound.h"

int32_t sound_play(int16_t sound) { return -1; }
int32_t sound_play_from_sprite(int16_t sound, int16_t sprite) { return -1; }
void sound_stop_newest(int16_t sound) {}
int32_t sound_live_instances(int16_t sound) { return 0; }
int16_t sound_instance_sprite(int16_t sound, int32_t slot) { return -1; }
void sound_update_positions() {}
void sound_release_locks() {}
void music_init_device() {}
void sound_init_device() {}
void rts_open_file(const char *name) {}
int32_t rts_sound_count() { return -1; }

void music_start_song(const char *name) {}
int8_t sound_lock_byte(int16_t sound) { return 0; }

int32_t sound_play_at(int16_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z) { return -1; }

// the sound emitters' voice limit: the count the position update keeps, and
// the stop of one sprite's instance
int32_t ambient_sounds_playing;
void sound_stop_for_sprite(int16_t sound, int16_t sprite) {}

// the overlay's view of the sample queue as the menu opens
void sound_play_next_sample() {}
