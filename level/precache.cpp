// Precache: before the first tick of a level, every small sound and every
// picture the level can show at once is loaded, so that nothing stalls a
// frame in play.  Pictures are marked in the engine's drawn-tiles bitmap and
// then loaded in one pass in picture order, each read once.
#include "level/level.h"

#include <cstring>

#include "actors/actors.h"
#include "engine/engine.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

constexpr int32_t PRELOAD_MAX_BYTES = 12288;   // larger sounds load when first played

bool loaded(int32_t t) { return tile_pixels[t] != nullptr; }
bool tile_ok(int32_t t) { return t >= 0 && t < ENG_MAX_TILES; }

// marks the picture unless it is loaded already; a number outside the tables
// (from a damaged map) is left alone
void mark_unloaded(int32_t t)
{
    if (tile_ok(t) && !loaded(t))
        level_mark_tile(t);
}

void mark_range(int32_t first, int32_t last)
{
    for (int32_t t = first; t <= last; t++)
        mark_unloaded(t);
}

struct SpriteFrames {
    int16_t tiles[6];                   // the kinds, 0 ends the list
    int16_t frames;
    void (*extra)();
};

void door_lock_extras() { mark_range(921, 924); }

const SpriteFrames sprite_frames[] = {
    {{100}, 14, nullptr},
    {{569}, 1, [] { level_mark_tile(615); door_lock_extras(); }},
    {{571}, 1, [] { level_mark_tile(573); door_lock_extras(); }},
    {{981}, 1, [] { level_mark_tile(950); door_lock_extras(); }},
    {{621, 1227}, 5, nullptr},
    {{904}, 5, [] { mark_range(1026, 1029); }},
    {{921}, 4, nullptr},
    {{1062}, 2, nullptr},
    {{1079, 1238, 1247}, 3, nullptr},
    {{1280}, 44, nullptr},
    {{1550, 2630, 2710, 2760}, 30, nullptr},
    {{1680, 1681, 1715, 1725, 1741, 1744}, 0, [] {
         mark_range(1680, 1751);
         mark_range(1768, 1778);
     }},
    {{1820, 1821, 1920, 1921}, 38, nullptr},
    {{1880}, 10, nullptr},
    {{1960}, 13, nullptr},
    {{2000, 2045}, 61, nullptr},
    {{2120, 2150, 2160, 2165}, 80, [] { mark_range(2201, 2211); }},
    {{4610, 4611}, 90, nullptr},
};

const SpriteFrames *frames_of(int32_t tile)
{
    for (const SpriteFrames &f : sprite_frames)
        for (int16_t t : f.tiles)
            if (t == tile)
                return &f;
    return nullptr;
}

}  // namespace

void level_mark_tile(int32_t tile)
{
    if (tile_ok(tile))
        drawn_tiles[tile >> 3] |= uint8_t(1 << (tile & 7));
}

void level_mark_sprite_tiles(int16_t sprite)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES)
        return;
    if (monsters_off && actor_is_enemy(sprite))
        return;
    int32_t tile = sprites[sprite].tile;
    int32_t count = 1;
    if (tile == 1405) {                 // a player start
        count = players_in_game > 1 ? 5 : 0;
        if (players_in_game > 1)
            mark_range(1420, 1525);
    } else if (const SpriteFrames *f = frames_of(tile)) {
        count = f->frames;
        if (f->extra)
            f->extra();
    }
    for (int32_t t = tile; t < tile + count; t++)
        mark_unloaded(t);
}

void level_mark_common_tiles()
{
    if (config.screen_size >= 8) {
        mark_unloaded(2462);
        if (players_in_game > 1) {
            mark_unloaded(2465);
            mark_range(3072, 3134);
        }
    }
    for (int16_t t : {502, 952, 550})
        level_mark_tile(t);
    static const int16_t ranges[][2] = {
        {2822, 2915}, {550, 552},   {2940, 3021}, {2270, 2283}, {2310, 2323}, {2324, 2327},
        {2524, 2526}, {1890, 1910}, {2528, 2535}, {2245, 2269}, {2400, 2418}, {2329, 2332},
        {2472, 2481},                   // the status bar's digits, drawn from the first frame
    };
    for (const auto &r : ranges)
        mark_range(r[0], r[1]);
}

int32_t sound_preload(int16_t n)
{
    if (n < 0 || n >= SOUND_COUNT || !config.sound_toggle || fx_device == 13)
        return 0;
    int32_t handle = eng_file_open(sound_file_names[n], use_internal_defaults);
    if (handle < 0)
        return 0;
    int32_t length = eng_file_length(handle);
    sound_lengths[n] = length;
    // the sounds of the first level's opening play at once, whatever their size
    bool opening = current_volume == 0 && current_level == 0 &&
                   (n == 17 || n == 99 || n == 189 || n == 232 || n == 233);
    if (length > 0 && (length < PRELOAD_MAX_BYTES || opening)) {
        SoundState &st = sound_state[n];
        st.lock = 2;
        eng_cache_alloc(&st.data, length, &st.lock);
        if (st.data && eng_file_read(handle, st.data, length) != length)
            eng_cache_release(&st.data);   // a short read must not pass for the sound
    }
    eng_file_close(handle);
    return 1;
}

void sound_preload_all()
{
    if (fx_device == 13)
        return;
    int32_t calls = 0;
    for (int16_t n = 0; n < SOUND_COUNT; n++) {
        if (sound_state[n].data)
            continue;
        if ((calls & 7) == 7 && shell_trace("net_poll_packets", calls))
            net_poll_packets();
        calls++;
        sound_preload(n);
    }
}

void level_precache()
{
    sound_preload_all();
    level_mark_common_tiles();
    for (int32_t w = 0; w < num_walls; w++) {
        int32_t t = walls[w].tile, over = walls[w].over_tile;
        if (tile_ok(t) && !loaded(t)) {
            level_mark_tile(t);
            if (over >= 0)
                mark_unloaded(over);
        }
    }
    for (int16_t s = 0; s < num_sectors; s++) {
        const SectorRecord &sec = sectors[s];
        mark_unloaded(sec.floor_tile);
        mark_unloaded(sec.ceiling_tile);
        if (sec.ceiling_tile == 89) {
            level_mark_tile(90);
            level_mark_tile(91);
        }
        int32_t guard = 0;
        for (int16_t i = sector_links.head[s]; i >= 0 && i < ENG_MAX_SPRITES &&
                                               guard < ENG_MAX_SPRITES;
             i = sector_links.next[i], guard++) {
            const SpriteRecord &spr = sprites[i];
            if (spr.size_x != 0 && spr.size_y != 0 && !(spr.cstat & CSTAT_INVISIBLE) &&
                tile_ok(spr.tile) && !loaded(spr.tile))
                level_mark_sprite_tiles(i);
        }
    }
}

void level_load_marked_tiles()
{
    int32_t loads = 0;
    for (int32_t t = 0; t < ENG_MAX_TILES; t++) {
        if (!(drawn_tiles[t >> 3] & (1 << (t & 7))) || loaded(t))
            continue;
        if (shell_trace("eng_fetch_tile", t))
            eng_fetch_tile(int16_t(t));
        loads++;
        if ((loads & 7) == 0 && shell_trace("net_poll_packets", loads))
            net_poll_packets();
    }
    std::memset(drawn_tiles, 0, sizeof drawn_tiles);
}
