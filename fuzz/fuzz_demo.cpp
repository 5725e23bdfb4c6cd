// A demo: opened for playback as the attract loop opens it, its level
// entered, and its ticks fed to the game.  The first ticks are played; the
// rest are only read, so that every block of a long demo is reached quickly.
#include "fuzz/fuzz.h"
#include "fuzz/fuzz_blocks.h"
#include "fuzz/fuzz_game.h"

#include <cstdlib>
#include <cstring>

#include "level/level.h"
#include "shell/shell.h"

namespace {

constexpr int PLAYED_TICKS = 24;
constexpr int READ_TICKS = 200000;

// What a demo's header sets, taken after the start-up and put back before
// each input, so that one input's game does not become the next one's.
struct HeaderSettings {
    int32_t players, volume, level, skill, pending_volume, pending_level, pending_skill;
    int32_t game_type, friendly_fire, monsters_off, respawn_monsters, respawn_items, respawn_inventory;
    uint32_t ai;
    char names[MAX_PLAYERS][32];
    char map_name[128];
    ConfigValues config;

    void take();
    void restore() const;
};

#define HEADER_SETTINGS(X)                                                                  \
    X(players, players_in_game) X(volume, current_volume) X(level, current_level)           \
    X(skill, current_difficulty) X(pending_volume, pending_volume)                          \
    X(pending_level, pending_level) X(pending_skill, pending_difficulty)                    \
    X(game_type, pending_game_type) X(friendly_fire, pending_friendly_fire)                 \
    X(monsters_off, pending_monsters_off) X(respawn_monsters, pending_respawn_monsters)     \
    X(respawn_items, pending_respawn_items) X(respawn_inventory, pending_respawn_inventory) \
    X(ai, player_ai) X(config, config)

void HeaderSettings::take()
{
#define TAKE(field, global) field = ::global;
    HEADER_SETTINGS(TAKE)
    std::memcpy(names, player_names, sizeof names);
    std::memcpy(map_name, user_map_name, sizeof map_name);
}

void HeaderSettings::restore() const
{
#define RESTORE(field, global) ::global = field;
    HEADER_SETTINGS(RESTORE)
    std::memcpy(player_names, names, sizeof names);
    std::memcpy(user_map_name, map_name, sizeof map_name);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size, unsigned seed)
{
    return fuzz_mutate_blocks(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_setup();
    static bool started = fuzz_game_start(QUORIN_CONTENT_DIR);
    if (!started)
        std::abort();
    static HeaderSettings settings;
    static bool taken = (settings.take(), true);
    (void)taken;
    settings.restore();
    fuzz_write("demo1.dmo", data, size);
    return fuzz_run([&] {
        if (!demo_open_playback(1))
            return;
        demo_state = 2;
        // a level whose map is missing or damaged ends the game with a
        // message: a clean exit, and the target stops short of it, since the
        // game it would leave behind is shut down for every later input
        const char *map = level_map_file_name();
        int32_t x, y, z;
        int16_t angle, sector;
        if (!map || eng_load_map(map, &x, &y, &z, &angle, &sector) == -1) {
            demo_close_playback();
            demo_state = 0;
            return;
        }
        level_load_and_start(ENTRY_DEMO_PLAYBACK);
        for (int t = 0; t < READ_TICKS && demo_feed_tick(); t++)
            if (t < PLAYED_TICKS)
                game_tick();
        demo_close_playback();
        demo_state = 0;
    });
}
