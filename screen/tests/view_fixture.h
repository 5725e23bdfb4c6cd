/*
 * Lets view code run without drawing: a table of functions takes the renderer's place and writes
 * each call to a list, with its arguments and a copy of the map as it stood. ViewTest builds one
 * room with one player, resets the global state the view reads and installs that table; TearDown
 * puts the real one back. A test then sets its own values, calls the code and looks through the
 * list. SetUp empties the list once, so a test that draws several times clears it in between or
 * sees all its calls together.
 */
#pragma once
// A recording renderer and a small world for the view tests.
#include "screen/screen.h"

#include "actors/actors.h"
#include "engine/tests/fixture.h"
#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The visibility and sectors are copied at the moment of the call, so a test can still see values
// that were changed only for one pass and put back afterwards.
struct SceneCall {
    std::string what;
    std::vector<int32_t> args;
    int32_t visibility;                 // the engine's at the time of the call
    std::vector<SectorRecord> sectors;  // the map as the call saw it
};

// Inline, so that all sources including this header share one list.
inline std::vector<SceneCall> scene_calls;
// A separate list: clearing the calls leaves these texts in place.
inline std::vector<std::string> scene_texts;   // of the print_text calls, in order

inline void scene_record(const char *what, std::vector<int32_t> args)
{
    scene_calls.push_back({what, std::move(args), eng_visibility,
                           std::vector<SectorRecord>(sectors, sectors + num_sectors)});
}

// Returns copies in call order, which stay valid after the list is cleared.
inline std::vector<SceneCall> scene_calls_of(const std::string &what)
{
    std::vector<SceneCall> out;
    for (const SceneCall &c : scene_calls)
        if (c.what == what)
            out.push_back(c);
    return out;
}

// the reflection the fake mirror gives back
constexpr int32_t FAKE_MIRROR_X = 777, FAKE_MIRROR_Y = 888;
// These differ from the player's own place at 0, 0, so a test can tell a mirrored view from the
// plain one.
constexpr int16_t FAKE_MIRROR_ANGLE = 99;

// The entries are matched to the table by position alone. Several take no arguments at all, so two
// of those could be swapped without any complaint from the compiler.
inline const SceneEngine scene_engine_recorder = {
    [](int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t sector) {
        scene_record("render_world", {x, y, z, angle, horizon, sector});
    },
    [] { scene_record("render_masked", {}); },
    [](int32_t range, int32_t aspect) { scene_record("set_zoom_aspect", {range, aspect}); },
    [](int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t wall,
       int32_t sector, int32_t *mx, int32_t *my, int16_t *ma) {
        // The caller reads its reflected view from these three pointers, so they must be filled
        // even though nothing is drawn.
        scene_record("mirror_begin", {x, y, z, angle, horizon, wall, sector});
        *mx = FAKE_MIRROR_X;
        *my = FAKE_MIRROR_Y;
        *ma = FAKE_MIRROR_ANGLE;
    },
    [] { scene_record("mirror_finish", {}); },
    [](int32_t tile, int32_t x_size, int32_t y_size) {
        scene_record("draw_into_tile", {tile, x_size, y_size});
    },
    [] { scene_record("restore_target", {}); },
    [](int32_t x, int32_t y, int32_t zoom, int32_t angle, int32_t tile, int32_t shade,
       int32_t pal, int32_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
        // Tests address these by index: 2 is the zoom, 4 the tile, 5 the shade, 6 the palette, 7
        // the flags and 8 to 11 the clip box.
        scene_record("draw_screen_tile", {x, y, zoom, angle, tile, shade, pal, flags, cx1, cy1,
                                          cx2, cy2});
    },
    [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        scene_record("set_window", {x1, y1, x2, y2});
    },
    [] { scene_record("clear_permanent_tiles", {}); },
    [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
        scene_record("draw_line_screen", {x1, y1, x2, y2, colour});
    },
    [](int32_t x, int32_t y, int32_t colour, int32_t background, const char *text,
       int32_t font) {
        scene_record("print_text", {x, y, colour, background, font});
        // The arguments hold only integers, so the text goes to its own list, copied because the
        // pointer may not outlive the call.
        scene_texts.push_back(text);
    },
};

// One player standing in a box room (ceiling -8192, floor 0) with the view
// going straight to the screen; every pass is recorded, nothing drawn.
struct ViewTest : ::testing::Test {
    // The player's sprite, or -1 before SetUp has made one.
    int16_t body = -1;

    void SetUp() override
    {
        // The map comes first, because the player's sprite is then placed in its sector 0.
        WorldBuilder world;
        world.add({{{-4096, -4096}, {4096, -4096}, {4096, 4096}, {-4096, 4096}}}, 0, -8192);
        world.build();
        std::memset(drawn_tiles, 0, sizeof drawn_tiles);
        std::memset(actors, 0, sizeof actors);
        mirrors.count = 0;
        interp_clear();
        scene_calls.clear();
        scene_engine = scene_engine_recorder;

        players[0] = PlayerState{};
        my_player = display_player = 0;
        connection_count = 1;
        players_in_game = 1;
        PlayerState &p = players[0];
        body = eng_alloc_sprite(0, STAT_PLAYER);
        // Clearing the record also wipes the sector and status, so both are set again to the
        // values the sprite was allocated with.
        sprites[body] = SpriteRecord{};
        sprites[body].sector = 0;
        sprites[body].status = STAT_PLAYER;
        sprites[body].size_y = 36;
        p.sprite = body;
        p.sector = 0;
        // Previous and current places are equal, so a view blended between the two comes out the
        // same at any moment.
        p.x = p.prev_x = 0;
        p.y = p.prev_y = 0;
        // Halfway between the ceiling at -8192 and the floor at 0.
        p.z = p.prev_z = -4096;
        p.horizon = p.prev_horizon = 100;
        // -1 stands for no sprite here and for the cameras below.
        p.held_by_sprite = -1;
        p.camera_sprite = -1;
        p.on_sprite_floor = 1;
        p.visibility = 512;
        level_visibility = 512;
        p.ceiling_z = -8192;
        p.floor_z = 0;

        // These globals outlive a test, so each is put back to its quiet state; a camera, quake,
        // map or menu page left on would change the passes recorded.
        effector_camera_sprite = -1;
        earthquake_ticks = 0;
        map_mode = 0;
        help_page = 0;
        paused = 0;
        border_redraw_pending = 0;
        save_thumbnail_request = 0;
        scene_zoom = -1;
        config.detail = 1;
        config.tilt = 1;
        config.screen_size = 8;
        chase_distance = 65536;
        chase_clock = 0;
        game_clock.store(0);
    }

    void TearDown() override { scene_engine = scene_engine_real; }

    // the arguments of the last world pass (x, y, z, angle, horizon, sector)
    std::vector<int32_t> last_world() const
    {
        // Empty if no world pass was recorded, since taking the last of an empty list is
        // undefined.
        auto worlds = scene_calls_of("render_world");
        return worlds.empty() ? std::vector<int32_t>{} : worlds.back().args;
    }

    int16_t add_effector(int16_t sector, int16_t status, int16_t lotag, int16_t hitag, int32_t x,
                         int32_t y, int16_t angle = 512)
    {
        // Allocates first and then clears the record, so the sector and status have to be written
        // again. The index is returned for tests that go on to change the sprite.
        int16_t i = eng_alloc_sprite(sector, status);
        SpriteRecord &s = sprites[i];
        s = SpriteRecord{};
        s.sector = sector;
        s.status = status;
        s.tile = 1;
        s.lotag = lotag;
        s.hitag = hitag;
        s.x = x;
        s.y = y;
        s.angle = angle;
        return i;
    }
};

// One bit for each tile, eight to a byte: tile 10 is bit 2 of byte 1.
inline void set_drawn(int32_t tile) { drawn_tiles[tile >> 3] |= uint8_t(1 << (tile & 7)); }
inline bool is_drawn(int32_t tile) { return (drawn_tiles[tile >> 3] >> (tile & 7)) & 1; }
