// Full-screen films: the file is read whole into a cache block behind the
// player's state, its palette is sent, and its frames are shown upright as a
// screen tile at the film type's pace, with the type's sound cues.
#include "frontend/frontend.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include <cstdio>
#include <thread>

int16_t anim_tile = -1;
uint8_t *anim_block;
int32_t (*frontend_key_pressed)() = kb_test_any_key;

// the largest file the header can describe: the tables and 256 full pages
constexpr int32_t ANIM_MAX_FILE = ANIM_FIRST_PAGE + ANIM_MAX_PAGES * ANIM_PAGE_BYTES;

struct AnimCue {
    int16_t frame;
    int16_t sound;                      // ANIM_STOP_ALL: the sound driver stops every sound
};
constexpr int16_t ANIM_STOP_ALL = -1;

// the volume endings and the makers' logo follow the volume just finished
static const AnimCue anim_cues_volume1[] = {{1, 91}, {26, 295}, {36, 296}, {54, 158}, {62, 297},
                                            {75, 298}, {81, 299}, {115, 300}, {124, 301}};
static const AnimCue anim_cues_volume2[] = {{1, 308}, {98, 38}, {102, 158}, {102, 69},
                                            {124, 30}, {134, 29}, {158, 14}};
static const AnimCue anim_cues_type5[] = {{1, 244}, {19, 14}};
static const AnimCue anim_cues_type6[] = {{1, 363}, {7, 365}, {12, 364}, {26, 366}};
static const AnimCue anim_cues_type7[] = {{1, 392}, {12, 21}, {18, 367}, {34, 21}};
static const AnimCue anim_cues_type8[] = {{3, 48}, {35, 384}};
static const AnimCue anim_cues_type9[] = {{10, 368}};
static const AnimCue anim_cues_type10[] = {{11, 48}, {20, 384}, {39, 385}, {50, ANIM_STOP_ALL}};
static const AnimCue anim_cues_type11[] = {{1, 370}, {40, 384}, {40, 48}, {50, 393}};

template <size_t N> static void run_cues(const AnimCue (&table)[N], int32_t frame)
{
    for (const AnimCue &c : table) {
        if (c.frame != frame)
            continue;
        if (c.sound == ANIM_STOP_ALL) {
            if (shell_trace("sound_stop_all", 0))
                stub_one();             // the sound driver's stop-all
        } else if (shell_trace("sound_play", c.sound)) {
            sound_play(c.sound);
        }
    }
}

// types 0-3 go by the volume, not by the film
static void anim_cues_default(int32_t frame)
{
    if (current_volume == 1)
        run_cues(anim_cues_volume1, frame);
    else if (current_volume == 2)
        run_cues(anim_cues_volume2, frame);
}

void anim_play_cues(int32_t type, int32_t frame)
{
    switch (type) {
    case 0: case 1: case 2: case 3: anim_cues_default(frame); break;
    case 5: run_cues(anim_cues_type5, frame); break;
    case 6: run_cues(anim_cues_type6, frame); break;
    case 7: run_cues(anim_cues_type7, frame); break;
    case 8: run_cues(anim_cues_type8, frame); break;
    case 9: run_cues(anim_cues_type9, frame); break;
    case 10: run_cues(anim_cues_type10, frame); break;
    case 11: run_cues(anim_cues_type11, frame); break;
    default: break;
    }
}

int32_t anim_frame_pace(int32_t type)
{
    switch (type) {
    case 5: return 9;
    case 6: case 10: return 14;
    case 7: return 18;
    case 9: return 10;
    default: return current_volume == 1 ? 18 : 10;
    }
}

void anim_palette_to_bgrx(const uint8_t *rgb, uint8_t *bgrx)
{
    for (int32_t c = 0; c < 256; c++) {
        bgrx[4 * c] = uint8_t(rgb[3 * c + 2] >> 2);
        bgrx[4 * c + 1] = uint8_t(rgb[3 * c + 1] >> 2);
        bgrx[4 * c + 2] = uint8_t(rgb[3 * c] >> 2);
        bgrx[4 * c + 3] = 0;
    }
}

// The film's block and data set up; false (with a message) when it cannot play.
static bool anim_load(const char *name, int32_t handle, int16_t tile)
{
    int32_t length = eng_file_length(handle);
    if (length < ANIM_FIRST_PAGE || length > ANIM_MAX_FILE) {
        std::printf("Film %s is damaged: %d bytes is no animation file.\n", name, int(length));
        return false;
    }
    int32_t need = length + ANIM_STATE_BYTES;
    if (!anim_block || anim_tile != tile || eng_cache_length(&anim_block) < need)
        eng_cache_alloc(&anim_block, need, &tile_lock[tile]);
    anim_tile = tile;
    tile_size_x[tile] = 200;            // the picture row by row is this tile column by column
    tile_size_y[tile] = 320;
    uint8_t *data = anim_block + ANIM_STATE_BYTES;
    if (eng_file_read(handle, data, length) != length) {
        std::printf("Film %s could not be read.\n", name);
        return false;
    }
    if (animlib_setup(reinterpret_cast<AnimPlayerState *>(anim_block), data, length) < 0) {
        std::printf("Film %s is refused.\n", name);
        return false;
    }
    return true;
}

// Waits for the next frame's time; false when a key ends the film.
static bool anim_wait(int32_t until)
{
    while (game_clock.load(std::memory_order_relaxed) < until) {
        if (frontend_key_pressed())
            return false;
        net_poll_packets();
        shell_trace("anim_wait", until);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void anim_play_file(const char *name, uint8_t type)
{
    if (type != 7 && type != 9 && type != 10 && type != 11)
        stub_noop();                    // the keyboard queue's flush
    int16_t tile = int16_t(ANIM_TILE_BASE - type);
    if (frontend_key_pressed()) {
        if (shell_trace("sound_stop_all", 0))
            stub_one();                 // the sound driver's stop-all
    } else {
        int32_t handle = eng_file_open(name, 0);
        if (handle < 0)
            return;                     // a film that is not there is skipped
        tile_lock[tile] = uint8_t(219 + type);
        bool loaded = anim_load(name, handle, tile);
        eng_file_close(handle);
        if (loaded) {
            int32_t count = ANIMLIB_NumFrames();
            uint8_t bgrx[1024];
            anim_palette_to_bgrx(ANIMLIB_GetPalette(), bgrx);
            sdl_send_palette(0, 256, bgrx);
            sample_clock = game_clock.load(std::memory_order_relaxed) + 10;
            int32_t pace = anim_frame_pace(type);
            for (int32_t i = 1; i < count; i++) {
                if (!anim_wait(sample_clock))
                    break;
                sample_clock += pace;
                const uint8_t *picture = ANIMLIB_DrawFrame(i);
                if (!picture) {
                    std::printf("Film %s stops at picture %d.\n", name, int(i));
                    break;
                }
                tile_pixels[tile] = const_cast<uint8_t *>(picture);
                eng_draw_screen_tile(0, 0, 65536, 512, tile, 0, 0,
                                     TILE_320X200 | TILE_YFLIP | TILE_NO_WINDOW_CLIP |
                                         TILE_TOP_LEFT | TILE_OPAQUE,
                                     0, 0, eng_screen_width - 1, eng_screen_height - 1);
                eng_page_flip();
                anim_play_cues(type, i);
            }
        }
    }
    animlib_release();
    tile_lock[tile] = 1;
    // the block may be evicted from now on: the tile must not keep pointing into it
    tile_pixels[tile] = nullptr;
}
