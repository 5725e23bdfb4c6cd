/*
 * Gives the shared screen globals their storage; sizes and pointers start as zero or null, so a
 * mode must be set before drawing.
 */
#include "engine/eng_screen.h"

int32_t eng_screen_width;
int32_t eng_screen_height;
int32_t eng_bytes_per_line;
uint8_t *eng_frame_ptr;
int32_t *eng_row_offsets;
int32_t eng_row_offsets_count;
int32_t eng_graphics_mode;
int32_t eng_height_x2;
// Starts at -1, not zero, so the projection tables count as out of date from the beginning.
int32_t eng_projection_keys[3] = {-1, -1, -1};
uint8_t *eng_work_tables[2];
int32_t eng_ref_half_width;
int32_t eng_ref_half_height;
int32_t eng_ref_recorded;

int32_t eng_window_x1, eng_window_y1, eng_window_x2, eng_window_y2;

uint8_t eng_video_option;
int32_t eng_mode_count;
int32_t eng_mode_widths[ENG_MAX_MODES];
int32_t eng_mode_heights[ENG_MAX_MODES];

int32_t eng_brightness;
uint8_t eng_base_palette[768];
