#pragma once
// Screen state shared by the engine's drawing and the SDL video driver.
// The driver publishes the surface's size and the frame buffer here at every
// mode set; the engine draws into eng_frame_ptr through eng_row_offsets.
#include <cstdint>

constexpr int ENG_MAX_MODES = 256;

extern int32_t eng_screen_width;
extern int32_t eng_screen_height;
extern int32_t eng_bytes_per_line;
extern uint8_t *eng_frame_ptr;            // where the engine draws
extern int32_t *eng_row_offsets;          // entry i = i * bytes per line, i = 0 .. height
extern int32_t eng_row_offsets_count;     // entries allocated in eng_row_offsets
extern int32_t eng_graphics_mode;         // 200 while a game mode is set, else the surface height
extern int32_t eng_height_x2;             // screen height * 2
extern int32_t eng_projection_keys[3];    // -1 forces the projection tables to be rebuilt
extern uint8_t *eng_work_tables[2];       // two height * 16 byte tables after the picture
extern int32_t eng_ref_half_width;        // half size of the 3-D window at the first mode set
extern int32_t eng_ref_half_height;
extern int32_t eng_ref_recorded;          // 1 once the reference half sizes are set

// 3-D window (inclusive pixel bounds) as set by eng_set_window
extern int32_t eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2;

// video-mode list built by the driver
extern uint8_t eng_video_option;
extern int32_t eng_mode_count;
extern int32_t eng_mode_widths[ENG_MAX_MODES];
extern int32_t eng_mode_heights[ENG_MAX_MODES];

// palette state: brightness level 0-15 and the base palette (768 six-bit values)
extern int32_t eng_brightness;
extern uint8_t eng_base_palette[768];
