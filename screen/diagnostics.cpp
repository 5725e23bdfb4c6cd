// Diagnostic readouts in the engine's screen fonts: the locked cache blocks,
// the multiplayer sync warnings, the frame rate and the viewed player's
// position and state.
#include "screen/screen.h"

#include <cstdio>

#include "engine/eng_screen.h"
#include "shell/shell.h"
#include "sound/sound.h"

// Prints internal state as text through scene_engine. The cache and position readouts only read
// state, while the sync check and the frame rate carry an index and earlier results from call to
// call. The sync check walks its index forward, comparing one byte per chained player at each
// step; the frame rate measures the clock against a ring of its past values.
int8_t cache_readout_on;
int32_t fps_readout_on;
int32_t fps_clock_ring[16];
int32_t fps_ring_index;
// Next sync byte to compare. It counts up without wrapping and is masked only to pick a slot, so
// 300 reads slot 44.
int32_t sync_check_index;
uint8_t out_of_sync;

namespace {

constexpr int32_t COLOUR_TEXT = 31;
constexpr int32_t FONT_8X8 = 0;
constexpr int32_t FONT_4X6 = 1;
constexpr int32_t CACHE_LOCK_KEEP = 200;

// The format must hold exactly one %ld, because value is passed as a long. Text past 79 characters
// is cut.
void print(int32_t x, int32_t y, int32_t background, int32_t font, const char *format, long value)
{
    char text[80];
    std::snprintf(text, sizeof text, format, value);
    scene_engine.print_text(x, y, COLOUR_TEXT, background, text, font);
}

// the players of the chain, at most one round of it
template <typename Visit>
void for_each_chained_player(Visit visit)
{
    int16_t p = player_chain_head;
    for (int32_t k = 0; k < MAX_PLAYERS && p >= 0 && p < MAX_PLAYERS; k++, p = player_chain_next[p])
        visit(p);
}

// The lowest sync_head in the chain decides: heads of 12 and 9 allow index 8 but not 9. An empty
// chain gives true for every index.
bool all_have_sync_byte(int32_t index)
{
    bool all = true;
    for_each_chained_player([&](int16_t p) { all = all && sync_head[p] > index; });
    return all;
}

}  // namespace

void diag_show_cache_locks()
{
    // rows below the screen show nothing, so the list stops there
    int32_t y = 0;
    for (int32_t i = 0; i < cache_object_count && y < eng_screen_height; i++) {
        const CacheObject &o = cache_objects[i];
        uint8_t lock = *o.lock;
        if (lock < CACHE_LOCK_KEEP)
            continue;
        char text[80];
        std::snprintf(text, sizeof text, "Locked- %ld: Leng:%ld, Lock:%ld", long(i), long(o.length),
                      long(lock));
        scene_engine.print_text(0, y, COLOUR_TEXT, -1, text, FONT_4X6);
        y += 6;
    }
    y += 6;
    for (int32_t i = 1; i <= 10 && y < eng_screen_height; i++) {
        if (remote_sound_locks[i] < CACHE_LOCK_KEEP)
            continue;
        print(0, y, -1, FONT_4X6, "RTS Locked %ld:", i);
        y += 6;
    }
}

void net_show_sync_warnings()
{
    int16_t first = player_chain_head;
    // The first player is checked beforehand because an empty chain would keep the loop below
    // running for ever. The flag is cleared only when there is a new byte to compare, so until
    // then the last verdict stays on screen.
    if (first >= 0 && first < MAX_PLAYERS && all_have_sync_byte(sync_check_index)) {
        out_of_sync = 0;
        while (all_have_sync_byte(sync_check_index)) {
            int32_t at = sync_check_index & 255;
            for_each_chained_player([&](int16_t p) {
                if (sync_bytes[p][at] != sync_bytes[first][at])
                    out_of_sync = 1;
            });
            sync_check_index++;
        }
    }
    // A lone player has nobody to differ from, so an earlier verdict is dropped.
    if (first < 0 || first >= MAX_PLAYERS || player_chain_next[first] < 0)
        out_of_sync = 0;
    if (out_of_sync) {
        scene_engine.print_text(4, 130, COLOUR_TEXT, 0, "Out Of Sync - Please restart game",
                                FONT_8X8);
        scene_engine.print_text(4, 138, COLOUR_TEXT, 0, "RUN VH3DHELP.EXE for information.",
                                FONT_8X8);
    }
    if (net_missed_packet) {
        scene_engine.print_text(4, 160, COLOUR_TEXT, 0, "Missed Network packet!", FONT_8X8);
        scene_engine.print_text(4, 138, COLOUR_TEXT, 0, "RUN VH3DHELP.EXE for information.",
                                FONT_8X8);
    }
}

void diag_show_fps()
{
    int32_t now = game_clock.load(std::memory_order_relaxed);
    int32_t &then = fps_clock_ring[fps_ring_index];
    // The slot holds the clock from 16 calls ago, so 32 ticks over those calls print 1920 / 32 =
    // 60. An unchanged clock skips the division, which would be by zero.
    if (now != then) {
        print(eng_window_x1, eng_window_y1, -21, FONT_4X6, "%ld", long(1920 / (now - then)));
        then = now;
    }
    fps_ring_index = (fps_ring_index + 1) & 15;
}

void diag_show_position(int16_t player)
{
    if (player < 0 || player >= MAX_PLAYERS)
        return;
    const PlayerState &p = players[player];
    int32_t y0 = 0;
    // Shifts the block down by 8 for two to four players and by 16 for five or more.
    if (game_type != 1)
        y0 = players_in_game >= 5 ? 16 : players_in_game >= 2 ? 8 : 0;
    long sector_lotag = p.sector >= 0 && p.sector < num_sectors ? sectors[p.sector].lotag : 0;
    const struct {
        const char *format;
        int32_t y;
        long value;
    } lines[] = {
        {"X= %ld", 0, p.x},
        {"Y= %ld", 7, p.y},
        {"Z= %ld", 14, p.z},
        {"A= %ld", 21, p.angle},
        {"ZV= %ld", 28, p.vel_z},
        {"OG= %ld", 35, p.standing_on_floor},
        {"AM= %ld", 43, p.ammo[11]},
        {"LFW= %ld", 50, p.weapon_swap_target},
        {"SECTL= %ld", 57, sector_lotag},
        {"SEED= %ld", 64, long(random_seed)},
        {"THOLD= %ld", 71, p.transport_ticks},
    };
    for (const auto &l : lines)
        print(250, y0 + l.y, -1, FONT_4X6, l.format, l.value);
}
