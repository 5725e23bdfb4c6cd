#pragma once
// Sound: the sound table's start rules, positions and stops, the music choice
// and remote-sound lumps.
#include <cstdint>

int32_t sound_play(int16_t sound);
int32_t sound_play_from_sprite(int16_t sound, int16_t sprite);  // -1 for a number outside 0-449
void sound_stop_newest(int16_t sound);
int32_t sound_live_instances(int16_t sound);
int16_t sound_instance_sprite(int16_t sound, int32_t slot);     // -1 for a slot not in use
void sound_update_positions();
void sound_release_locks();
void music_init_device();
void sound_init_device();

// remote-sound lumps
void rts_open_file(const char *name);
int32_t rts_sound_count();              // -1 while no lump file is read
// positional start from a sprite at a point
int32_t sound_play_at(int16_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
