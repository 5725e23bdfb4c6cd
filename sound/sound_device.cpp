// Start-up and shut-down of the effects and music drivers, the song start
// and the sounds that mark the opening of the menu.
#include "sound/sound.h"
#include "buildsource/sdl_driver.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include "shell/shell.h"
#include <cstdio>
#include <cstdlib>

int32_t sound_voice_count;              // the effects device's voice count; nothing sets it

int32_t fx_channels, fx_bits, fx_mix_rate, music_port, music_port_in_use;
int8_t menu_sound_index;
const int16_t menu_sound_list[17] = {17, 38, 200, 6, 69, 0, 1, 2, 3, 109, 156, 9, 13, 14, 213, 7, 219};

// a slow serial link between several machines leaves no room for music
static bool slow_link() { return slow_uart_mode && connection_count > 1; }

void sound_init_device()
{
    if (fx_device == 13)
        return;
    SoundDriverCall c{};
    if (slow_link()) {
        c.voices = sound_voice_count < 4 ? sound_voice_count : 4;
        c.channels = 1, c.bits = 8, c.rate = 8000;
    } else {
        c.voices = sound_voice_count, c.channels = fx_channels, c.bits = fx_bits, c.rate = fx_mix_rate;
    }
    // the effects driver's start-up: 0 means started
    if (sound_driver(SDRV_INIT, -1, stub_one(fx_device, c.voices, c.channels, c.bits, c.rate), c) == 0) {
        SoundDriverCall v{};
        v.volume = config.fx_volume;
        sound_driver(SDRV_SET_VOLUME, -1, stub_one(config.fx_volume), v);
        if (config.reverse_stereo == 1)
            sound_driver(SDRV_REVERSE_STEREO, -1, stub_one());
    } else {
        sound_driver(SDRV_ERROR_TEXT, -1, stub_zero());
    }
    if (sound_driver(SDRV_SET_CALLBACK, -1, stub_one(sound_voice_done)) != 0)
        sound_driver(SDRV_ERROR_TEXT, -1, stub_zero());
}

void sound_close_device()
{
    if (fx_device == 13)
        return;
    if (sound_driver(SDRV_SHUTDOWN, -1, stub_one()) != 0)
        sound_driver(SDRV_ERROR_TEXT, -1, stub_zero());
}

void music_init_device()
{
    if (music_device == 13 || slow_link())
        return;
    music_port_in_use = music_port;
    if (stub_zero(music_device, music_port) == 0) {   // the music driver's start-up
        stub_noop(config.music_volume);                // the music driver's volume
        return;
    }
    std::printf("Couldn't find selected sound card, or, error w/ sound card itself.\n");
    sound_close_device();
    sdl_remove_ticker();
    stub_noop();                        // the engine's shut-down
    cfg_write();
    eng_group_close_all();
    std::remove("vask3d.tmp");
    std::exit(1);                       // a failure, never reported as success
}

void music_start_song(const char *name)
{
    if (config.music_toggle && music_device != 13 && !slow_link())
        music_play_midi(name, 0);
}

void sound_play_next_sample()
{
    sound_play(menu_sound_list[menu_sound_index]);
    menu_sound_index = int8_t((menu_sound_index + 1) % 17);
}
