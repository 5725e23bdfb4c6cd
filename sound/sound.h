#pragma once
// Sound: the sound table's start rules, positions and stops, the music choice
// and remote-sound lumps.
#include <cstdint>

constexpr int SOUND_COUNT = 450;
constexpr int SOUND_SLOTS = 4;          // positional starts of one sound at a time
constexpr int32_t SOUND_LOCK_KEEP = 200;

// ---------------------------------------------------------------------------
// sound table use (sound_table.cpp, sound_start.cpp)

struct SoundState {
    uint8_t *data;                      // cache block of the sound file; null until loaded
    uint8_t lock;                       // the block's cache lock
    int32_t live_instances;             // positional starts the driver has not reported done
};
struct SoundInstance {
    int16_t sprite;
    int32_t voice;
};
extern SoundState sound_state[SOUND_COUNT];
extern SoundInstance sound_instance[SOUND_COUNT][SOUND_SLOTS];
extern int32_t sound_lengths[SOUND_COUNT];
extern int32_t ambient_sounds_playing;  // emitter sounds found by the last position update

int32_t sound_cache_file(int16_t sound);   // 1 when loaded
int32_t sound_play_at(int16_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
int32_t sound_play_from_sprite(int16_t sound, int16_t sprite);  // -1 for a number outside 0-449
int32_t sound_play(int16_t sound);      // plain start; always 0
void sound_stop_newest(int16_t sound);
void sound_stop_for_sprite(int16_t sound, int16_t sprite);
void sound_update_positions();          // every second tick
void sound_voice_done(int32_t value);   // the driver's end-of-voice report
void sound_release_locks();             // after every stop-all of the driver
int32_t sound_live_instances(int16_t sound);
int16_t sound_instance_sprite(int16_t sound, int32_t slot);     // -1 for a slot not in use
int8_t sound_lock_byte(int16_t sound);  // read signed, as the waits on it do

// The effects driver is absent: each call below stands for one of its
// operations and gets that operation's fixed answer.  Tests watch the calls.
enum SoundDriverOp {
    SDRV_VOICE_AVAILABLE, SDRV_START_LOOPED, SDRV_START_POSITIONAL, SDRV_STOP, SDRV_PAN,
    SDRV_INIT, SDRV_SET_VOLUME, SDRV_REVERSE_STEREO, SDRV_ERROR_TEXT, SDRV_SET_CALLBACK,
    SDRV_SHUTDOWN,
};
struct SoundDriverCall {
    SoundDriverOp op;
    int32_t sound;                      // -1 where the call names none
    int32_t pitch, angle, distance, voice;
    int32_t loop_start, loop_end;
    int32_t wav;                        // 1: the WAV form of a start, 0: the VOC form
    int32_t voices, channels, bits, rate, volume;   // start-up and volume
};
extern void (*sound_driver_hook)(const SoundDriverCall *call);
// shows the call to the hook and passes the driver's fixed answer on
int32_t sound_driver(SoundDriverOp op, int32_t sound, int32_t result, SoundDriverCall call = {});

// ---------------------------------------------------------------------------
// start-up, music and the menu sounds (sound_device.cpp)

extern int32_t fx_channels, fx_bits, fx_mix_rate, music_port, music_port_in_use;
extern int8_t menu_sound_index;
extern const int16_t menu_sound_list[17];
void sound_init_device();
void sound_close_device();
void music_init_device();
void music_start_song(const char *name);
void sound_play_next_sample();

// remote-sound lumps (rts.cpp); the file's layout is in docs/formats.md
constexpr int RTS_MAX_LUMPS = 11;
extern uint8_t remote_sound_locks[RTS_MAX_LUMPS];   // cache lock of each lump's block
void rts_open_file(const char *name);   // missing or damaged: no lumps
void rts_close_file();
int32_t rts_sound_count();              // lumps - 1: -1 while no lump file is read
int32_t RTS_SoundLength(int32_t i);     // bytes of remote sound i, 0 outside
bool RTS_ReadLump(int32_t lump, uint8_t *buffer);
const uint8_t *RTS_GetSound(int32_t i); // the cached bytes of remote sound i, null outside
// the directory of a whole lump file; false when any rule is broken
bool rts_parse_directory(const uint8_t *data, int32_t length, int32_t *count, int32_t *offsets,
                         int32_t *sizes);
