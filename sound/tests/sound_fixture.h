/*
 * Gives the sound tests a known world and a log of what they made the driver do. SetUp moves into
 * a scratch folder, resets players, actors and the sound tables, stands the listener at the origin
 * and hooks the driver so that its calls land in driver_calls. A test then writes files with
 * write_sound, starts sounds from sprites made by sprite_at and reads the outcome from the log,
 * often through last_start. TearDown unhooks the driver, goes back to the old folder and removes
 * the scratch one.
 */
#pragma once
// A big room for the listener, a few sound files
// on disk and a recorder of what the silent effects driver was asked.
#include "sound/sound.h"
#include "actors/actors.h"
#include "engine/tests/fixture.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/scratch_dir.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::vector<SoundDriverCall> driver_calls;
inline void record_driver_call(const SoundDriverCall *c) { driver_calls.push_back(*c); }

class SoundTest : public ::testing::Test {
protected:
    std::filesystem::path old_dir, dir;
    int16_t body = -1;

    void SetUp() override
    {
        old_dir = std::filesystem::current_path();
        dir = test_make_scratch_dir("quorin_sound_");
        ASSERT_FALSE(dir.empty());
        std::filesystem::current_path(dir);

        WorldBuilder world;
        world.add({box(-65536, -65536, 65536, 65536)}, 0, -65536);
        world.build();

        for (auto &p : players)
            p = PlayerState{};
        for (auto &a : actors)
            a = ActorExtraRecord{};
        for (SoundState &st : sound_state) {
            // Released before the record is blanked, which would lose the pointer to the cached
            // data.
            eng_cache_release(&st.data);
            st = SoundState{};
        }
        for (auto &slots : sound_instance)
            for (SoundInstance &i : slots)
                i = {-1, 0};
        for (int n = 0; n < SOUND_COUNT; n++) {
            std::snprintf(sound_file_names[n], sizeof sound_file_names[n], "S%d.WAV", n);
            sound_flags[n] = 0;
            sound_pitch_from[n] = sound_pitch_to[n] = 0;
            sound_priority[n] = 100;
            sound_distance_offset[n] = 0;
        }
        config.sound_toggle = config.voice_toggle = 1;
        config.out = 0;
        config.messages = 1;
        fx_device = 0;
        use_internal_defaults = 0;
        display_player = my_player = 0;
        players_in_game = 1;
        game_type = 0;
        effector_camera_sprite = -1;

        body = sprite_at(1405, 0, 0, STAT_PLAYER);
        sprites[body].vel_y = 0;
        PlayerState &p = players[0];
        p.sprite = body;
        p.sector = 0;
        p.game_mode = MODE_IN_GAME;
        driver_calls.clear();
        sound_driver_hook = record_driver_call;
    }

    void TearDown() override
    {
        sound_driver_hook = nullptr;
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    int16_t sprite_at(int16_t tile, int32_t x, int32_t y, int16_t status = STAT_ACTIVE, int16_t sector = 0)
    {
        int16_t i = eng_alloc_sprite(sector, status);
        // Blanking clears the whole record, so sector and status have to be written again below.
        sprites[i] = SpriteRecord{};
        sprites[i].tile = tile;
        sprites[i].x = x;
        sprites[i].y = y;
        sprites[i].sector = sector;
        sprites[i].status = status;
        sprites[i].strength = 10;
        return i;
    }

    // a sound file of the given length; loop start 0x0102 when it is long enough
    void write_sound(int16_t n, int32_t length = 64, char first = 'R')
    {
        std::string bytes(size_t(length), '\0');
        if (length > 0)
            bytes[0] = first;
        // Byte 21 exists from a length of 22 on. Bytes 20 and 21 hold 2 and 1, read low byte first
        // as 0x0102, or 258.
        if (length > 21) {
            bytes[20] = 2;
            bytes[21] = 1;
        }
        std::ofstream(sound_file_names[n], std::ios::binary) << bytes;
    }

    // Walks the log backwards past pans and stops; null means nothing has been started since the
    // last clear. The pointer goes into the vector, so another driver call may leave it dangling.
    const SoundDriverCall *last_start() const
    {
        for (auto it = driver_calls.rbegin(); it != driver_calls.rend(); ++it)
            if (it->op == SDRV_START_LOOPED || it->op == SDRV_START_POSITIONAL)
                return &*it;
        return nullptr;
    }
};
