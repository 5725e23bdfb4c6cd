#pragma once
// Sound: the sound table's start rules, positions and stops, the music choice
// and remote-sound lumps.
#include <cstdint>

int32_t sound_play(int16_t sound);
void sound_update_positions();
void sound_release_locks();
void music_init_device();
void sound_init_device();

// remote-sound lumps
void rts_open_file(const char *name);
int32_t rts_sound_count();              // -1 while no lump file is read
